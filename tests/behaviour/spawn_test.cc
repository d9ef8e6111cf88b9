// "Spawn" (F2 of the key set shown first): the command processor it runs,
// its messages, the screen drawn again and every buffer as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/buffers.h"
#include "platform/dos.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

constexpr int STATUS_ROW = 23;
const char LOADING_TEXT[] = "Loading COMMAND.COM ....\r\nType EXIT to resume editing.\r\n\r\n";
const char UNABLE[] = " Unable to load COMMAND.COM.";
const char NO_MEMORY[] = " Not enough memory to load the command processor.";

struct SpawnCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  uint16_t program_error;
  std::vector<std::string> run;  // what was run
  std::string message;           // "" for the status line
};

void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

class Spawn : public testing::TestWithParam<SpawnCase> {};

TEST_P(Spawn, RunsTheCommandProcessorAndRedraws) {
  const SpawnCase& c = GetParam();
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "first\r\nsecond\r\n"}};
  spec.env = c.env;
  spec.program_error = c.program_error;
  spec.keys = "<Down><Right>";
  RunResult before = run_editor(spec);
  spec.keys += "<F2>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.printed, LOADING_TEXT);
  EXPECT_EQ(r.programs_run, c.run);
  EXPECT_EQ(r.beeps, 0);
  std::string status_row = trimmed(r.row_text(STATUS_ROW));
  if (c.message.empty()) {
    // The whole screen as it was before, cursor included.
    EXPECT_EQ(r.grid(), before.grid());
  } else {
    EXPECT_EQ(status_row, c.message);
    for (int row = 0; row < STATUS_ROW; ++row) EXPECT_EQ(r.row_text(row), before.row_text(row)) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Spawn,
    testing::Values(
        SpawnCase{"Comspec", {{"COMSPEC", "/bin/cmd"}, {"SHELL", "/bin/sh"}}, DOS_OK, {"/bin/cmd"}, ""},
        SpawnCase{"ShellWhereComspecIsUnset", {{"SHELL", "/bin/sh"}}, DOS_OK, {"/bin/sh"}, ""},
        SpawnCase{"Neither", {}, DOS_OK, {}, UNABLE},
        SpawnCase{"ProgramMissing", {{"COMSPEC", "/no/such/file"}}, DOS_FILE_NOT_FOUND, {"/no/such/file"}, UNABLE},
        SpawnCase{"AccessDenied", {{"SHELL", "/bin/sh"}}, DOS_ACCESS_DENIED, {"/bin/sh"}, UNABLE},
        SpawnCase{"NotEnoughMemory", {{"SHELL", "/bin/sh"}}, DOS_NOT_ENOUGH_MEMORY, {"/bin/sh"}, NO_MEMORY}),
    CaseName());

// While the command processor runs, the text window is blank but for the
// texts that tell the user how to come back.
TEST(Spawn, ShowsTheTextsAboveABlankWindow) {
  std::vector<std::string> rows;
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "first\r\nsecond\r\n"}};
  spec.env = {{"SHELL", "/bin/sh"}};
  spec.keys = "<F2>";
  spec.while_program_runs = [&rows] {
    std::vector<uint8_t> cells = virtual_host_cells();
    for (int row = 0; row < STATUS_ROW; ++row) {
      std::string text;
      for (int col = 0; col < 80; ++col) text += static_cast<char>(cells[static_cast<size_t>((row * 80 + col) * 2)]);
      rows.push_back(trimmed(text));
    }
  };
  RunResult r = run_editor(spec);
  ASSERT_EQ(rows.size(), static_cast<size_t>(STATUS_ROW));
  EXPECT_EQ(rows[0], "Loading COMMAND.COM ....");
  EXPECT_EQ(rows[1], "Type EXIT to resume editing.");
  for (int row = 2; row < STATUS_ROW; ++row) EXPECT_EQ(rows[static_cast<size_t>(row)], "") << row;
  EXPECT_EQ(r.row_text(0).substr(0, 5), "first");
}

struct BufferSnapshot {
  std::string text;
  Offset cursor_offset;
  Offset window_top;
  ScreenPos cursor_pos;
  bool modified;
  bool operator==(const BufferSnapshot&) const = default;
};

std::vector<BufferSnapshot> snapshot() {
  store_edit_state();
  std::vector<BufferSnapshot> all;
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    const FileBuffer& slot = buffers.slots[k];
    if (!slot.text_block) continue;
    all.push_back({std::string(reinterpret_cast<const char*>(slot.text_block), slot.text_end), slot.cursor_offset,
                   slot.window_top, slot.cursor_pos, buffer_modified(k)});
  }
  return all;
}

// Every buffer, its cursor and whether it is modified, are as before;
// editing goes on where it was.
TEST(Spawn, KeepsEveryBuffer) {
  RunSpec spec;
  spec.args = {"a.txt", "b.txt"};
  spec.files = {{"a.txt", "first\r\nsecond\r\n"}, {"b.txt", "other\r\n"}};
  spec.env = {{"SHELL", "/bin/sh"}};
  spec.keys = "<Down><End>xy<Left>";
  run_editor(spec);
  std::vector<BufferSnapshot> before = snapshot();
  spec.keys += "<F2>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(before[0].modified);
  spec.keys += "z";
  r = run_editor(spec);
  EXPECT_EQ(snapshot()[0].text, "first\r\nsecondxzy\r\n");
}

// The switches taken from KOVRA stay blanked out of the environment the
// command processor inherits.
TEST(Spawn, TheShellInheritsKovraBlanked) {
  std::string seen = "unset";
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "x\r\n"}};
  spec.env = {{"SHELL", "/bin/sh"}, {"KOVRA", "/B /W60"}};
  spec.keys = "<F2>";
  spec.while_program_runs = [&seen] {
    const char* value = dos_environment_value("KOVRA");
    seen = value ? value : "unset";
  };
  run_editor(spec);
  EXPECT_EQ(seen.find_first_not_of(' '), std::string::npos) << "[" << seen << "]";
}

}  // namespace
