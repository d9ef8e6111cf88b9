// The switches as a user gives them: the KOVRA variable, the command
// line's switch arguments, +N, and the long options that never reach the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "files/buffers.h"
#include "screen/display.h"
#include "startup/options.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"

namespace {

// Rows count from 0, so this is the 24th row; the tests read the buffer's name and the Overstrike
// sign from it.
const int STATUS_ROW = 23;

// The odd default keeps a variable that is absent apart from one whose value is empty or blanked.
std::string env_value(const RunResult& r, const std::string& name) {
  for (const auto& [n, v] : r.env) {
    if (n == name) return v;
  }
  return "<unset>";
}

// Each row must be blanks across the full width; attributes are not looked at.
bool screen_untouched(const RunResult& r) {
  for (int row = 0; row < r.rows; ++row) {
    if (r.row_text(row) != std::string(r.columns, ' ')) return false;
  }
  return true;
}

// The switches come half from the variable and half from the command line, and both halves must
// act. "/C7,1" sets text colour 7 on background 1, so the attribute is 0x17 and the inverse one
// 0x71, with the two digits exchanged.
TEST(Options, VariableAndCommandLineTogether) {
  RunSpec spec;
  spec.env = {{"KOVRA", "/B/C7,1"}};
  spec.args = {"/O", "NAME.TXT"};
  spec.files = {{"NAME.TXT", "text\r\n"}};
  spec.keys = "<Right>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(startup_state.make_backups, 1);
  EXPECT_EQ(display.normal_attr, 0x17);
  EXPECT_EQ(display.inverse_attr, 0x71);
  EXPECT_EQ(r.attr(0, 0), 0x17);
  EXPECT_EQ(r.attr(STATUS_ROW, 0), 0x71);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 17), " Buffer: NAME.TXT");
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(69, 10), "Overstrike");
  EXPECT_EQ(r.row_text(0).substr(0, 4), "text");
  // The switches stay blanked in the environment a shell would inherit.
  EXPECT_EQ(env_value(r, "KOVRA"), "       ");
}

TEST(Options, CommandLineColoursActAfterTheVariable) {
  RunSpec spec;
  spec.env = {{"KOVRA", "/C7,1 /L9"}};
  spec.args = {"-c14", "-l2"};
  RunResult r = run_editor(spec);
  EXPECT_EQ(display.normal_attr, 0x0E);
  EXPECT_EQ(display.inverse_attr, 0x68);
  EXPECT_EQ(startup_state.start_line, 2);
  EXPECT_EQ(env_value(r, "KOVRA"), "         ");
}

// Neither the unknown letter nor the slash without one may stop the scan: the small e between them
// still counts, the editor starts, and all 6 characters are blanked.
TEST(Options, UnknownLettersAndATrailingSlashInTheVariable) {
  RunSpec spec;
  spec.env = {{"KOVRA", "/X/e /"}};
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(startup_state.write_eof_mark, 1);
  EXPECT_EQ(env_value(r, "KOVRA"), "      ");
}

// A name in small letters and a longer name that begins with KOVRA must both be passed over. The
// first also keeps its value, since blanking is for switches that were read.
TEST(Options, OnlyTheUpperCaseVariableNameCounts) {
  RunSpec spec;
  spec.env = {{"kovra", "/B"}, {"KOVRAX", "/E"}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(startup_state.make_backups, 0);
  EXPECT_EQ(startup_state.write_eof_mark, 0);
  EXPECT_EQ(env_value(r, "kovra"), "/B");
}

// A dash inside an argument begins another switch, so "-b-o" sets two of them.
TEST(Options, DashSwitchesRunTogether) {
  RunSpec spec;
  spec.args = {"-b-o", "-E"};
  spec.keys = "<Right>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(startup_state.make_backups, 1);
  EXPECT_EQ(startup_state.write_eof_mark, 1);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(69, 10), "Overstrike");
}

struct LineCase {
  const char* name;
  std::vector<std::string> args;
  int cursor_row;
  const char* status_name;
};

class LineArguments : public testing::TestWithParam<LineCase> {};

TEST_P(LineArguments, StartTheCursorOnTheirLine) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  RunSpec spec;
  spec.args = GetParam().args;
  // A file named "25" exists as well, so a bare 25 can be seen to open as a name.
  spec.files = {{"f.txt", lines}, {"25", lines}};
  spec.keys = "<Home>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.cursor_row, GetParam().cursor_row) << r.grid();
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 9 + std::string(GetParam().status_name).size()),
            std::string(" Buffer: ") + GetParam().status_name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineArguments,
    testing::Values(LineCase{"Slash", {"/L5", "f.txt"}, 4, "f.txt"},
                    LineCase{"Plus", {"+5", "f.txt"}, 4, "f.txt"},
                    LineCase{"AfterTheName", {"f.txt", "-l:5"}, 4, "f.txt"},
                    LineCase{"PlusBeyondTheFirstScreen", {"f.txt", "+25"}, 12, "f.txt"},
                    // A blank ends the number: the digits are a name of their own.
                    LineCase{"BlankBeforeTheNumber", {"/L", "25"}, 0, "25"}),
    CaseName());

TEST(Options, PathsThatLookLikeSwitchesAreNames) {
  RunSpec spec;
  spec.args = {"./notes.txt"};
  spec.files = {{"notes.txt", "dot slash\r\n"}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(0).substr(0, 9), "dot slash");

  RunSpec absolute;
  // The argument begins with a slash and ends in "/e", yet it must be read as one name. The run
  // ends because that name is invalid, and write_eof_mark staying 0 shows that no switch was
  // picked out of it.
  absolute.args = {"/no-such-directory/e"};  // not /E: a path
  RunResult a = run_editor(absolute);
  EXPECT_TRUE(a.ended);
  EXPECT_NE(a.printed.find(" The filename given was invalid."), std::string::npos);
  EXPECT_EQ(startup_state.write_eof_mark, 0);
}

// Lack of the keyboard hook is not an error: the editor starts, records direct_keyboard as 0 and
// installs nothing.
TEST(Options, ATerminalWithoutAloneAltStillAllowsRows) {
  RunSpec spec;
  spec.keyboard_hook = false;
  RunResult r = run_editor(spec);
  EXPECT_EQ(startup_state.direct_keyboard, 0);
  EXPECT_EQ(display.desqview_present, 0);
  EXPECT_FALSE(r.keyboard_hook_installed);
}

// The usage may be expected on one stream, on the other or on neither, as for the version, so each
// stream has its own flag.
struct LongCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  bool usage_on_stdout;
  bool usage_on_stderr;
  const char* first_line;  // of the output that is not the usage
};

class LongOptions : public testing::TestWithParam<LongCase> {};

TEST_P(LongOptions, EndBeforeTheScreenIsTouched) {
  const LongCase& c = GetParam();
  RunSpec spec;
  spec.args = c.args;
  // The waiting key is a probe: keys_left must still be 1, which shows that the editor ended
  // before it read the keyboard.
  spec.keys = "x";
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_TRUE(screen_untouched(r));
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(r.keys_left, 1);
  EXPECT_EQ(r.out.find(USAGE) != std::string::npos, c.usage_on_stdout) << r.out;
  EXPECT_EQ(r.err.find(USAGE) != std::string::npos, c.usage_on_stderr) << r.err;
  // An error puts its own line ahead of the usage on stderr; otherwise the text is on stdout. A
  // text without a line break is compared whole, because substr then gets npos.
  const std::string& text = c.usage_on_stderr ? r.err : r.out;
  EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
}

// Help and version end with 0, mistakes with 2, and --help wins even after a name and a switch. In
// the escaped case the bytes 0x1b and 0x07 come out as the octal text \033 and \007. Nine names
// are one more than the limit of 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongOptions,
    testing::Values(
        LongCase{"Help", {"--help"}, 0, true, false, "Usage: kovra [switches] [+N] [file ...]"},
        LongCase{"HelpAfterANameAndASwitch", {"a.txt", "/B", "--help"}, 0, true, false,
                 "Usage: kovra [switches] [+N] [file ...]"},
        LongCase{"Version", {"--version"}, 0, false, false, BANNER},
        LongCase{"Unknown", {"--bogus"}, 2, false, true, "kovra: unknown option '--bogus'"},
        LongCase{"DoubleDashAlone", {"--"}, 2, false, true, "kovra: unknown option '--'"},
        // What the user typed is shown, never sent to the terminal as controls.
        LongCase{"ControlBytesEscaped", {"--\x1b]0;x\x07"}, 2, false, true,
                 "kovra: unknown option '--\\033]0;x\\007'"},
        LongCase{"NineNames", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2, false, true,
                 "kovra: at most 8 files can be opened at once"}),
    CaseName());

// A switch or key label dropped from the usage text fails here by name. The search is for plain
// substrings, so it does not check where an item stands.
TEST(Options, HelpNamesEverySwitchAndTheKeysToBeginWith) {
  std::string usage = USAGE;
  for (const char* item : {"/B", "/C", "/D", "/E", "/K", "/L", "/O", "/W", "+25", "Alt", "F1 Select",
                           "F10 Exit", "F9 Quit", "F7 Line", "Ins", "[+N]", "-b-o", "/L:25",
                           "--help", "--version", "KOVRA", "man kovra", "F1 Help", "F2 Spawn",
                           "F3 Buffer", "F4 Include", "F5 Rename", "F6 Show", "F7 Write",
                           "F4 Print"}) {
    EXPECT_NE(usage.find(item), std::string::npos) << item;
  }
}

TEST(Options, HelpFitsAnEightyColumnTerminal) {
  std::string usage = USAGE;
  size_t start = 0;
  while (start < usage.size()) {
    size_t end = usage.find('\n', start);
    // This has to be an ASSERT. Without a line break end would be npos, end + 1 would wrap to 0,
    // and the loop would start over without end.
    ASSERT_NE(end, std::string::npos) << "the usage ends in a line break";
    // 79 characters leave the last of the 80 columns free.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
