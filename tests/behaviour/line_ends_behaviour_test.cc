// Linux and DOS files through the whole editor: what a file gives the
// buffer, what Exit, Backup and the emergency copy write back, and which
// kind a new file is.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/buffers.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/line_ends.h"

namespace {

constexpr int kStatusRow = 23;
const std::string kExit = "<F10>";
const std::string kBackup = "<F8>";
const char kTooLarge[] = " This file is too large to edit.  Maximum file size is 65535 bytes.";

RunSpec on_file(const std::string& content, const std::string& keys,
                std::vector<std::string> switches = {}) {
  RunSpec spec;
  spec.args = std::move(switches);
  spec.args.push_back("f.txt");
  spec.files = {{"f.txt", content}};
  spec.keys = keys;
  return spec;
}

// The buffer's text and kind when the editor first waits for a key.
struct Seen {
  std::string text;
  int line_ends = -1;
};

RunResult run_and_see(RunSpec spec, Seen* seen) {
  spec.at_key_read = [seen] {
    if (seen->line_ends >= 0) return;
    seen->text.assign(reinterpret_cast<const char*>(edit.text_block), edit.text_end);
    seen->line_ends = edit.line_ends;
  };
  return run_editor(spec);
}

struct KindCase {
  const char* name;
  std::string on_disk;
  std::string in_buffer;
  int line_ends;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class FileKinds : public testing::TestWithParam<KindCase> {};

// Loaded and written back unchanged (Exit's "save anyway" answered Y),
// every kind of file gives the same bytes again.
TEST_P(FileKinds, LoadAsTheKindSaysAndComeBackByteForByte) {
  const KindCase& c = GetParam();
  Seen seen;
  RunResult r = run_and_see(on_file(c.on_disk, kExit + "y"), &seen);
  EXPECT_EQ(seen.text, c.in_buffer);
  EXPECT_EQ(seen.line_ends, c.line_ends);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.file("f.txt"), c.on_disk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileKinds,
    testing::Values(
        KindCase{"LinuxLines", "one\ntwo\n", "one\r\ntwo\r\n", LINE_ENDS_LINUX},
        KindCase{"LinuxNoFinalBreak", "one\ntwo", "one\r\ntwo", LINE_ENDS_LINUX},
        KindCase{"LinuxEmptyLines", "\n\n", "\r\n\r\n", LINE_ENDS_LINUX},
        KindCase{"NoBreakAtAll", "abc", "abc", LINE_ENDS_LINUX},
        KindCase{"Dos", "one\r\ntwo\r\n", "one\r\ntwo\r\n", LINE_ENDS_DOS},
        KindCase{"Mixed", "one\r\ntwo\nthree\n", "one\r\ntwo\nthree\n", LINE_ENDS_DOS},
        KindCase{"LoneCr", "one\rtwo", "one\rtwo", LINE_ENDS_DOS},
        KindCase{"CrLfInOneLineAmongLfs", "a\nb\nc\r\n", "a\nb\nc\r\n", LINE_ENDS_DOS}),
    CaseName());

TEST(LinuxFiles, EachLineHasARowOfItsOwn) {
  RunResult r = run_editor(on_file("first\nsecond\n\nfourth\n", ""));
  EXPECT_EQ(trimmed(r.row_text(0)), "first");
  EXPECT_EQ(trimmed(r.row_text(1)), "second");
  EXPECT_EQ(trimmed(r.row_text(2)), "");
  EXPECT_EQ(trimmed(r.row_text(3)), "fourth");
  EXPECT_EQ(trimmed(r.row_text(4)), "[End of file]");
}

// New breaks follow the buffer's kind; the breaks of a mixed file stay.
TEST(LinuxFiles, EditsGoOutWithTheFilesOwnLineEnds) {
  struct Case {
    const char* what;
    std::string on_disk;
    std::string keys;
    std::vector<std::string> switches;
    std::string written;
  } cases[] = {
      {"Enter in a Linux file", "ab\ncd\n", "<Right><Enter>", {}, "a\nb\ncd\n"},
      {"word wrap in a Linux file", "", "hello worl", {"/W10"}, "hello \nworl"},
      {"Enter in a DOS file", "ab\r\ncd\r\n", "<Right><Enter>", {}, "a\r\nb\r\ncd\r\n"},
      // In a mixed file a lone LF stays inside its line.
      {"Enter in a mixed file", "ab\ncd\r\n", "<End><Enter>", {}, "ab\ncd\r\n\r\n"},
      {"a paste into a Linux file", "ab\n", "<Paste:x\ry\nz>", {}, "x\ny\nzab\n"},
      {"joining lines of a Linux file", "ab\ncd\n", "<End><Del>", {}, "abcd\n"},
      {"/E marks a Linux file's end", "ab\n", "x", {"/E"}, "xab\n\x1A"},
      {"/D does not change a Linux file", "ab\n", "<End><Enter>", {"/D"}, "ab\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec = on_file(c.on_disk, c.keys + kExit, c.switches);
    if (c.on_disk.empty()) spec.files.clear();
    RunResult r = run_editor(spec);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.file("f.txt"), c.written);
  }
}

// A name that does not exist yet, NONAME among them, is a Linux file
// unless /D is given, on the command line or in KOVRA.
TEST(LinuxFiles, NewFilesAreLinuxFilesUnlessDIsGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string name;
    std::string written;
  } cases[] = {
      {"a new name", {"new.sh"}, {}, "new.sh", "a\nb"},
      {"NONAME", {}, {}, "NONAME", "a\nb"},
      {"/D", {"/D", "new.sh"}, {}, "new.sh", "a\r\nb"},
      {"-d after the name", {"new.sh", "-d"}, {}, "new.sh", "a\r\nb"},
      {"KOVRA=/D", {"new.sh"}, {{"KOVRA", "/D"}}, "new.sh", "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec;
    spec.args = c.args;
    spec.env = c.env;
    spec.keys = "a<Enter>b" + kBackup;
    EXPECT_EQ(run_editor(spec).file(c.name), c.written);
  }
  // A further name on the command line is opened the same way.
  for (bool dos : {false, true}) {
    RunSpec spec;
    spec.args = {"a.txt", "new.sh"};
    if (dos) spec.args.push_back("/D");
    run_editor(spec);
    EXPECT_EQ(buffers.slots[1].line_ends, dos ? LINE_ENDS_DOS : LINE_ENDS_LINUX);
  }
}

// Backup and the emergency copy write what Exit would.
TEST(LinuxFiles, BackupAndTheEmergencyCopyWriteLf) {
  RunResult saved = run_editor(on_file("ab\n", "<End><Enter>x" + kBackup));
  EXPECT_FALSE(saved.ended);
  EXPECT_EQ(saved.file("f.txt"), "ab\nx\n");

  RunResult rescued = run_editor(on_file("ab\n", "<End><Enter>x<HangUp>"));
  EXPECT_TRUE(rescued.hung_up);
  EXPECT_EQ(rescued.file("f.txt"), "ab\n") << "the file itself is not touched";
  EXPECT_EQ(rescued.file("f.txt.save"), "ab\nx\n");

  RunResult dos = run_editor(on_file("ab\r\n", "<End><Enter>x<HangUp>"));
  EXPECT_EQ(dos.file("f.txt.save"), "ab\r\nx\r\n");
}

// The limit is the text's as the buffer holds it: each LF counts two.
TEST(LinuxFiles, TheSizeLimitCountsTheConvertedText) {
  auto lines_of = [](size_t size) {  // LF lines that become `size` bytes
    std::string text;
    while (text.size() + text.size() / 9 + 10 <= size) text += "12345678\n";
    size_t converted = text.size() + text.size() / 9;
    text += std::string(size - converted, 'x');
    return text;
  };
  std::string fits = lines_of(65533);
  Seen seen;
  RunResult r = run_and_see(on_file(fits, ""), &seen);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(seen.text.size(), 65533u);

  RunResult big = run_editor(on_file(lines_of(65534), ""));
  EXPECT_TRUE(big.ended);
  EXPECT_NE(big.printed.find(kTooLarge), std::string::npos) << big.printed;

  // A further file that is too large once converted gives the message in
  // place of the start message, and its slot is given up.
  RunSpec two;
  two.args = {"a.txt", "big.txt"};
  two.files = {{"a.txt", "a\n"}, {"big.txt", lines_of(65534)}};
  RunResult further = run_editor(two);
  EXPECT_FALSE(further.ended);
  EXPECT_EQ(trimmed(further.row_text(kStatusRow)), kTooLarge);
  EXPECT_EQ(buffers.slots[1].text_block, nullptr);
}

}  // namespace
