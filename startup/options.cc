// The switches: read from KOVRA by blanking each one out in place, then
// from the arguments that are made of switches.
#include "startup/options.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "prompt/visible_name.h"
#include "screen/display.h"
#include "startup/startup.h"
#include "text/text_buffer.h"

// Turns the KOVRA variable and the command line into settings, in two passes that startup makes in
// a fixed order. scan_command_line goes first: it collects the file names and ends the program on
// a long option or a usage error. read_options follows once the display is set up and applies the
// switches, the variable's before the arguments', so a later value replaces an earlier one. Both
// passes sort arguments with is_switch_argument and is_line_argument, so they agree on what is a
// name and what is a switch.
const char USAGE[] =
    "Usage: kovra [switches] [+N] [file ...]\n"
    "       kovra --help | --version\n"
    "Edits up to eight text files at once; the first one is shown.\n"
    "\n"
    "Switches start with / or -, in either case; a number follows its letter\n"
    "directly; several may run together (/B/C7,1 or -b-o):\n"
    "  /B         keep the old file as NAME.BAK when saving\n"
    "  /C14,1     colours: foreground 0-15, then background 0-7\n"
    "  /D         new files get DOS line ends (CR LF) rather than LF\n"
    "  /E         end saved files with the end-of-file mark 1Ah\n"
    "  /K         keyboard compatibility: step the key sets with Alt-F1 only\n"
    "  /L25, +25  start on line 25 (also /L:25, /L=25)\n"
    "  /O         start in overstrike mode\n"
    "  /W60       word-wrap width 60\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "Switches in the KOVRA variable are read first, then those of the command\n"
    "line, which win: KOVRA=/B/C7,1 kovra /C14 notes.txt gives /B and /C14.\n"
    "\n"
    "A file without a CR byte is a Linux text file: its lines end in LF on the\n"
    "disk and are written back so. A file with CR bytes is kept byte for byte.\n"
    "\n"
    "Keys:\n"
    "  arrows, PgUp, PgDn, Home, End  move; Ctrl-Left, Ctrl-Right by words\n"
    "  Ins        insert or overstrike\n"
    "  Alt, Alt-F1  next set of F1..F10 commands (shown on the bottom row)\n"
    "  first set:   F1 Select, F2 Cut, F3 Paste, F4 Find,\n"
    "               F5..F10 delete and undelete\n"
    "  second set:  F2 Width, F3 Fill, F4 Print, F5 Match, F6 Chg Case, F7 Line,\n"
    "               F8 Replace, F9 Direction, F10 Rows\n"
    "  third set (shown first):  F1 Help, F2 Spawn, F3 Buffer, F4 Include,\n"
    "               F5 Rename, F6 Show, F7 Write, F8 Backup (save), F9 Quit,\n"
    "               F10 Exit (save and leave)\n"
    "\n"
    "More in the manual: man kovra\n";

static bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Setting bit 20h turns an ASCII capital into its small letter ('B' 42h becomes 'b' 62h) and
// leaves small letters unchanged.
static char fold_letter(char c) { return static_cast<char>(c | 0x20); }
// A carriage return ends the text just as NUL does; whatever follows it is not read.
static bool is_terminator(char c) { return c == '\0' || c == '\r'; }

// Takes one optional ':' or '=' and then digits up to the first other character. The value is cut
// to 16 bits at each step, so 70000 wraps to 4464.
uint16_t parse_switch_number(char** position) {
  char* p = *position;
  uint16_t value = 0;
  if (*p == ':' || *p == '=') {
    *p = ' ';
    ++p;
  }
  while (is_digit(*p)) {
    value = static_cast<uint16_t>(value * 10 + (*p - '0'));
    *p = ' ';
    ++p;
  }
  *position = p;
  return value;
}

// The background goes in bits 4 to 6 and the foreground in bits 0 to 3: "14,1" gives 1Eh. Without
// a comma the second number has no digits and is 0, so "7" gives 07h. Larger numbers are masked,
// not refused: foreground 17 becomes 1.
static void parse_colours(char** position) {
  uint16_t foreground = parse_switch_number(position);
  if (**position == ',') {
    **position = ' ';
    ++*position;
  }
  uint16_t background = parse_switch_number(position);
  set_attributes(static_cast<uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F)));
}

// Expects the letter already folded. Only l, w and c move *position, past their numbers. A new
// switch must also be listed in is_switch_argument, and in parse_switch_argument if it takes a
// number.
static void apply_switch(char letter, char** position) {
  switch (letter) {
    case 'b': startup_state.make_backups = 1; break;
    case 'd': startup_state.dos_line_ends = 1; break;
    case 'e': startup_state.write_eof_mark = 1; break;
    case 'k': startup_state.direct_keyboard = 0; break;
    case 'o': edit.insert_mode = INSERT_OFF; break;
    case 'l': startup_state.start_line = parse_switch_number(position); break;
    case 'w': edit.wrap_width = parse_switch_number(position); break;
    case 'c': parse_colours(position); break;
    default: break;  // other letters are blanked and ignored
  }
}

void parse_switches(char* text) {
  char* p = text;
  while (!is_terminator(*p)) {
    if (*p != '/') {
      ++p;
      continue;
    }
    *p = ' ';
    ++p;
    // A '/' at the very end names no switch; stepping on from here would carry p past the
    // terminator.
    if (is_terminator(*p)) return;  // the terminator stays
    char letter = fold_letter(*p);
    *p = ' ';
    ++p;
    apply_switch(letter, &p);
  }
}

// Passes over what parse_switch_number would read.
static const char* skip_number(const char* p) {
  if (*p == ':' || *p == '=') ++p;
  while (is_digit(*p)) ++p;
  return p;
}

// The whole argument must parse as switches, which keeps most absolute paths as names: "/etc/x"
// passes 'e' but fails at 't', and "/home" fails at 'h'. A path like "/b/d" does count as
// switches.
bool is_switch_argument(const char* argument) {
  const char* p = argument;
  if (*p == '\0') return false;
  while (*p != '\0') {
    if (*p != '/' && *p != '-') return false;
    // For a lone '/' or '-' this reads the terminator, which folds to a blank and takes the
    // default case, so p is not read again beyond the end.
    char letter = fold_letter(p[1]);
    p += 2;
    switch (letter) {
      case 'b': case 'd': case 'e': case 'k': case 'o': break;
      case 'l': case 'w': p = skip_number(p); break;
      case 'c':
        p = skip_number(p);
        if (*p == ',') p = skip_number(p + 1);
        break;
      default: return false;
    }
  }
  return true;
}

bool is_line_argument(const char* argument) {
  // A bare "+" is left to be a file name, as is "+2x" by the digit test below.
  if (argument[0] != '+' || argument[1] == '\0') return false;
  for (const char* p = argument + 1; *p != '\0'; ++p) {
    if (!is_digit(*p)) return false;
  }
  return true;
}

static bool equal(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // Equal only if both strings ended together: "--help" against "--helpx" compares NUL with 'x'
  // here.
  return *a == *b;
}

[[noreturn]] static void usage_error(const char* what, const char* argument) {
  static char shown[4 * (HOST_PATH_MAX + 1)];  // an escaped byte takes four
  dos_print_stderr("kovra: ");
  dos_print_stderr(what);
  if (argument != nullptr) {
    visible_name(argument, shown, sizeof shown);
    dos_print_stderr(" '");
    dos_print_stderr(shown);
    dos_print_stderr("'");
  }
  dos_print_stderr("\n");
  dos_print_stderr(USAGE);
  dos_terminate(2);
}

// Every path ends the program, with status 0 for the two known options and 2 for others, so an
// argument starting with "--" is not taken as a file name.
static void act_on_long_option(const char* argument) {
  if (equal(argument, "--help")) {
    dos_print_stdout(USAGE);
    dos_terminate(0);
  }
  if (equal(argument, "--version")) {
    dos_print_stdout(BANNER);
    dos_print_stdout("\n");
    dos_terminate(0);
  }
  usage_error("unknown option", argument);
}

void scan_command_line() {
  int count = dos_argument_count();
  int names = 0;
  for (int i = 0; i < count; ++i) {
    const char* argument = dos_argument(i);
    if (argument == nullptr) continue;
    if (argument[0] == '-' && argument[1] == '-') act_on_long_option(argument);
    if (is_switch_argument(argument) || is_line_argument(argument)) continue;
    // Names beyond the limit are counted but not stored, which keeps the array in bounds. The
    // count is judged only after the loop, so a --help behind too many names is still answered.
    if (names < MAX_FILE_NAMES) command_line.names[names] = argument;
    ++names;
  }
  if (names > MAX_FILE_NAMES) usage_error("at most 8 files can be opened at once", nullptr);
  command_line.name_count = names;
}

// A switch argument, with '-' read as '/', copied so that it can be
// blanked like the command tail.
static void parse_switch_argument(const char* argument) {
  static char copy[HOST_PATH_MAX + 1];
  int n = 0;
  for (; argument[n] != '\0' && n < HOST_PATH_MAX; ++n) copy[n] = argument[n];
  copy[n] = '\0';
  // Steps from group to group, since parse_switches recognises only '/'. In "-c7,1-o" the first
  // group covers indexes 0 to 4, and the '-' at 5 becomes the next '/'. This relies on
  // is_switch_argument having accepted the argument.
  for (int i = 0; i < n;) {  // each group starts with its '/' or '-'
    copy[i] = '/';
    char letter = fold_letter(copy[i + 1]);
    i += 2;
    if (letter == 'l' || letter == 'w' || letter == 'c') {
      i = static_cast<int>(skip_number(copy + i) - copy);
      if (letter == 'c' && copy[i] == ',') i = static_cast<int>(skip_number(copy + i + 1) - copy);
    }
  }
  parse_switches(copy);
}

// Needs an argument that is_line_argument accepted, as digits are not checked again. It sets the
// same field as /L, so the later of the two wins.
static void parse_line_argument(const char* argument) {
  uint16_t value = 0;
  for (const char* p = argument + 1; *p != '\0'; ++p) {
    value = static_cast<uint16_t>(value * 10 + (*p - '0'));
  }
  startup_state.start_line = value;
}

// The keyboard check may come first because no switch sets direct_keyboard back to 1; /K can only
// clear it too.
void read_options() {
  // A terminal that cannot report a lone Alt is treated like a multitasker
  // that owns the keyboard, but "Rows" stays available.
  if (!bios_keyboard_hook_available()) startup_state.direct_keyboard = 0;
  char* variable = dos_environment_value("KOVRA");
  if (variable != nullptr) parse_switches(variable);
  int count = dos_argument_count();
  for (int i = 0; i < count; ++i) {
    const char* argument = dos_argument(i);
    if (argument == nullptr) continue;
    if (is_switch_argument(argument)) {
      parse_switch_argument(argument);
    } else if (is_line_argument(argument)) {
      parse_line_argument(argument);
    }
  }
}
