// Loading a file into a buffer: the bytes taken, the end-of-file mark,
// the size limit, new files, bad names, and further names on the command
// line.
#include <gtest/gtest.h>

#include <string>

#include "files/buffers.h"
#include "prompt/prompt_line.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

const int STATUS_ROW = 23;

// What buffer k held when the editor first waited for a key.
struct Loaded {
  bool seen = false;
  std::string text;
  std::string name;
  bool modified = true;
};

RunResult run_and_look(RunSpec spec, Loaded* loaded, int k = 0) {
  spec.at_key_read = [loaded, k] {
    if (loaded->seen) return;
    loaded->seen = true;
    store_edit_state();
    const FileBuffer& slot = buffers.slots[k];
    if (slot.text_block == nullptr) return;
    loaded->text.assign(reinterpret_cast<const char*>(slot.text_block), slot.text_end);
    loaded->name = slot.file_name;
    loaded->modified = buffer_modified(k);
  };
  return run_editor(spec);
}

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

const std::string largest(65533, 'y');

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
  spec.files = {{"sub/other", ""}};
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

struct RefusedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<FaultPoint, int>> faults;
};

class RefusedName : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedName, IsReportedAsAnInvalidName) {
  RunSpec spec;
  spec.args = {"sub"};
  spec.files = GetParam().files;
  spec.faults = GetParam().faults;
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.printed, "\r\n The filename given was invalid.\r\n" + std::string(BANNER) + "\r\n");
  EXPECT_EQ(r.handles_open, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    testing::Values(RefusedCase{"ADirectory", {{"sub/inner", "x"}}, {}},
                    RefusedCase{"OpenDenied", {{"sub", "x"}}, {{FAULT_OPEN, 1}}}),
    CaseName());

TEST(Load, NamesKeepTheirCaseAndLengthAndLoseTheirBlanks) {
  RunSpec spec;
  spec.args = {"  Report.markdown  "};
  spec.files = {{"Report.markdown", "kept\r\n"}, {"REPORT.MAR", "wrong file\r\n"}};
  spec.keys = "<Right>";
  Loaded loaded;
  RunResult r = run_and_look(spec, &loaded);
  EXPECT_EQ(loaded.name, "Report.markdown");
  EXPECT_EQ(loaded.text, "kept\r\n");
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 24), " Buffer: Report.markdown");
}

TEST(Load, TheStatusRowShowsTheFirst32CharactersOfTheName) {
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
  ASSERT_NE(filename_prompt.input, nullptr);
  ASSERT_NE(filename_prompt.newest_slot, nullptr);
  EXPECT_EQ(std::string(filename_prompt.input), GetParam().offered);
  EXPECT_EQ(std::string(filename_prompt.newest_slot), GetParam().offered);
}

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
  spec.columns = 100;
  spec.files = {{"one.txt", "first\r\n"}, {"two.txt", "second\r\n"}};
  std::string slot1, slot2, name1, name2;
  uint16_t wrap0 = 0, wrap1 = 0;
  bool modified2 = true;
  spec.at_key_read = [&] {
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
    in_use = 0;
    for (const FileBuffer& slot : buffers.slots) in_use += slot.text_block != nullptr;
  };
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(in_use, 8);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt key for other editing functions."));
}

}  // namespace
