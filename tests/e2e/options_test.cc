// The command line and the KOVRA variable as a new user tries them:
// the start line in its three spellings, --help, --version and a usage
// error (none of them touching the screen), switches from the variable
// with colours, and a file named by an absolute path.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int STATUS = 23, BAR = 24;

std::string forty_lines() {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    char line[16];
    snprintf(line, sizeof line, "line %02d\r\n", n);
    text += line;
  }
  return text;
}

// ---- The start line ---------------------------------------------------------

struct StartLineCase {
  const char* name;
  std::vector<std::string> args;  // before the file name
  const char* kovra;              // the KOVRA variable, or null
  int row;                        // where the cursor stands, at column 0
  const char* top;                // what row 0 shows
};

class StartLine : public ::testing::TestWithParam<StartLineCase> {};

TEST_P(StartLine, PutsTheCursorOnThatLine) {
  const StartLineCase& c = GetParam();
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyOptions options;
  options.dir = dir.path();
  options.args = c.args;
  options.args.push_back("lines.txt");
  if (c.kovra) options.env.push_back({"KOVRA", c.kovra});
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  std::string line = c.row == 12 ? "line 25 " : "line 05 ";
  ASSERT_TRUE(wait_for_screen(t, {c.row, 0}, {{0, c.top}, {c.row, line}})) << where(t);
  // Typing lands on that line.
  t.type("#");
  EXPECT_TRUE(wait_for_screen(t, {c.row, 1}, {{c.row, "#" + line}})) << where(t);
}

const StartLineCase START_LINES[] = {
    // Beyond the window's rows the line is centred on row 12.
    {"SlashL25", {"/L25"}, nullptr, 12, "line 13"},
    {"Plus25", {"+25"}, nullptr, 12, "line 13"},
    {"DashLEquals25", {"-l=25"}, nullptr, 12, "line 13"},
    {"SlashLColon25", {"/l:25"}, nullptr, 12, "line 13"},
    {"FromTheVariable", {}, "/L25", 12, "line 13"},
    {"CommandLineOverTheVariable", {"/L5"}, "/L25", 4, "line 01"},
    // Within the first window the file shows from its first line.
    {"SlashL5", {"/L5"}, nullptr, 4, "line 01"},
};

INSTANTIATE_TEST_SUITE_P(Spellings, StartLine, ::testing::ValuesIn(START_LINES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- --help, --version and usage errors -----------------------------------

struct LongOptionCase {
  const char* name;
  const char* argument;
  int code;
  bool usage_on_stdout;  // else on stderr
};

class LongOption : public ::testing::TestWithParam<LongOptionCase> {};

TEST_P(LongOption, PrintsAndEndsWithItsCode) {
  const LongOptionCase& c = GetParam();
  TempDir dir;
  dir.write("notes.txt", "text\r\n");
  CommandOutput r = run_kovra({c.argument, "notes.txt"}, dir.path());
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), c.code);
  const std::string& usage_stream = c.usage_on_stdout ? r.out : r.err;
  const std::string& other_stream = c.usage_on_stdout ? r.err : r.out;
  if (std::string(c.argument) == "--version") {
    // One line naming the program and its version.
    EXPECT_TRUE(starts_with(r.out, banner())) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_TRUE(contains(usage_stream, "Usage: kovra")) << usage_stream;
    EXPECT_TRUE(contains(usage_stream, "/B")) << usage_stream;
    EXPECT_EQ(other_stream, "");
  }
  if (c.code != 0) {
    EXPECT_TRUE(contains(r.err, c.argument)) << r.err;
  }
  EXPECT_EQ(dir.read("notes.txt"), "text\r\n");
}

// In a terminal: the text and nothing else, no mode changed, no query.
TEST_P(LongOption, LeavesTheScreenAlone) {
  const LongOptionCase& c = GetParam();
  TempDir dir;
  PtyOptions options;
  options.dir = dir.path();
  options.args = {c.argument};
  PtyTerminal t(options);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.code);
  EXPECT_FALSE(contains(t.output(), "\x1b")) << t.output();
  EXPECT_TRUE(
      contains(t.output(), std::string(c.argument) == "--version" ? banner() : "Usage: kovra"))
      << t.output();
}

const LongOptionCase LONG_OPTIONS[] = {
    {"Help", "--help", 0, true},
    {"Version", "--version", 0, true},
    {"Unknown", "--bogus", 2, false},
};

INSTANTIATE_TEST_SUITE_P(Arguments, LongOption, ::testing::ValuesIn(LONG_OPTIONS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Options, MoreThanEightNamesAreAUsageError) {
  TempDir dir;
  std::vector<std::string> names;
  for (int n = 1; n <= 9; ++n) names.push_back("f" + std::to_string(n) + ".txt");
  CommandOutput r = run_kovra(names, dir.path());
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  EXPECT_TRUE(contains(r.err, "Usage: kovra")) << r.err;
  EXPECT_EQ(r.out, "");
}

// ---- The KOVRA variable -------------------------------------------------------

// /C7,1 makes the normal attribute 17h (grey on blue) and the inverse one
// 71h. The terminal gets ANSI colours: PC blue (1) is ANSI colour 4.
TEST(Options, TheVariableGivesBackupsAndColours) {
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"/O", "notes.txt"};
  options.env = {{"KOVRA", "/B/C7,1"}};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for_row(STATUS, " Buffer: notes.txt")) << where(t);
  const int WHITE = 7, BLUE = 4;
  struct Place {
    int row, col;
    bool inverse;
  };
  const Place places[] = {
      {0, 0, false},       // 'o' of the text
      {0, 40, false},      // a blank on a text row
      {10, 10, false},     // a row below the text
      {STATUS, 0, true},   // the status row
      {STATUS, 79, true},  // its last cell
      {BAR, 1, false},     // the key number
      {BAR, 2, true},      // the key's name
  };
  auto coloured = [&](const Place& p) {
    CellInfo cell = t.cell(p.row, p.col);
    return cell.fg == (p.inverse ? BLUE : WHITE) && cell.bg == (p.inverse ? WHITE : BLUE);
  };
  t.wait_until([&] { return std::all_of(std::begin(places), std::end(places), coloured); });
  for (const Place& p : places) {
    EXPECT_TRUE(coloured(p)) << p.row << "," << p.col << ": fg " << t.cell(p.row, p.col).fg
                             << " bg " << t.cell(p.row, p.col).bg;
  }
  // /O on the command line: overstrike from the start.
  EXPECT_EQ(t.row_text(STATUS).substr(69, 10), "Overstrike");
  t.type("N");
  ASSERT_TRUE(t.wait_for_row(0, "oNd text")) << where(t);
  t.press_function(10);
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), "oNd text\r\n");
  EXPECT_EQ(dir.read("notes.BAK"), "old text\r\n");
  EXPECT_FALSE(dir.exists("notes.$$$"));
}

// ---- Further file names ----------------------------------------------------

struct FurtherNameCase {
  const char* name;
  const char* second;  // the second name on the command line
  const char* message;  // what takes the start message's place
};

class FurtherName : public ::testing::TestWithParam<FurtherNameCase> {};

// The first name is the buffer shown; a further one that cannot be
// loaded is given up with its message, and Exit then has only the first
// buffer to write.
TEST_P(FurtherName, OpensBehindTheFirst) {
  const FurtherNameCase& c = GetParam();
  TempDir dir;
  dir.write("a.txt", "first file\r\n");
  dir.write("b.txt", "second file\r\n");
  dir.write("big.txt", std::string(70000, 'b'));
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"a.txt", c.second};
  PtyTerminal t(options);
  ASSERT_TRUE(wait_for_screen(t, {0, 0}, {{0, "first file "}, {STATUS, c.message}})) << where(t);
  t.type("new ");
  ASSERT_TRUE(wait_for_screen(t, {0, 4}, {{0, "new first file"}, {STATUS, " Buffer: a.txt "}}))
      << where(t);
  t.press_function(10);  // the other buffer is not modified: no question
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("a.txt"), "new first file\r\n");
  EXPECT_EQ(dir.read("b.txt"), "second file\r\n");
  EXPECT_EQ(dir.read("big.txt"), std::string(70000, 'b'));
}

const FurtherNameCase FURTHER_NAMES[] = {
    {"Loaded", "b.txt", " Press Alt-F1 for other editing functions."},
    {"New", "c.txt", " Press Alt-F1 for other editing functions."},
    {"TooLarge", "big.txt",
     " This file is too large to edit.  Maximum file size is 65535 bytes."},
    {"InvalidName", "no-such-dir/c.txt", " The filename given was invalid."},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, FurtherName, ::testing::ValuesIn(FURTHER_NAMES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A file named by its absolute path --------------------------------------

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Options, AnAbsolutePathIsAFileName) {
  const std::string hosts = read_file("/etc/hosts");
  if (hosts.empty()) GTEST_SKIP() << "no /etc/hosts here";
  // The first line as far as plain printable ASCII goes.
  std::string first;
  for (char c : hosts) {
    if (c < ' ' || c > '~' || first.size() == 40) break;
    first += c;
  }
  TempDir dir;
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"/etc/hosts"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for_row(STATUS, " Buffer: /etc/hosts ")) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(0), first)) << where(t);
  t.press_function(9);  // unmodified: Quit ends at once
  expect_exit_code_0(t);
  EXPECT_EQ(read_file("/etc/hosts"), hosts);
}

}  // namespace
