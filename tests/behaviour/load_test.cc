// Loading a file into a buffer: the bytes taken, the end-of-file mark,
// the size limit, new files, bad names, named pipes, sockets and devices,
// and further names on the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "files/buffers.h"
#include "prompt/prompt_line.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/special_files.h"
#include "tests/harness/texts.h"

namespace {

// Runs the whole editor on prepared names and compares what a buffer slot holds at the first key
// read with the bytes that were given. run_and_look puts a hook into the run that copies one slot
// into a Loaded; expect_loaded and expect_invalid_name then check the two common outcomes, a clean
// load or a refused name. Pipes, sockets and terminals are made before the editor starts and must
// live until it has finished with them. The tests of further names install hooks of their own, and
// a few checks read the global buffers and filename_prompt after run_editor returns, so they must
// come before another run.
const int STATUS_ROW = 23;

// What buffer k held when the editor first waited for a key.
struct Loaded {
  // Stays false when the editor ends without waiting for a key; the other fields mean nothing
  // until this has been checked.
  bool seen = false;
  std::string text;
  std::string name;
  // Starts as true so that a slot the hook never reached fails the tests that expect an unmodified
  // buffer.
  bool modified = true;
};

// The hook keeps the pointer, so *loaded must outlive the run. A hook already set in the spec is
// replaced.
RunResult run_and_look(RunSpec spec, Loaded* loaded, int k = 0) {
  spec.at_key_read = [loaded, k] {
    // The hook runs at each key read, but the load is to be judged before any key has acted, so
    // later reads leave the copy alone.
    if (loaded->seen) return;
    loaded->seen = true;
    // Must come before the slot is read: the buffer being edited has its live state in edit, not
    // in its slot.
    store_edit_state();
    const FileBuffer& slot = buffers.slots[k];
    // A slot without a text block is not in use; the text then stays empty and modified stays
    // true.
    if (slot.text_block == nullptr) return;
    // Copied by length, not up to a zero byte, since a file may contain zeros, as the EveryByte
    // case does.
    loaded->text.assign(reinterpret_cast<const char*>(slot.text_block), slot.text_end);
    loaded->name = slot.file_name;
    loaded->modified = buffer_modified(k);
  };
  return run_editor(spec);
}

// content is what the file holds and text what the buffer must hold. The two differ just where the
// last byte is 0x1A, and then by that one byte.
struct LoadCase {
  const char* name;
  std::string content;
  std::string text;
};

class LoadText : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadText, TakesTheBytesAsTheyStandButOneFinalEofMark) {
  RunSpec spec;
  spec.args = {"f.txt"};
  spec.files = {{"f.txt", GetParam().content}};
  Loaded loaded;
  RunResult r = run_and_look(spec, &loaded);
  ASSERT_TRUE(loaded.seen);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(loaded.text, GetParam().text);
  EXPECT_FALSE(loaded.modified);
  EXPECT_EQ(r.handles_open, 0);
}

// The longest text that still loads; one byte more is refused by the test of a too large file
// below.
const std::string largest(65533, 'y');

// "a\x1A" "b" is written in two pieces because a hex escape takes in every hex digit after it, and
// b is one. The EveryByte strings give their length, 5, since they begin with a zero byte that
// would otherwise end them at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadText,
    testing::Values(LoadCase{"Empty", "", ""}, LoadCase{"OnlyEofMark", "\x1A", ""},
                    LoadCase{"TwoEofMarks", "ab\x1A\x1A", "ab\x1A"},
                    LoadCase{"EofMarkInTheMiddle", "a\x1A" "b", "a\x1A" "b"},
                    LoadCase{"LineEndsUnchanged", "a\nb\r\nc\rd\t", "a\nb\r\nc\rd\t"},
                    LoadCase{"EveryByte", std::string("\0\x01\x7F\x80\xFF", 5),
                             std::string("\0\x01\x7F\x80\xFF", 5)},
                    LoadCase{"Largest", largest, largest}),
    CaseName());

// The file has 65533 + 1 = 65534 bytes. With 0x1A as the last byte the text without its mark would
// be 65533 bytes, a size that loads, but the file must be refused all the same: the size is judged
// before the mark is dropped.
TEST(Load, AFileFillingTheReadIsTooLargeWhateverItsLastByte) {
  for (char last : {'x', '\x1A'}) {
    RunSpec spec;
    spec.args = {"big.txt"};
    spec.files = {{"big.txt", std::string(65533, 'x') + last}};
    RunResult r = run_editor(spec);
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.printed.find(" This file is too large to edit."), std::string::npos) << r.printed;
    EXPECT_EQ(r.handles_open, 0);
  }
}

TEST(Load, AMissingFileInAnExistingDirectoryIsANewEmptyBuffer) {
  RunSpec spec;
  spec.args = {"sub/new.txt"};
  // sub/other is there to make the directory sub exist; the name asked for is not in it.
  spec.files = {{"sub/other", ""}};
  // A key is needed to take the start message away, so that the status row shows the buffer's
  // name.
  spec.keys = "<Right>";
  Loaded loaded;
  RunResult r = run_and_look(spec, &loaded);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(loaded.text, "");
  EXPECT_EQ(loaded.name, "sub/new.txt");
  EXPECT_FALSE(loaded.modified);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 20), " Buffer: sub/new.txt");
  EXPECT_FALSE(r.exists("sub/new.txt"));  // made only when saved
}

// Both cases are opened by the name "sub"; files decides whether that is a directory or a plain
// file, and faults which calls fail.
struct RefusedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<FaultPoint, int>> faults;
};

class RefusedName : public testing::TestWithParam<RefusedCase> {};

// A refused first name ends the editor with exit code 0, and the output is compared whole, so an
// extra line before or after the message fails too.
void expect_invalid_name(const RunResult& r) {
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.printed, "\r\n The filename given was invalid.\r\n" + std::string(BANNER) + "\r\n");
  EXPECT_EQ(r.handles_open, 0);
}

TEST_P(RefusedName, IsReportedAsAnInvalidName) {
  RunSpec spec;
  spec.args = {"sub"};
  spec.files = GetParam().files;
  spec.faults = GetParam().faults;
  expect_invalid_name(run_editor(spec));
}

// "sub/inner" makes sub a directory. In the second case sub is an ordinary file, and the fault
// makes the first open fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    testing::Values(RefusedCase{"ADirectory", {{"sub/inner", "x"}}, {}},
                    RefusedCase{"OpenDenied", {{"sub", "x"}}, {{FAULT_OPEN, 1}}}),
    CaseName());

TEST(Load, ASocketIsAnInvalidName) {
  // Declared before the socket so that it is destroyed after it; the socket must stay bound during
  // the run.
  TempDir dir;
  BoundSocket socket(dir / "sock");
  ASSERT_TRUE(socket.bound());
  RunSpec spec;
  spec.args = {dir / "sock"};
  expect_invalid_name(run_editor(spec));
}

// A failed ASSERT leaves this helper but not the test that called it, so checks placed after a
// call would still run.
void expect_loaded(const RunResult& r, const Loaded& loaded, const std::string& text) {
  ASSERT_TRUE(loaded.seen);
  EXPECT_FALSE(r.ended);
  // Compared whole but reported by size: the texts run to 64 KB.
  EXPECT_TRUE(loaded.text == text) << loaded.text.size() << " bytes, not " << text.size();
  EXPECT_FALSE(loaded.modified);
  EXPECT_EQ(r.handles_open, 0);
}

// Nobody has the pipe open for writing: there is nothing to wait for.
TEST(Load, ANamedPipeWithoutAWriterIsAnEmptyBuffer) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  RunSpec spec;
  spec.args = {dir / "p"};
  Loaded loaded;
  RunResult r = run_and_look(spec, &loaded);
  expect_loaded(r, loaded, "");
}

struct PipeCase {
  const char* name;
  std::string written;
};

class PipeText : public testing::TestWithParam<PipeCase> {};

// The writer is there before the editor, so the editor must wait in its
// reads for the bytes until the writer closes.
TEST_P(PipeText, IsReadToItsEnd) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  // Declared outside the block because they are checked after the writer has gone out of scope.
  Loaded loaded;
  RunResult r;
  {
    // Lives until the end of the block, so the pipe has its writer from before the editor starts
    // until after run_and_look returns.
    PipeWriter writer(dir / "p", GetParam().written);
    RunSpec spec;
    spec.args = {dir / "p"};
    r = run_and_look(spec, &loaded);
  }
  expect_loaded(r, loaded, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, PipeText,
                         testing::Values(PipeCase{"NothingWritten", ""},
                                         PipeCase{"Lines", "one\r\ntwo\r\n"},
                                         PipeCase{"Largest", filler(65533)}),
                         CaseName());

// A pipe does not tell its length beforehand, so the limit can be noticed only by reading. 70000
// bytes are 4467 more than the longest text that loads.
TEST(Load, APipeGivingMoreThanABufferHoldsIsTooLarge) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  RunResult r;
  {
    PipeWriter writer(dir / "p", filler(70000));
    RunSpec spec;
    spec.args = {dir / "p"};
    r = run_editor(spec);
  }
  EXPECT_TRUE(r.ended);
  EXPECT_NE(r.printed.find(" This file is too large to edit."), std::string::npos) << r.printed;
  EXPECT_EQ(r.handles_open, 0);
}

// A pseudo-terminal in raw mode: a character device whose reads would
// wait whenever it has nothing.
struct RawTerminal {
  // -1 means not opened. The constructor cannot report a failure, so a test has to check device
  // before using the terminal.
  int master = -1;
  int device = -1;
  std::string name;
  RawTerminal() {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    // ptsname returns a buffer of its own that a later call may overwrite, so the name is copied
    // at once.
    name = ptsname(master);
    device = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios modes;
    if (device < 0 || tcgetattr(device, &modes) != 0) return;
    // Without raw mode the terminal would hold back a line until it is ended, so the "two" of
    // "one\r\ntwo" could not be read, and it would turn CR into LF.
    cfmakeraw(&modes);
    tcsetattr(device, TCSANOW, &modes);
  }
  ~RawTerminal() {
    if (device >= 0) close(device);
    if (master >= 0) close(master);
  }
  // Types the bytes at the terminal and waits until the device has them.
  bool type(const std::string& bytes) const {
    // A partial write counts as a failure, since the wait below looks for the full number of
    // bytes.
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    // Tries for about ten seconds at 1 ms a time. The count must be equal, so this works only if
    // nothing was waiting in the device before the call.
    for (int tries = 0; tries < 10000; ++tries) {
      int waiting = 0;
      if (ioctl(device, FIONREAD, &waiting) == 0 && waiting == static_cast<int>(bytes.size())) {
        return true;
      }
      usleep(1000);
    }
    return false;
  }
};

TEST(Load, ADeviceGivesWhatItHasNowAndNoMore) {
  struct Case {
    bool terminal;
    std::string typed;
  };
  // The terminal with nothing typed is the case that would hang if the editor waited in its read;
  // /dev/null gives end of file at once.
  for (const Case& c : {Case{false, ""}, Case{true, ""}, Case{true, "one\r\ntwo"}}) {
    SCOPED_TRACE(c.terminal ? "terminal: " + c.typed : "/dev/null");
    RawTerminal terminal;
    std::string name = "/dev/null";
    if (c.terminal) {
      ASSERT_GE(terminal.device, 0);
      if (!c.typed.empty()) {
        ASSERT_TRUE(terminal.type(c.typed));
      }
      name = terminal.name;
    }
    RunSpec spec;
    spec.args = {name};
    Loaded loaded;
    RunResult r = run_and_look(spec, &loaded);
    expect_loaded(r, loaded, c.typed);
  }
}

TEST(Load, NamesKeepTheirCaseAndLengthAndLoseTheirBlanks) {
  RunSpec spec;
  spec.args = {"  Report.markdown  "};
  // REPORT.MAR is what the name would become if it were put in capitals and cut to eight and three
  // characters; loading that file instead shows up in the text.
  spec.files = {{"Report.markdown", "kept\r\n"}, {"REPORT.MAR", "wrong file\r\n"}};
  spec.keys = "<Right>";
  Loaded loaded;
  RunResult r = run_and_look(spec, &loaded);
  EXPECT_EQ(loaded.name, "Report.markdown");
  EXPECT_EQ(loaded.text, "kept\r\n");
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 24), " Buffer: Report.markdown");
}

TEST(Load, TheStatusRowShowsTheFirst32CharactersOfTheName) {
  // 40 characters, of which the row shows the 32 up to "012345". The blank expected after them
  // proves that the name is cut there: 9 for " Buffer: ", 32 and 1 make the 42 compared.
  std::string name = "abcdefghij" "klmnopqrst" "uvwxyz0123" "456789.txt";
  RunSpec spec;
  spec.args = {name};
  spec.keys = "<Right>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 42), " Buffer: " + name.substr(0, 32) + " ");
}

struct PromptSeedCase {
  const char* name;
  std::vector<std::string> args;
  std::string offered;
};

class FilenamePromptSeed : public testing::TestWithParam<PromptSeedCase> {};

TEST_P(FilenamePromptSeed, OffersTheFirstNameAsFarAsTheFieldHoldsIt) {
  RunSpec spec;
  spec.args = GetParam().args;
  run_editor(spec);
  // Asserted first because building a std::string from a null pointer is undefined.
  ASSERT_NE(filename_prompt.input, nullptr);
  ASSERT_NE(filename_prompt.newest_slot, nullptr);
  EXPECT_EQ(std::string(filename_prompt.input), GetParam().offered);
  EXPECT_EQ(std::string(filename_prompt.newest_slot), GetParam().offered);
}

// "Given" shows that a switch before the name is passed over, that blanks around it are cut and
// that a later name is not offered. "Long" is cut from 70 characters to 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilenamePromptSeed,
    testing::Values(PromptSeedCase{"Given", {"/B", " notes.txt ", "other"}, "notes.txt"},
                    PromptSeedCase{"Default", {}, "NONAME"},
                    PromptSeedCase{"Long", {std::string(70, 'q')}, std::string(60, 'q')}),
    CaseName());

// ---- Further names open further buffers ----

TEST(FurtherNames, EachOpensABufferAndTheFirstStaysCurrent) {
  RunSpec spec;
  spec.args = {"one.txt", "/W60", "two.txt", "three.txt"};
  // A width other than 60 lets wrap1 show that the second buffer took the screen's width and not
  // the one in /W60.
  spec.columns = 100;
  spec.files = {{"one.txt", "first\r\n"}, {"two.txt", "second\r\n"}};
  std::string slot1, slot2, name1, name2;
  uint16_t wrap0 = 0, wrap1 = 0;
  bool modified2 = true;
  spec.at_key_read = [&] {
    // An empty name1 means that no key read has been seen yet; the name is filled in at the first.
    if (!name1.empty()) return;
    store_edit_state();
    const FileBuffer& b1 = buffers.slots[1];
    const FileBuffer& b2 = buffers.slots[2];
    name1 = b1.file_name;
    name2 = b2.file_name;
    slot1.assign(reinterpret_cast<const char*>(b1.text_block), b1.text_end);
    slot2.assign(reinterpret_cast<const char*>(b2.text_block), b2.text_end);
    wrap0 = buffers.slots[0].wrap_width;
    wrap1 = b1.wrap_width;
    modified2 = buffer_modified(2);
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(buffers.current_slot, 0);
  EXPECT_EQ(r.row_text(0).substr(0, 5), "first");
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 44), " Press Alt key for other editing functions. ");
  EXPECT_EQ(name1, "two.txt");
  EXPECT_EQ(slot1, "second\r\n");
  EXPECT_EQ(name2, "three.txt");  // does not exist: an empty new buffer
  EXPECT_EQ(slot2, "");
  EXPECT_FALSE(modified2);
  EXPECT_EQ(wrap0, 60);  // /W is for the first buffer only
  EXPECT_EQ(wrap1, 100);  // the screen's width
  EXPECT_EQ(buffers.slots[3].text_block, nullptr);
}

TEST(FurtherNames, OneThatCannotBeLoadedIsGivenUpAndItsMessageShown) {
  RunSpec spec;
  // The directory nowhere does not exist, so this name is refused, unlike a missing file in a
  // directory that does.
  spec.args = {"one.txt", "nowhere/two.txt", "three.txt"};
  spec.files = {{"one.txt", "first\r\n"}};
  std::string name1;
  bool slot2_used = true;
  spec.at_key_read = [&] {
    name1 = buffers.slots[1].file_name;
    slot2_used = buffers.slots[2].text_block != nullptr;
  };
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" The filename given was invalid."));
  EXPECT_EQ(r.row_text(0).substr(0, 5), "first");
  EXPECT_EQ(name1, "three.txt");  // the given-up slot was taken again
  EXPECT_FALSE(slot2_used);
  EXPECT_EQ(r.blocks_held, 3);  // slots 0 and 1 and the paste buffer
}

TEST(FurtherNames, ARefusedBlockGivesTheMemoryMessage) {
  RunSpec spec;
  // Neither file exists, so the first buffer is itself empty and unmodified. It is still not taken
  // over for two.txt; the message is given instead.
  spec.args = {"one.txt", "two.txt"};
  spec.faults = {{FAULT_ALLOCATE, 3}};  // after the text and paste blocks
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Not enough memory to open another buffer."));
}

TEST(FurtherNames, ARefusedBlockTakesOverAnEmptyUnmodifiedBuffer) {
  RunSpec spec;
  spec.args = {"one.txt", "new.txt", "three.txt"};
  spec.files = {{"one.txt", "1\r\n"}, {"three.txt", "3\r\n"}};
  // Blocks are counted from 1: one.txt, the paste buffer, new.txt, then three.txt as the fourth.
  spec.faults = {{FAULT_ALLOCATE, 4}};  // the block for three.txt
  std::string name1, text1;
  bool slot2_used = true;
  spec.at_key_read = [&] {
    const FileBuffer& b1 = buffers.slots[1];
    name1 = b1.file_name;
    text1.assign(reinterpret_cast<const char*>(b1.text_block), b1.text_end);
    slot2_used = buffers.slots[2].text_block != nullptr;
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(name1, "three.txt");  // new.txt was empty and unmodified
  EXPECT_EQ(text1, "3\r\n");
  EXPECT_FALSE(slot2_used);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt key for other editing functions."));
}

TEST(FurtherNames, ANameAlreadyOpenIsNotOpenedTwice) {
  RunSpec spec;
  // The repeated name must use up no slot, so two.txt lands in slot 1 and slot 2 stays free.
  spec.args = {"one.txt", "one.txt", "two.txt"};
  std::string name1;
  bool slot2_used = true;
  spec.at_key_read = [&] {
    name1 = buffers.slots[1].file_name;
    slot2_used = buffers.slots[2].text_block != nullptr;
  };
  run_editor(spec);
  EXPECT_EQ(name1, "two.txt");
  EXPECT_FALSE(slot2_used);
}

TEST(FurtherNames, EightNamesFillTheTable) {
  RunSpec spec;
  for (int i = 0; i < 8; ++i) spec.args.push_back("f" + std::to_string(i));
  int in_use = 0;
  spec.at_key_read = [&] {
    // Counted afresh at each key read; without the reset a second read would add to the first
    // count.
    in_use = 0;
    for (const FileBuffer& slot : buffers.slots) in_use += slot.text_block != nullptr;
  };
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(in_use, 8);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt key for other editing functions."));
}

}  // namespace
