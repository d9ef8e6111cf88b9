// The virtual host: the PC of platform/bios.h and the host half of
// platform/dos.h, in memory. A screen of cells, a scripted queue of key
// words, virtual timer ticks, a private environment and captured output.
// A run's startup() runs on a thread of its own; the run ends when the
// program terminates or the script runs out, and the host then ends that
// thread with pthread_exit.
#include "platform/virtual/virtual_host.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/entry.h"
#include "platform/shared/paste.h"
#include "platform/shared/small_screen.h"
#include "platform/shared/teletype.h"

namespace {

constexpr uint8_t BLANK = 0x20;
constexpr uint8_t PLAIN_ATTRIBUTE = 0x07;

// Allocated once at the largest size, so a resize never moves the cells
// the editor may still point into.
uint8_t video[MAX_SCREEN_ROWS * MAX_SCREEN_COLUMNS * 2];

struct HostState {
  VirtualConfig config;
  size_t next_key = 0;
  size_t resizes_taken = 0;
  size_t resizes_early = 0;  // script entries before this: their resize was taken while keys were held
  int rows = 25;  // the size the editor lays out: the terminal's, once it reads KEY_RESIZE
  int columns = 80;
  int terminal_rows = 25;  // the size the screen has
  int terminal_columns = 80;
  ScreenPos cursor = 0;
  uint16_t ticks = 0;
  bool hook_installed = false;
  bool refuse_rows = false;
  bool terminating = false;
  bool run_thread_known = false;
  pthread_t run_thread{};
  std::vector<uint8_t> paste;  // holds exactly what is kept, so a read past it is caught
  bool paste_too_long = false;
  std::vector<char> environment;  // NAME=value\0 ... \0, changeable in place
  void (*terminate_handler)() = nullptr;
  void (*emergency_handler)() = nullptr;
  VirtualOutcome outcome;
};
HostState host;

int clamp_size(int n) { return std::clamp(n, 1, 255); }

void blank_screen() {
  for (size_t i = 0; i < sizeof video; i += 2) {
    video[i] = BLANK;
    video[i + 1] = PLAIN_ATTRIBUTE;
  }
}

// A terminal that changes size keeps what fits at the top left.
void resize_screen(int rows, int columns) {
  rows = clamp_size(rows);
  columns = clamp_size(columns);
  std::vector<uint8_t> old(video, video + host.rows * host.columns * 2);
  int old_rows = host.rows, old_columns = host.columns;
  blank_screen();
  for (int r = 0; r < std::min(rows, old_rows); ++r) {
    std::memcpy(&video[r * columns * 2], &old[static_cast<size_t>(r * old_columns * 2)],
                static_cast<size_t>(std::min(columns, old_columns) * 2));
  }
  host.rows = rows;
  host.columns = columns;
}

// The host's rule: below the smallest layout the screen shows a notice and
// keys are held back (unless the run lets any size count as usable).
bool too_small() {
  return !host.config.any_size && screen_too_small(host.terminal_rows, host.terminal_columns);
}

// The screen's next size from the list; past its end the size stays.
void take_next_size() {
  if (host.resizes_taken < host.config.resize_to.size()) {
    auto [rows, columns] = host.config.resize_to[host.resizes_taken];
    host.terminal_rows = clamp_size(rows);
    host.terminal_columns = clamp_size(columns);
  }
  ++host.resizes_taken;
}

[[noreturn]] void end_run() {
  if (!host.run_thread_known || !pthread_equal(pthread_self(), host.run_thread)) {
    std::fputs("virtual host: the run ended outside a run thread\n", stderr);
    std::abort();
  }
  host.outcome.keys_left = virtual_host_keys_left();
  pthread_exit(nullptr);
}

void drop_unreported_keys() {
  bool hook = host.hook_installed && host.config.keyboard_hook;
  while (host.next_key < host.config.keys.size() && !hook &&
         host.config.keys[host.next_key].kind == ScriptKey::HOOK_ONLY) {
    ++host.next_key;
  }
}

// While the screen is too small, keys typed meanwhile wait, in order, for
// the screen to grow: the script's resizes are taken ahead of them (each
// still gives its KEY_RESIZE in its place); a hang-up is acted on at once.
// Keys that run out first are never read.
void hold_while_small() {
  size_t at = std::max(host.next_key, host.resizes_early);
  while (too_small()) {
    while (at < host.config.keys.size() && host.config.keys[at].kind != ScriptKey::RESIZE) {
      if (host.config.keys[at].kind == ScriptKey::HANG_UP) virtual_host_hang_up();
      ++at;
    }
    if (at >= host.config.keys.size()) end_run();
    take_next_size();
    host.resizes_early = ++at;
  }
}

// The text is collected as the terminal host collects a paste (UTF-8 to
// CP437, line ends as CR LF, no more than MAX_PASTE_LENGTH kept), then
// held in a copy of exactly the kept length, so a read past it is caught.
void take_paste(const std::string& text) {
  static uint8_t collected[MAX_PASTE_LENGTH];
  PasteCollector paste;
  paste_begin(paste, collected, MAX_PASTE_LENGTH);
  paste_take(paste, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  paste_end(paste);
  host.paste_too_long = paste.length > MAX_PASTE_LENGTH;
  host.paste.assign(collected, collected + (host.paste_too_long ? MAX_PASTE_LENGTH : paste.length));
  host.paste.shrink_to_fit();
}

void build_environment(const std::vector<std::pair<std::string, std::string>>& env) {
  host.environment.clear();
  for (const auto& [name, value] : env) {
    host.environment.insert(host.environment.end(), name.begin(), name.end());
    host.environment.push_back('=');
    host.environment.insert(host.environment.end(), value.begin(), value.end());
    host.environment.push_back('\0');
  }
  host.environment.push_back('\0');
}

std::vector<std::pair<std::string, std::string>> read_environment() {
  std::vector<std::pair<std::string, std::string>> env;
  const char* entry = host.environment.data();
  while (*entry) {
    std::string text(entry);
    size_t equals = text.find('=');
    env.emplace_back(text.substr(0, equals), equals == std::string::npos ? "" : text.substr(equals + 1));
    entry += text.size() + 1;
  }
  return env;
}

}  // namespace

// ---- The test side ----

void virtual_host_begin(const VirtualConfig& config) {
  host = HostState{};
  host.config = config;
  host.rows = host.terminal_rows = clamp_size(config.rows);
  host.columns = host.terminal_columns = clamp_size(config.columns);
  host.refuse_rows = config.refuse_rows;
  build_environment(config.env);
  blank_screen();
}

[[noreturn]] void virtual_host_run() {
  host.run_thread = pthread_self();
  host.run_thread_known = true;
  startup();
}

VirtualOutcome virtual_host_outcome() {
  VirtualOutcome outcome = host.outcome;
  outcome.rows = host.terminal_rows;
  outcome.columns = host.terminal_columns;
  outcome.cursor = host.cursor;
  outcome.keyboard_hook_installed = host.hook_installed;
  outcome.env = read_environment();
  return outcome;
}

// What the screen shows: video memory clipped to the screen (the two
// sizes differ only until the editor takes a resize), or the notice.
std::vector<uint8_t> virtual_host_cells() {
  int rows = host.terminal_rows, columns = host.terminal_columns;
  std::vector<uint8_t> cells(static_cast<size_t>(rows * columns * 2));
  compose_size_notice(cells.data(), rows, columns);
  if (too_small()) return cells;
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = BLANK;
  for (int r = 0; r < std::min(rows, host.rows); ++r) {
    std::memcpy(&cells[static_cast<size_t>(r * columns * 2)], &video[r * host.columns * 2],
                static_cast<size_t>(std::min(columns, host.columns) * 2));
  }
  return cells;
}

[[noreturn]] void virtual_host_hang_up() {
  host.outcome.hung_up = true;
  host.outcome.ended = true;
  if (host.emergency_handler) host.emergency_handler();
  if (!host.terminating && host.terminate_handler) {
    host.terminating = true;
    host.terminate_handler();
  }
  end_run();
}

void virtual_host_refuse_rows(bool refuse) { host.refuse_rows = refuse; }

int virtual_host_keys_left() {
  return static_cast<int>(host.config.keys.size() - std::min(host.next_key, host.config.keys.size()));
}

// ---- platform/bios.h ----

uint8_t* bios_video_memory() { return video; }
uint8_t bios_screen_rows() { return static_cast<uint8_t>(host.rows); }
uint8_t bios_screen_columns() { return static_cast<uint8_t>(host.columns); }

uint8_t bios_video_mode() {
  if (too_small()) return VIDEO_MODE_UNSUPPORTED;
  return host.config.colour ? VIDEO_MODE_COLOUR : VIDEO_MODE_MONO;
}

uint8_t bios_cursor_attribute() { return host.config.cursor_attribute; }

void bios_set_cursor(ScreenPos pos) { host.cursor = pos; }

KeyCode bios_read_key() {
  if (host.config.at_key_read) host.config.at_key_read();
  drop_unreported_keys();
  hold_while_small();
  if (host.next_key >= host.config.keys.size()) end_run();
  bool size_taken = host.next_key < host.resizes_early;
  const ScriptKey& key = host.config.keys[host.next_key++];
  switch (key.kind) {
    case ScriptKey::RESIZE:
      if (!size_taken) take_next_size();
      // The editor lays out at the screen's size from here on.
      resize_screen(host.terminal_rows, host.terminal_columns);
      return KEY_RESIZE;
    case ScriptKey::PASTE:
      take_paste(key.text);
      return KEY_PASTE;
    case ScriptKey::HANG_UP:
      virtual_host_hang_up();
    case ScriptKey::PLAIN:
    case ScriptKey::HOOK_ONLY:
      break;
  }
  return key.key;
}

bool bios_key_waiting() {
  if (!host.config.type_ahead || too_small()) return false;
  drop_unreported_keys();
  return host.next_key < host.config.keys.size();
}

// Virtual time moves only when the editor waits for it, a tick at a
// time, so a run can count what it waited.
uint16_t bios_tick_count() { return host.ticks; }

uint16_t bios_wait_tick() {
  ++host.outcome.ticks_waited;
  return ++host.ticks;
}

void bios_sound_tone() { ++host.outcome.beeps; }

bool bios_keyboard_hook_available() { return host.config.keyboard_hook; }
void bios_install_keyboard_hook(bool on) { host.hook_installed = on; }

bool bios_request_rows(uint8_t rows) {
  if (host.refuse_rows || rows == 0) return false;
  host.terminal_rows = clamp_size(rows);
  resize_screen(rows, host.columns);
  return true;
}

PastedText bios_paste_text() {
  static const uint8_t nothing = 0;
  const uint8_t* text = host.paste.empty() ? &nothing : host.paste.data();
  return {text, static_cast<uint32_t>(host.paste.size()), host.paste_too_long};
}

// The printer follows the run's script: its status, the bytes it takes,
// the end of the job.
uint8_t bios_printer_open() {
  uint8_t status = host.config.printer_status;
  if ((status & PRINTER_NOT_BUSY) && !(status & PRINTER_OUT_OF_PAPER)) {
    ++host.outcome.print_jobs;
    ++host.outcome.print_jobs_open;
  }
  return status;
}

uint8_t bios_printer_send(const uint8_t* bytes, uint32_t count) {
  std::string& taken = host.outcome.printer_bytes;
  int limit = host.config.printer_takes;
  size_t room = limit < 0 ? count : static_cast<size_t>(limit) - std::min(taken.size(), static_cast<size_t>(limit));
  size_t n = std::min(room, static_cast<size_t>(count));
  taken.append(reinterpret_cast<const char*>(bytes), n);
  return n < count ? PRINTER_NOT_BUSY | PRINTER_TIME_OUT : PRINTER_NOT_BUSY;
}

uint8_t bios_printer_close() {
  --host.outcome.print_jobs_open;
  return host.config.printer_job_fails ? PRINTER_NOT_BUSY | PRINTER_TIME_OUT : PRINTER_NOT_BUSY;
}

// ---- The host half of platform/dos.h ----

int dos_argument_count() { return static_cast<int>(host.config.args.size()); }

const char* dos_argument(int index) {
  if (index < 0 || index >= dos_argument_count()) return nullptr;
  return host.config.args[static_cast<size_t>(index)].c_str();
}

char* dos_environment_value(const char* name) {
  size_t length = std::strlen(name);
  char* entry = host.environment.data();
  while (*entry) {
    size_t entry_length = std::strlen(entry);
    if (std::strncmp(entry, name, length) == 0 && entry[length] == '=') return entry + length + 1;
    entry += entry_length + 1;
  }
  return nullptr;
}

void dos_print_string(const char* text) {
  host.outcome.printed += text;
  TeletypeScreen screen = {video, host.rows, host.columns};
  for (const char* c = text; *c; ++c)
    if (teletype(screen, host.cursor, static_cast<uint8_t>(*c))) ++host.outcome.beeps;
}

uint16_t dos_execute(const char* path) {
  host.outcome.programs_run.emplace_back(path);
  if (host.config.program_error == DOS_OK && host.config.while_program_runs) host.config.while_program_runs();
  return host.config.program_error;
}

void dos_print_stdout(const char* text) { host.outcome.out += text; }
void dos_print_stderr(const char* text) { host.outcome.err += text; }

void dos_set_terminate_handler(void (*handler)()) { host.terminate_handler = handler; }
void dos_set_emergency_handler(void (*handler)()) { host.emergency_handler = handler; }

[[noreturn]] void dos_terminate(int return_code) {
  if (!host.terminating) {
    host.terminating = true;
    if (host.terminate_handler) host.terminate_handler();
  }
  host.outcome.ended = true;
  host.outcome.exit_code = return_code;
  end_run();
}

[[noreturn]] void dos_abort(const char* message) {
  std::fprintf(stderr, "kovra: %s\n", message);
  if (host.config.at_abort) host.config.at_abort(message);
  std::fflush(stderr);
  std::abort();
}
