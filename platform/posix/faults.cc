/*
 * Each fault point has a countdown that its callers tick by asking, and the armed action has its
 * own; reaching zero triggers once.
 */
#include "platform/posix/faults.h"

namespace {
int countdown[FAULT_POINT_COUNT] = {};
int action_countdown = 0;
void (*armed_action)(void*) = nullptr;
void* action_context = nullptr;
}

void inject_fault(FaultPoint point, int nth) { countdown[point] = nth; }

void clear_faults() {
  for (int& c : countdown) c = 0;
  action_countdown = 0;
  armed_action = nullptr;
}

bool fault_fires(FaultPoint point) {
  if (countdown[point] == 0) return false;
  // Armed with 3, this gives false, false, true, then rests at 0, which means disarmed.
  return --countdown[point] == 0;
}

void inject_action(int nth, void (*action)(void*), void* context) {
  action_countdown = nth;
  armed_action = action;
  action_context = context;
}

void run_armed_action() {
  if (action_countdown == 0 || --action_countdown != 0) return;
  void (*action)(void*) = armed_action;
  // Disarmed before the call, so an action may arm a successor without losing it.
  armed_action = nullptr;
  if (action != nullptr) action(action_context);
}
