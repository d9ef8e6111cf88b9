// Include and Write through the real main loop: a file read in at the
// cursor, the selection written to a file, with their messages, the 1Ah
// rules, Linux files and the question about an existing file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/posix/faults.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int STATUS_ROW = 23;
constexpr int TEXT_ROWS_LAST = 22;
const std::string INCLUDE = "<F4>";
const std::string WRITE = "<F7>";
const std::string EXIT = "<F10>";
// Select from the start set, and back to it.
const std::string SELECT = "<M-F1><F1><M-F1><M-F1>";

const char TOO_LARGE[] = " The file is too large to insert this text.";
const char NOT_FOUND[] = " File not found.";
const char READ_ERROR[] = " An error ocurred while reading the include file.";
const char WRITE_ERROR[] = " An error ocurred while writing the file.";
const char READ_ONLY[] = " This file is marked read only.";
const char CANCELED[] = " Write canceled.";
const char QUESTION[] = " The file already exists.  Append, Overwrite, or Cancel (A, O, or C)?";

using Files = std::vector<std::pair<std::string, std::string>>;

RunResult run(const Files& files, const std::string& keys,
              std::vector<std::pair<FaultPoint, int>> faults = {}) {
  RunSpec spec;
  spec.args = {"t.txt"};
  spec.files = files;
  spec.keys = keys;
  spec.faults = std::move(faults);
  return run_editor(spec);
}

std::string status_text(const RunResult& r) { return trimmed(r.row_text(STATUS_ROW)); }

// The message expected on the status row; none: the status line is back.
void expect_status(const RunResult& r, const std::string& message) {
  if (message.empty()) {
    EXPECT_EQ(status_text(r).substr(0, 14), " Buffer: t.txt");
  } else {
    EXPECT_EQ(status_text(r), message);
  }
}

std::string text_now() {
  return std::string(reinterpret_cast<const char*>(edit.text_block), edit.text_end);
}

// ---- Include ----

struct IncludeCase {
  const char* name;
  std::string text;      // t.txt
  std::string included;  // inc.txt
  std::string keys;      // before Include
  std::string typed;     // the name typed at the prompt
  std::string result;    // the text afterwards
  std::string message;   // the status row afterwards ("" where it shows the status)
};

class Include : public testing::TestWithParam<IncludeCase> {};

TEST_P(Include, InsertsTheFileAtTheCursor) {
  const IncludeCase& c = GetParam();
  RunResult r = run({{"t.txt", c.text}, {"inc.txt", c.included}},
                    c.keys + INCLUDE + c.typed + "<Enter>");
  EXPECT_EQ(text_now(), c.result);
  expect_status(r, c.message);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.handles_open, 0);
}

const std::string A2047 = std::string(2047, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, Include,
    testing::Values(
        IncludeCase{"IntoTheMiddleOfALine", "abcdef\r\n", "XY", "<Right><Right>", "inc.txt",
                    "abXYcdef\r\n", ""},
        IncludeCase{"OverstrikeInsertsToo", "abc\r\n", "XY", "<Ins>", "inc.txt", "XYabc\r\n", ""},
        IncludeCase{"AFinalEofMarkIsDropped", "a\r\n", "xy\x1a", "", "inc.txt", "xya\r\n", ""},
        IncludeCase{"AnEofMarkEndingTheFirstBlockIsDropped", "\r\n", A2047 + "\x1a" "bc", "",
                    "inc.txt", A2047 + "bc\r\n", ""},
        IncludeCase{"AnEofMarkInsideABlockStays", "\r\n", "x\x1ay", "", "inc.txt", "x\x1ay\r\n", ""},
        IncludeCase{"AFileOfOnlyAnEofMark", "ab\r\n", "\x1a", "", "inc.txt", "ab\r\n", ""},
        IncludeCase{"AnEmptyFileInsertsNothing", "ab\r\n", "", "<Right>", "inc.txt", "ab\r\n", ""},
        IncludeCase{"ALinuxFileComesInWithCrLf", "ab\r\n", "one\ntwo\n", "<Right>", "inc.txt",
                    "aone\r\ntwo\r\nb\r\n", ""},
        IncludeCase{"ADosFileComesInByteForByte", "ab\r\n", "one\r\ntwo\nx\r", "<Right>",
                    "inc.txt", "aone\r\ntwo\nx\rb\r\n", ""},
        // One CR in the second block makes the whole file a DOS file.
        IncludeCase{"TheKindIsDecidedOnTheWholeFile", "\r\n", "a\n" + A2047 + "\r", "", "inc.txt",
                    "a\n" + A2047 + "\r\r\n", ""},
        IncludeCase{"AnEmptyNameIncludesNothing", "ab\r\n", "xy", "", "", "ab\r\n",
                    " No file specified."},
        IncludeCase{"AMissingFile", "ab\r\n", "xy", "", "none.txt", "ab\r\n", NOT_FOUND},
        IncludeCase{"TheNameIsNotTrimmed", "ab\r\n", "xy", "", " inc.txt", "ab\r\n", NOT_FOUND},
        IncludeCase{"TheNameKeepsItsCase", "ab\r\n", "xy", "", "INC.TXT", "ab\r\n", NOT_FOUND},
        IncludeCase{"ADirectoryIsNotFound", "ab\r\n", "xy", "", ".", "ab\r\n", NOT_FOUND}),
    CaseName());

TEST(IncludeScreen, ALongFileEndsWithTheCursorLineOnRow12) {
  std::string included;
  for (int i = 0; i < 500; ++i) included += "line " + std::to_string(i % 10) + "\r\n";
  ASSERT_EQ(included.size(), 4000u);
  included += std::string(1000, 'z');  // 5,000 bytes: blocks of 2048, 2048 and 904
  RunResult r = run({{"t.txt", "A\r\nB"}, {"inc.txt", included}},
                    "<Down>" + INCLUDE + "inc.txt<Enter>");
  EXPECT_EQ(text_now(), "A\r\n" + included + "B");
  EXPECT_EQ(edit.cursor_offset, 3u + 5000u);
  EXPECT_EQ(r.cursor_row, 12);
  EXPECT_EQ(trimmed(r.row_text(11)), "line 9");
}

// A lone LF in a DOS buffer, and an included file that ends with a CR:
// the cursor is never left between the two.
TEST(IncludeScreen, ACrJoiningAnLfAfterTheCursorKeepsTheCursorOutOfTheBreak) {
  RunResult r = run({{"t.txt", "a\nb\r\n"}, {"inc.txt", "x\r"}}, "<Right>" + INCLUDE + "inc.txt<Enter>");
  EXPECT_EQ(text_now(), "ax\r\nb\r\n");
  EXPECT_EQ(edit.cursor_offset, 4u);
  EXPECT_EQ(r.cursor_row, 1);
  EXPECT_EQ(r.cursor_col, 0);
}

struct TooLargeCase {
  const char* name;
  size_t text_size;       // of filler text in t.txt, the cursor at its start
  std::string included;
  size_t inserted;        // bytes that went in before the stop
};

void PrintTo(const TooLargeCase& c, std::ostream* os) { *os << c.name; }

class IncludeTooLarge : public testing::TestWithParam<TooLargeCase> {};

TEST_P(IncludeTooLarge, KeepsTheBlocksBeforeAndStopsNearTheBottom) {
  const TooLargeCase& c = GetParam();
  std::string text = filler(c.text_size);
  // At the start of line 31 (filler lines are 81 bytes).
  const size_t at = 30 * 81;
  RunResult r = run({{"t.txt", text}, {"inc.txt", c.included}},
                    repeat("<Down>", 30) + INCLUDE + "inc.txt<Enter>");
  EXPECT_EQ(status_text(r), TOO_LARGE);
  ASSERT_EQ(edit.text_end, c.text_size + c.inserted);
  EXPECT_EQ(edit.cursor_offset, at + c.inserted);
  std::string now = text_now();
  EXPECT_EQ(now.substr(0, at) + now.substr(at + c.inserted), text);
  EXPECT_EQ(r.handles_open, 0);
  EXPECT_EQ(r.cursor_row, TEXT_ROWS_LAST - 3);
}

std::string lines_of(size_t count, size_t width) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += std::string(width - 1, 'k') + "\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeTooLarge,
    testing::Values(
        // Room for 3,535 bytes: one block of 2,048 fits, the second does not.
        TooLargeCase{"TheSecondBlockDoesNotFit", 62000, std::string(5000, 'x'), 2048},
        // Room for exactly one block.
        TooLargeCase{"ExactlyOneBlockFits", 65535 - 2048, std::string(3000, 'x'), 2048},
        // 2,048 bytes fit as they are, but not with each LF made CR LF.
        TooLargeCase{"TheConvertedBlockDoesNotFit", 65535 - 2050, lines_of(64, 32), 0},
        // A Linux file's blocks are whole: 2048 bytes of 32-byte lines grow to 2112.
        TooLargeCase{"ConvertedBlocksGoInWhole", 65535 - 2112 - 100, lines_of(128, 32), 2112},
        // The file's CR LF falls across two blocks and the second does not
        // fit: the CR goes as well, leaving no half of the pair.
        TooLargeCase{"NoHalfOfACrLfPairStays", 62000, std::string(2047, 'd') + "\r\n" + std::string(3000, 'e'),
                     2047}),
    CaseName());

TEST(IncludeFaults, AReadErrorKeepsTheBlocksBefore) {
  std::string included = std::string(3000, 'r');
  // The first read is the load of t.txt; the include's first block is the
  // second and its next one the third.
  RunResult r = run({{"t.txt", "ab\r\n"}, {"inc.txt", included}}, INCLUDE + "inc.txt<Enter>",
                    {{FAULT_READ, 3}});
  EXPECT_EQ(status_text(r), READ_ERROR);
  EXPECT_EQ(text_now(), std::string(2048, 'r') + "ab\r\n");
  EXPECT_EQ(r.handles_open, 0);
}

TEST(IncludeFaults, AReadErrorAtOnceInsertsNothing) {
  RunResult r = run({{"t.txt", "ab\r\n"}, {"inc.txt", "xyz"}}, INCLUDE + "inc.txt<Enter>",
                    {{FAULT_READ, 2}});
  EXPECT_EQ(status_text(r), READ_ERROR);
  EXPECT_EQ(text_now(), "ab\r\n");
}

TEST(IncludeFaults, AnOpenThatFailsIsFileNotFound) {
  RunResult r = run({{"t.txt", "ab\r\n"}, {"inc.txt", "xyz"}}, INCLUDE + "inc.txt<Enter>",
                    {{FAULT_OPEN, 2}});
  EXPECT_EQ(status_text(r), NOT_FOUND);
  EXPECT_EQ(text_now(), "ab\r\n");
}

// ---- Write ----

struct WriteCase {
  const char* name;
  Files files;         // t.txt and any others
  std::string keys;    // the whole script
  std::string target;  // the file looked at afterwards
  std::string content; // what it holds ("(none)" where it must not exist)
  std::string message; // the status row ("" where it shows the status)
  int beeps;
};

class Write : public testing::TestWithParam<WriteCase> {};

TEST_P(Write, WritesTheSelection) {
  const WriteCase& c = GetParam();
  RunResult r = run(c.files, c.keys);
  if (c.content == "(none)") {
    EXPECT_FALSE(r.exists(c.target));
  } else {
    EXPECT_EQ(r.file(c.target), c.content);
  }
  expect_status(r, c.message);
  EXPECT_EQ(r.beeps, c.beeps);
  EXPECT_EQ(r.handles_open, 0);
  EXPECT_EQ(r.file("t.txt"), c.files[0].second);  // the buffer's own file untouched
}

const Files DOS_TEXT = {{"t.txt", "one\r\ntwo\r\n"}};
const Files LINUX_TEXT = {{"t.txt", "one\ntwo\n"}};
const Files WITH_OLD = {{"t.txt", "one\r\ntwo\r\n"}, {"o.txt", "old\x1a"}};
const std::string SELECT_LINE = SELECT + "<Down>";
const std::string TO_O = WRITE + "o.txt<Enter>";

INSTANTIATE_TEST_SUITE_P(
    Cases, Write,
    testing::Values(
        WriteCase{"WithoutSelect", DOS_TEXT, WRITE, "o.txt", "(none)",
                  " Use Select before using Write.", 0},
        WriteCase{"AnEmptySelection", DOS_TEXT, SELECT + WRITE, "o.txt", "(none)",
                  " Nothing to write.", 0},
        WriteCase{"AnEmptyName", DOS_TEXT, SELECT_LINE + WRITE + "<Enter>", "o.txt", "(none)",
                  CANCELED, 0},
        WriteCase{"ANewFile", DOS_TEXT, SELECT_LINE + TO_O, "o.txt", "one\r\n", "", 0},
        WriteCase{"ASelectionBackwards", DOS_TEXT, "<Down><End>" + SELECT + "<Up>" + TO_O, "o.txt",
                  "\r\ntwo", "", 0},
        WriteCase{"ALinuxBufferWritesLf", LINUX_TEXT, SELECT + "<Down><Down>" + TO_O, "o.txt",
                  "one\ntwo\n", "", 0},
        WriteCase{"NoEofMarkUnderE", {{"t.txt", "one\r\n"}}, SELECT + "<Right>" + TO_O, "o.txt",
                  "o", "", 0},
        WriteCase{"TheNameIsUsedAsTyped", DOS_TEXT, SELECT_LINE + WRITE + " O.txt<Enter>",
                  " O.txt", "one\r\n", "", 0},
        WriteCase{"TheQuestion", WITH_OLD, SELECT_LINE + TO_O, "o.txt", "old\x1a", QUESTION, 0},
        // After the file's last byte, its 1Ah included.
        WriteCase{"Append", WITH_OLD, SELECT_LINE + TO_O + "a", "o.txt", "old\x1aone\r\n", "", 0},
        WriteCase{"AppendCapital", WITH_OLD, SELECT_LINE + TO_O + "A", "o.txt", "old\x1aone\r\n", "",
                  0},
        WriteCase{"Overwrite", WITH_OLD, SELECT_LINE + TO_O + "O", "o.txt", "one\r\n", "", 0},
        WriteCase{"Cancel", WITH_OLD, SELECT_LINE + TO_O + "c", "o.txt", "old\x1a", CANCELED, 0},
        WriteCase{"OtherKeysBeep", WITH_OLD, SELECT_LINE + TO_O + "<Esc>y<Enter><F1>C", "o.txt",
                  "old\x1a", CANCELED, 4},
        WriteCase{"AppendAgainAfterWrite", DOS_TEXT, SELECT_LINE + TO_O + WRITE + "<Enter>a", "o.txt",
                  "one\r\none\r\n", "", 0},
        WriteCase{"AMissingDirectory", DOS_TEXT, SELECT_LINE + WRITE + "none/o.txt<Enter>",
                  "none/o.txt", "(none)", WRITE_ERROR, 0},
        WriteCase{"ADirectory", {{"t.txt", "one\r\n"}, {"d/x", ""}}, SELECT + "<Right>" + WRITE +
                  "d<Enter>", "d/x", "", READ_ONLY, 0}),
    CaseName());

TEST(WriteQuestion, TheCursorStandsAfterTheQuestion) {
  RunResult r = run(WITH_OLD, SELECT_LINE + TO_O);
  EXPECT_EQ(r.cursor_row, STATUS_ROW);
  EXPECT_EQ(r.cursor_col, 69);
}

TEST(WriteQuestion, SelectModeAndTheBufferStayAsTheyWere) {
  RunResult r = run(DOS_TEXT, SELECT_LINE + TO_O);
  EXPECT_EQ(edit.select_mode, 0xFF);
  EXPECT_EQ(edit.selection_start, 0u);
  EXPECT_EQ(edit.selection_end, 5u);
  EXPECT_EQ(r.file("o.txt"), "one\r\n");
  // Still unmodified, and never asked about as changed on disk.
  RunResult exited = run(DOS_TEXT, SELECT_LINE + TO_O + EXIT);
  EXPECT_EQ(status_text(exited), " File has NOT been modified, save anyway (Y or N)?");
}

// Read-only is the mode alone, for root as well.
TEST(WriteReadOnly, IsRefusedAndTheFileKept) {
  RunSpec spec;
  spec.args = {"t.txt"};
  spec.files = WITH_OLD;
  spec.keys = SELECT_LINE + TO_O;
  bool made_read_only = false;
  spec.at_key_read = [&] {
    if (!made_read_only) chmod("o.txt", 0444);
    made_read_only = true;
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(status_text(r), READ_ONLY);
  EXPECT_EQ(r.file("o.txt"), "old\x1a");
}

struct WriteFaultCase {
  const char* name;
  std::string answer;  // "" for a new file
  FaultPoint fault;
  int nth;             // the load of t.txt opens and closes a file first
  std::string left;    // o.txt afterwards ("(none)": no such file)
};

void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.name; }

class WriteFaults : public testing::TestWithParam<WriteFaultCase> {};

// Whatever fails, the file holds what it held, and no scratch file stays.
TEST_P(WriteFaults, LeaveTheFileAsItWas) {
  const WriteFaultCase& c = GetParam();
  Files files = {{"t.txt", "one\r\ntwo\r\n"}};
  if (!c.answer.empty()) files.push_back({"o.txt", "old\r\n"});
  RunResult r = run(files, SELECT_LINE + TO_O + c.answer, {{c.fault, c.nth}});
  EXPECT_EQ(status_text(r), WRITE_ERROR);
  if (c.left == "(none)") {
    EXPECT_FALSE(r.exists("o.txt"));
  } else {
    EXPECT_EQ(r.file("o.txt"), c.left);
  }
  EXPECT_FALSE(r.exists("o.$$$"));
  EXPECT_EQ(r.handles_open, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFaults,
    testing::Values(WriteFaultCase{"NewShortWrite", "", FAULT_WRITE_SHORT, 1, "(none)"},
                    WriteFaultCase{"NewWriteError", "", FAULT_WRITE_ERROR, 1, "(none)"},
                    WriteFaultCase{"NewFlush", "", FAULT_FSYNC, 1, "(none)"},
                    WriteFaultCase{"NewRename", "", FAULT_RENAME, 1, "(none)"},
                    WriteFaultCase{"OverwriteShortWrite", "o", FAULT_WRITE_SHORT, 1, "old\r\n"},
                    WriteFaultCase{"OverwriteRename", "o", FAULT_RENAME, 1, "old\r\n"},
                    WriteFaultCase{"AppendShortWrite", "a", FAULT_WRITE_SHORT, 1, "old\r\n"},
                    WriteFaultCase{"AppendWriteError", "a", FAULT_WRITE_ERROR, 1, "old\r\n"},
                    WriteFaultCase{"AppendFlush", "a", FAULT_FSYNC, 1, "old\r\n"},
                    WriteFaultCase{"AppendClose", "a", FAULT_CLOSE, 3, "old\r\n"},
                    WriteFaultCase{"AppendOpen", "a", FAULT_OPEN, 3, "old\r\n"}),
    CaseName());

}  // namespace
