// Runs the editor on the virtual host and reads back what it left. Each
// run gets a fresh temporary working directory holding the test's files;
// the directories go when the test program ends.
#include "tests/harness/harness.h"

#include <fcntl.h>
#include <ftw.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/posix/dos_files.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/script.h"

namespace {

constexpr size_t RUN_STACK_SIZE = 16 * 1024 * 1024;

// ---- Key scripts ----

// US keyboard scan codes of the printable characters, unshifted and shifted.
uint8_t character_scan(uint8_t c) {
  // Unshifted and shifted strings alternate, and both of a pair list the same physical keys in the
  // same order, so a character's position is its distance from the pair's first scan code.
  static const char* const rows[] = {
      "1234567890-=", "!@#$%^&*()_+",  // scan 02h..0Dh
      "qwertyuiop[]", "QWERTYUIOP{}",  // 10h..1Bh
      "asdfghjkl;'`", "ASDFGHJKL:\"~",  // 1Eh..29h
      "zxcvbnm,./", "ZXCVBNM<>?",      // 2Ch..35h
  };
  // Parallel to rows: 's' is at position 1 of a string starting at 1Eh, so it gives 1Fh, and 'S'
  // gives the same. A string added above needs its entry here and a higher loop bound.
  static const uint8_t first_scan[] = {0x02, 0x02, 0x10, 0x10, 0x1E, 0x1E, 0x2C, 0x2C};
  if (c == ' ') return 0x39;
  // This key's code, 2Bh, falls in the gap between the third and fourth runs, so the table cannot
  // hold it.
  if (c == '\\' || c == '|') return 0x2B;
  for (int r = 0; r < 8; ++r) {
    const char* at = std::strchr(rows[r], c);
    // strchr also matches the terminating NUL, so without the test of c a zero byte would seem to
    // be a key just past the first row.
    if (c && at) return static_cast<uint8_t>(first_scan[r] + (at - rows[r]));
  }
  return 0;
}

// A key word holds the scan code in the high byte and the character in the low one: 1Eh and 'A'
// (41h) make 1E41h.
KeyCode word(uint8_t scan, uint8_t ch) { return static_cast<KeyCode>((scan << 8) | ch); }

// The key word for one byte typed as it stands in a script.
KeyCode byte_key(uint8_t c) {
  // These bytes are settled before the general rules below, which would otherwise treat Backspace,
  // Tab and Enter as Ctrl-H, Ctrl-I and Ctrl-J or Ctrl-M.
  switch (c) {
    case 0x00: return 0x0300;  // Ctrl-@
    case 0x08: return KEY_BACKSPACE;  // the Backspace key
    case 0x09: return KEY_TAB;
    case 0x0A:
    case 0x0D: return KEY_ENTER;  // Enter
    case 0x1B: return KEY_ESC;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return 0x0E7F;  // Ctrl-Backspace
  }
  if (c >= 0x80) return c;  // typed on the numeric pad: no scan code
  // Control bytes take the scan code of their letter: 01h maps to 'a', scan 1Eh, and gives 1E01h.
  // Bytes 1Bh to 1Fh have no letter and were handled in the switch.
  if (c < 0x20) return word(character_scan(static_cast<uint8_t>('a' + c - 1)), c);
  return word(character_scan(c), c);
}

// One row of the table that named_key searches. A zero makes named_key reject that combination, so
// the script fails the test instead of sending a null key.
struct NamedKey {
  const char* name;
  KeyCode plain, shift, ctrl;  // 0: that form is not a key
};

// Keys by name; Shift leaves the cursor keys as they are.
const NamedKey named_keys[] = {
    {"Enter", KEY_ENTER, KEY_ENTER, 0x1C0A}, {"Esc", KEY_ESC, KEY_ESC, KEY_ESC},
    {"Tab", KEY_TAB, 0x0F00, 0},       {"BS", KEY_BACKSPACE, KEY_BACKSPACE, 0x0E7F},
    {"Space", 0x3920, 0x3920, 0x3920}, {"Del", 0x5300, 0x5300, 0},
    {"Ins", 0x5200, 0x5200, 0},        {"Home", 0x4700, 0x4700, 0x7700},
    {"End", 0x4F00, 0x4F00, 0x7500},   {"PgUp", 0x4900, 0x4900, 0x8400},
    {"PgDn", 0x5100, 0x5100, 0x7600},  {"Up", 0x4800, 0x4800, 0},
    {"Down", 0x5000, 0x5000, 0},       {"Left", 0x4B00, 0x4B00, 0x7300},
    {"Right", 0x4D00, 0x4D00, 0x7400}, {"lt", 0x333C, 0x333C, 0},
    {"gt", 0x343E, 0x343E, 0},
};

// Compares whole names without regard to case, so <enter> and <ENTER> both work; the length test
// keeps a mere prefix from matching.
bool same_name(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// F1..F10 as 1..10, else 0.
int function_key_number(const std::string& name) {
  // A lone "F" is not a function key, which leaves <C-f> and <M-f> to the character rules in
  // named_key.
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return 0;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + (name[i] - '0');
  }
  // F0 and F11 give 0 too; named_key then finds them nowhere else and reports an unknown key.
  return n >= 1 && n <= 10 ? n : 0;
}

uint8_t lower(uint8_t c) { return static_cast<uint8_t>(std::tolower(c)); }

bool ctrl_character(uint8_t c, KeyCode* key) {
  c = lower(c);
  // Letters number from 1 whatever their case: 'c' has scan 2Eh and is the third letter, so <C-c>
  // and <C-C> both give 2E03h.
  if (c >= 'a' && c <= 'z') {
    *key = word(character_scan(c), static_cast<uint8_t>(c - 'a' + 1));
    return true;
  }
  // Where two characters share a case they sit on the same key, so a script may name it shifted or
  // not: <C-6> equals <C-^>.
  switch (c) {
    case '[': *key = 0x1A1B; return true;
    case '\\': *key = 0x2B1C; return true;
    case ']': *key = 0x1B1D; return true;
    case '^': case '6': *key = 0x071E; return true;
    case '_': case '-': *key = 0x0C1F; return true;
    case '@': case '2': *key = 0x0300; return true;
  }
  return false;
}

bool alt_character(uint8_t c, KeyCode* key) {
  c = lower(c);
  // The digits have codes of their own here, not their usual scan codes: '3' gives 78h + 2, so
  // 7A00h. 0, - and = carry the series on to 83h.
  if (c >= '1' && c <= '9') return *key = word(static_cast<uint8_t>(0x78 + c - '1'), 0), true;
  if (c == '0') return *key = 0x8100, true;
  if (c == '-') return *key = 0x8200, true;
  if (c == '=') return *key = 0x8300, true;
  uint8_t scan = character_scan(c);
  // A character found on no key is refused, and so is Alt with a space. Others keep their scan
  // code with a zero character, so <M-x> is 2D00h.
  if (!scan || c == ' ') return false;
  *key = word(scan, 0);
  return true;
}

// One name between angle brackets; false when it names no key.
bool named_key(const std::string& name, ScriptKey* out) {
  *out = ScriptKey{};
  // Whole names are tried before any modifier is split off. HOOK_ONLY marks keys that count only
  // while the keyboard hook is installed.
  if (same_name(name, "Alt")) return out->kind = ScriptKey::HOOK_ONLY, out->key = KEY_ALT_ALONE, true;
  if (same_name(name, "Resize")) return out->kind = ScriptKey::RESIZE, out->key = KEY_RESIZE, true;
  if (same_name(name, "HangUp")) return out->kind = ScriptKey::HANG_UP, true;
  if (name.size() == 6 && (name[0] == '0') && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    unsigned long value = std::strtoul(name.c_str() + 2, &end, 16);
    // strtoul stops at the first character that is not a hex digit, so anything left over, as in
    // <0x12G4>, makes the name invalid.
    if (*end) return false;
    out->key = static_cast<KeyCode>(value);
    return true;
  }
  char modifier = 0;
  std::string base = name;
  // Modifiers must be capitals, and just one is split off: <C-S-a> leaves "S-a" as the base, which
  // names no key.
  if (name.size() > 2 && name[1] == '-' && std::strchr("CSM", name[0])) {
    modifier = name[0];
    base = name.substr(2);
  }
  if (int f = function_key_number(base)) {
    // Each modifier has its own run of ten codes: <S-F3> is 54h + 3 - 1 = 56h, so the word is
    // 5600h.
    uint8_t first = modifier == 'S' ? 0x54 : modifier == 'C' ? 0x5E : modifier == 'M' ? 0x68 : 0x3B;
    out->key = word(static_cast<uint8_t>(first + f - 1), 0);
    return true;
  }
  // Must come before the table search, where the zero Ctrl forms of Up and Down would reject these
  // two names.
  if (modifier == 'C' && (same_name(base, "Up") || same_name(base, "Down"))) {
    out->kind = ScriptKey::HOOK_ONLY;
    out->key = same_name(base, "Up") ? KEY_CTRL_UP : KEY_CTRL_DOWN;
    return true;
  }
  for (const NamedKey& k : named_keys) {
    if (!same_name(base, k.name)) continue;
    // Alt has no form for any key in the table, so <M-Enter> yields 0 and is refused on the next
    // line.
    out->key = modifier == 'S' ? k.shift : modifier == 'C' ? k.ctrl : modifier == 'M' ? 0 : k.plain;
    return out->key != 0;
  }
  // A single character needs a modifier to stand in brackets; <x> is an unknown key, since a plain
  // x is written without them.
  if (base.size() != 1 || !modifier) return false;
  uint8_t c = static_cast<uint8_t>(base[0]);
  switch (modifier) {
    case 'C': return ctrl_character(c, &out->key);
    case 'M': return alt_character(c, &out->key);
    default:
      if (!character_scan(c)) return false;
      // toupper changes letters alone: <S-a> becomes 'A', 1E41h, while <S-1> stays '1', 0231h. The
      // shifted symbol has to be typed as itself.
      out->key = byte_key(static_cast<uint8_t>(std::toupper(c)));
      return true;
  }
}

// <Paste:text>: the text up to the first '>', with <lt> and <gt> escaped.
size_t parse_paste(const std::string& script, size_t at, ScriptKey* out) {
  *out = ScriptKey{};
  out->kind = ScriptKey::PASTE;
  out->key = KEY_PASTE;
  while (at < script.size()) {
    // Both escapes are tested before the bare '>', because their own last character would
    // otherwise end the paste. Any other '<' is kept as text.
    if (script.compare(at, 4, "<lt>") == 0) {
      out->text += '<';
      at += 4;
    } else if (script.compare(at, 4, "<gt>") == 0) {
      out->text += '>';
      at += 4;
    } else if (script[at] == '>') {
      return at + 1;
    } else {
      out->text += script[at++];
    }
  }
  // The script ran out, so the position returned is its end and parse_script stops after adding
  // what was collected.
  ADD_FAILURE() << "key script: <Paste: without its closing '>'";
  return at;
}

// ---- Temporary directories ----

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  // remove deletes files and empty directories alike. Its result is ignored, and returning 0 keeps
  // nftw walking past an entry that will not go.
  std::remove(path);
  return 0;
}

struct RunDirectories {
  std::vector<std::string> made;
  ~RunDirectories() {
    // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS does
    // not follow symbolic links, so whatever they point to outside the run stays.
    for (const std::string& dir : made) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
};
// Its destructor runs when the program exits normally. A child made by in_child leaves through
// _exit, which skips it, so the parent's directories survive the child.
RunDirectories run_directories;

std::string make_run_directory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kovra-run-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    // An empty name tells run_editor to give up and return a default result.
    return {};
  }
  run_directories.made.emplace_back(name.data());
  return name.data();
}

void make_parent_directories(const std::string& path) {
  // Starts past a leading slash and makes each prefix that ends before a slash: "/a/b/c" makes /a
  // and /a/b but not c. Failures are ignored, since most prefixes usually exist already.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

void write_file(const std::string& path, const std::string& content) {
  make_parent_directories(path);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A stream that could not be opened has failed as well, so a directory that could not be made is
  // reported here.
  if (!file) ADD_FAILURE() << "could not write " << path;
}

// Relies on virtual_host_run ending the thread itself, as there is no value to return after it.
void* run_thread(void*) { virtual_host_run(); }

}  // namespace

std::vector<ScriptKey> parse_script(const std::string& script) {
  std::vector<ScriptKey> keys;
  for (size_t at = 0; at < script.size();) {
    if (script[at] != '<') {
      // Works on single bytes, so a UTF-8 character outside <Paste:...> becomes several keys, one
      // for each of its bytes.
      keys.push_back(ScriptKey{ScriptKey::PLAIN, byte_key(static_cast<uint8_t>(script[at])), {}});
      ++at;
      continue;
    }
    ScriptKey key;
    // Recognised before the search for '>', which would cut the text off at the end of an <lt> or
    // <gt> inside it.
    if (script.compare(at, 7, "<Paste:") == 0) {
      at = parse_paste(script, at + 7, &key);
      keys.push_back(key);
      continue;
    }
    size_t close = script.find('>', at + 1);
    if (close == std::string::npos) {
      ADD_FAILURE() << "key script: '<' without '>' (write <lt> for '<'): " << script.substr(at);
      break;
    }
    std::string name = script.substr(at + 1, close - at - 1);
    if (named_key(name, &key)) {
      keys.push_back(key);
    } else {
      // The failure does not stop parsing: the unknown name is dropped and the keys after it are
      // still read.
      ADD_FAILURE() << "key script: unknown key <" << name << ">";
    }
    at = close + 1;
  }
  return keys;
}

std::vector<KeyCode> parse_keys(const std::string& script) {
  std::vector<KeyCode> words;
  for (const ScriptKey& key : parse_script(script)) {
    // A hang-up has no key word to give. Resizes, pastes and hook-only keys do, and are kept.
    if (key.kind != ScriptKey::HANG_UP) words.push_back(key.key);
  }
  return words;
}

RunResult run_editor(const RunSpec& spec) {
  RunResult result;
  result.dir = make_run_directory();
  if (result.dir.empty()) return result;
  // Names may contain directories, which write_file creates on the way.
  for (const auto& [name, content] : spec.files) write_file(result.dir + "/" + name, content);

  // What the last run held goes now, not when it ended, so that a test
  // could still look into the text it left.
  dos_close_all_handles();
  dos_free_run_blocks();

  VirtualConfig config;
  config.args = spec.args;
  config.env = spec.env;
  bool home_given = false;
  for (const auto& entry : spec.env) home_given |= entry.first == "HOME";
  // A run's home is its own directory, so nothing reaches the real one.
  if (!home_given) config.env.emplace_back("HOME", result.dir);
  config.keys = parse_script(spec.keys);
  config.rows = spec.rows;
  config.columns = spec.columns;
  config.any_size = spec.any_size;
  config.keyboard_hook = spec.keyboard_hook;
  config.colour = spec.colour;
  config.cursor_attribute = spec.cursor_attribute;
  config.resize_to = spec.resize_to;
  config.type_ahead = spec.type_ahead;
  config.refuse_rows = spec.rows_refused;
  config.at_key_read = spec.at_key_read;
  config.at_abort = spec.at_abort;
  config.printer_status = spec.printer_status;
  config.printer_takes = spec.printer_takes;
  config.printer_job_fails = spec.printer_job_fails;
  config.program_error = spec.program_error;
  config.while_program_runs = spec.while_program_runs;
  virtual_host_begin(config);

  // getcwd allocates the buffer itself when given null, so it is freed after the return below.
  char* previous_directory = getcwd(nullptr, 0);
  // The working directory belongs to the whole process, so two runs must not overlap in one test
  // program.
  if (chdir(result.dir.c_str()) != 0) ADD_FAILURE() << "could not enter " << result.dir;
  // Armed after the files are written and the directory entered, so none of that set-up can meet a
  // fault meant for the run.
  for (const auto& [point, nth] : spec.faults) inject_fault(point, nth);

  dos_blocks_for_run(true);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, RUN_STACK_SIZE);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, run_thread, nullptr) == 0) {
    // The outcome is read after the thread has ended, so the copying below needs no locking.
    pthread_join(thread, nullptr);
  } else {
    ADD_FAILURE() << "could not start the run thread";
  }
  pthread_attr_destroy(&attributes);
  dos_blocks_for_run(false);

  // Disarmed before the harness goes on, so a fault that never fired cannot strike a later run.
  clear_faults();
  if (previous_directory) {
    if (chdir(previous_directory) != 0) ADD_FAILURE() << "could not return to " << previous_directory;
    std::free(previous_directory);
  }

  VirtualOutcome outcome = virtual_host_outcome();
  result.ended = outcome.ended;
  result.hung_up = outcome.hung_up;
  result.exit_code = outcome.exit_code;
  result.beeps = outcome.beeps;
  result.ticks_waited = outcome.ticks_waited;
  result.rows = outcome.rows;
  result.columns = outcome.columns;
  result.cells = virtual_host_cells();
  result.cursor_row = pos_row(outcome.cursor);
  result.cursor_col = pos_col(outcome.cursor);
  result.printed = outcome.printed;
  result.out = outcome.out;
  result.err = outcome.err;
  result.keyboard_hook_installed = outcome.keyboard_hook_installed;
  result.keys_left = outcome.keys_left;
  result.env = outcome.env;
  result.printer_bytes = outcome.printer_bytes;
  result.print_jobs = outcome.print_jobs;
  result.print_jobs_open = outcome.print_jobs_open;
  result.programs_run = outcome.programs_run;
  // Counted before the next run's start closes and frees them, so a test sees what the editor
  // itself left behind.
  result.handles_open = dos_handles_open();
  result.blocks_held = dos_run_blocks_held();
  return result;
}

uint8_t RunResult::ch(int row, int col) const {
  // Positions off the screen read as 0, which also covers a result whose run never began, with no
  // rows and no cells.
  if (row < 0 || row >= rows || col < 0 || col >= columns) return 0;
  // Cells are stored row by row, two bytes apiece: at 80 columns, row 1, column 2 is at (80 + 2) *
  // 2 = 164, with its attribute at 165.
  return cells[static_cast<size_t>((row * columns + col) * 2)];
}

uint8_t RunResult::attr(int row, int col) const {
  if (row < 0 || row >= rows || col < 0 || col >= columns) return 0;
  return cells[static_cast<size_t>((row * columns + col) * 2 + 1)];
}

std::string RunResult::row_text(int row) const {
  std::string text;
  if (row < 0 || row >= rows) return text;
  for (int col = 0; col < columns; ++col) text += static_cast<char>(ch(row, col));
  return text;
}

std::string RunResult::grid() const {
  std::string text;
  for (int row = 0; row < rows; ++row) {
    text += row_text(row) + "|\n";
    // A cursor beyond the right edge or below the last row gets no '^' line.
    if (row == cursor_row && cursor_col < columns) text += std::string(cursor_col, ' ') + "^\n";
  }
  return text;
}

bool RunResult::exists(const std::string& name) const {
  std::string path = !name.empty() && name[0] == '/' ? name : dir + "/" + name;
  struct stat info;
  // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
  // existing.
  return lstat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as an empty string, so a test that must tell the two apart
// needs exists as well.
std::string RunResult::file(const std::string& name) const {
  std::string path = !name.empty() && name[0] == '/' ? name : dir + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
