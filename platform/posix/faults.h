// Fault injection for the file and memory services, so tests can make the
// system fail where a real one will not fail on demand. Only tests arm
// faults; the real program never does.
#pragma once

enum FaultPoint {
  FAULT_OPEN,
  FAULT_READ,
  FAULT_WRITE_ERROR,   // a write fails outright
  FAULT_WRITE_SHORT,   // a write comes up short (disk full)
  FAULT_FSYNC,
  FAULT_CLOSE,
  FAULT_RENAME,
  FAULT_LINK,
  FAULT_ATTRIBUTE,     // an extended attribute is refused to the scratch file
  FAULT_DELETE,
  FAULT_ALLOCATE,      // a 64 KB block is refused
  FAULT_CRASH,         // the process "dies" before the nth file call
  FAULT_RESTORE,       // putting the old text back after a failed rewrite fails
  FAULT_RESERVE,       // the file system cannot reserve space ahead
  FAULT_POINT_COUNT
};

// Arms a fault: the nth call (1 = the next one) at that point fails.
void inject_fault(FaultPoint point, int nth = 1);
void clear_faults();
// Called by the services before acting: true when this call is to fail.
bool fault_fires(FaultPoint point);

// Runs action(context) once, before the nth step of a save (the steps
// FAULT_CRASH counts), so a test can act as another program would at that
// moment. Cleared by clear_faults.
void inject_action(int nth, void (*action)(void*), void* context);
// Called at every such step.
void run_armed_action();
