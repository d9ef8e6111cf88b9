// The test side of the virtual host: what a run is given (screen, keys,
// command line, environment) and what it leaves (cells, cursor, beeps,
// output, exit). The editor itself sees only platform/bios.h and
// platform/dos.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

// One entry of a run's key script.
struct ScriptKey {
  enum Kind : uint8_t {
    PLAIN,      // a key word as the BIOS delivers it
    HOOK_ONLY,  // only the keyboard hook reports it (lone Alt, Ctrl-Up/Down)
    RESIZE,     // the screen takes its next size; KEY_RESIZE is delivered
    PASTE,      // text is pasted; KEY_PASTE is delivered
    HANG_UP,    // the terminal hangs up: the emergency handler runs
  };
  Kind kind = PLAIN;
  KeyCode key = 0;
  std::string text;  // PASTE: the pasted bytes as typed
};

struct VirtualConfig {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<ScriptKey> keys;
  int rows = 25;
  int columns = 80;
  // A screen below 80 x 24 still counts as usable: no "too small" notice,
  // no keys held back.
  bool any_size = false;
  bool keyboard_hook = true;
  bool colour = true;
  uint8_t cursor_attribute = 0x07;
  std::vector<std::pair<int, int>> resize_to;
  bool type_ahead = true;      // false: no key ever counts as waiting
  bool refuse_rows = false;    // the display refuses "Rows"
  // Called on the run thread each time the editor reads a key, before the
  // key is taken, and once more when the keys have run out.
  std::function<void()> at_key_read;
  // Called on the run thread when the editor aborts (dos_abort), with its
  // message, before the process does.
  std::function<void(const char* message)> at_abort;
  // The printer: its status when a job opens, how many bytes it takes
  // before it times out (-1: every byte), and whether the job fails as it
  // ends.
  uint8_t printer_status = 0x80;  // not busy
  int printer_takes = -1;
  bool printer_job_fails = false;
  // What running the command processor gives (DOS_OK: it ran and ended),
  // and what happens meanwhile (on the run thread).
  uint16_t program_error = 0;
  std::function<void()> while_program_runs;
};

struct VirtualOutcome {
  bool ended = false;    // the program ended through dos_terminate
  bool hung_up = false;  // the run ended by a hang-up
  int exit_code = -1;
  int beeps = 0;
  int ticks_waited = 0;  // bios_wait_tick calls
  int rows = 0;  // the screen's size (the editor lays out at it once it reads KEY_RESIZE)
  int columns = 0;
  ScreenPos cursor = 0;
  bool keyboard_hook_installed = false;
  int keys_left = 0;  // script entries never read
  std::string printed;
  std::string out;
  std::string err;
  std::string printer_bytes;   // every byte the printer took
  int print_jobs = 0;          // jobs opened
  int print_jobs_open = 0;     // jobs opened and never closed
  std::vector<std::string> programs_run;  // the paths dos_execute was given
  std::vector<std::pair<std::string, std::string>> env;  // as the run left it
};

// Gives the host a fresh state for a run: blank screen, the script, the
// command line and a private environment.
void virtual_host_begin(const VirtualConfig& config);
// On the run thread: runs startup(). Never returns: the run ends the
// thread with pthread_exit when the program ends or the keys run out.
[[noreturn]] void virtual_host_run();
// What the run left; valid once the run thread has ended.
VirtualOutcome virtual_host_outcome();
// What the screen shows: rows x columns cells, character then attribute.
// Video memory, or below 80 x 24 the host's "too small" notice.
std::vector<uint8_t> virtual_host_cells();

// During a run, on the run thread (from at_key_read): simulate a hang-up
// now. Runs the emergency handler, then the terminate handler, and ends
// the run thread.
[[noreturn]] void virtual_host_hang_up();
// During a run: make "Rows" requests fail from now on, or succeed again.
void virtual_host_refuse_rows(bool refuse);
// During a run: script entries not yet read.
int virtual_host_keys_left();
