// "Print" (F4 of the key set with Width and Fill): what reaches the
// printer, the messages and select mode afterwards, through the main loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int STATUS_ROW = 23;
constexpr uint8_t NORMAL = 0x07;
// The key set that holds Print; Select is F1 there too.
const std::string TO_PRINT_SET = "<M-F1><M-F1>";
const char NOT_READY[] = " Printer not ready or out of paper.";
const char USE_SELECT[] = " Use Select before using Print.";

struct PrintCase {
  const char* name;
  std::string file;  // a.txt
  std::string keys;  // after stepping to the key set with Print
  uint8_t printer_status = 0x80;
  int printer_takes = -1;
  bool job_fails = false;
  std::string bytes;    // what the printer took
  std::string message;  // what the status row shows; "" for the status line
  bool select_on = false;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

// The buffer's text for a file: a Linux file's LF as CR LF.
std::string as_loaded(const std::string& file) {
  if (file.find('\r') != std::string::npos) return file;
  std::string text;
  for (char ch : file) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return text;
}

class Print : public testing::TestWithParam<PrintCase> {};

TEST_P(Print, SendsTheSelectionAndEndsSelectMode) {
  const PrintCase& c = GetParam();
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", c.file}};
  spec.keys = TO_PRINT_SET + c.keys;
  spec.printer_status = c.printer_status;
  spec.printer_takes = c.printer_takes;
  spec.printer_job_fails = c.job_fails;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.printer_bytes, c.bytes);
  EXPECT_EQ(r.print_jobs_open, 0);
  EXPECT_EQ(r.beeps, 0);
  std::string status_row = trimmed(r.row_text(STATUS_ROW));
  if (c.message.empty())
    EXPECT_EQ(status_row.rfind(" Buffer: a.txt", 0), 0u) << status_row;
  else
    EXPECT_EQ(status_row, c.message);
  EXPECT_EQ(edit.select_mode != 0, c.select_on);
  if (!c.select_on) {
    // Redrawn without the highlight.
    for (int col = 0; col < 80; ++col) EXPECT_EQ(r.attr(0, col), NORMAL) << col;
  }
  // Nothing of the text changed.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text()), edit.text_end), as_loaded(c.file));
}

const std::string DOWN3 = "<Down><Down><Down>";

INSTANTIATE_TEST_SUITE_P(
    Cases, Print,
    testing::Values(
        PrintCase{"ThreeLinesWithTheirLineEndsAndOneCr", "ab\r\ncd\r\nef\r\ngh", "<F1>" + DOWN3 + "<F4>", 0x80, -1,
                  false, "ab\r\ncd\r\nef\r\n\r", "", false},
        PrintCase{"TabsAndBytesAsStored", "a\tb\x01\xe9\r\nz", "<F1><End><F4>", 0x80, -1, false, "a\tb\x01\xe9\r",
                  "", false},
        PrintCase{"SelectedBackwards", "abcdef\r\n", "<End><F1><Left><Left><Left><F4>", 0x80, -1, false, "def\r",
                  "", false},
        PrintCase{"SelectModeOff", "abc\r\n", "<Right><F4>", 0x80, -1, false, "", USE_SELECT, false},
        PrintCase{"CursorStillAtTheAnchor", "abc\r\n", "<F1><F4>", 0x80, -1, false, "", USE_SELECT, true},
        PrintCase{"GoesOnSelectingAfterAnEmptySelection", "abc\r\n", "<F1><F4><Right><Right><F4>", 0x80, -1, false,
                  "ab\r", "", false},
        // A Linux file's lines go out with LF alone, as the file holds
        // them; the CR that ends the job stays a CR.
        PrintCase{"LinuxFileLines", "ab\ncd\nef\ngh\n", "<F1>" + DOWN3 + "<F4>", 0x80, -1, false, "ab\ncd\nef\n\r", "",
                  false},
        PrintCase{"LinuxFilePartOfALine", "abcdef\n", "<Right><F1><Right><Right><F4>", 0x80, -1, false, "bc\r", "",
                  false},
        PrintCase{"LinuxFileEndingInALineBreak", "ab\ncd\n", "<End><F1><Down><Home><F4>", 0x80, -1, false, "\n\r", "",
                  false},
        PrintCase{"PrinterBusy", "abc\r\n", "<F1><End><F4>", 0x00, -1, false, "", NOT_READY, false},
        PrintCase{"OutOfPaper", "abc\r\n", "<F1><End><F4>", 0xA0, -1, false, "", NOT_READY, false},
        PrintCase{"TimeOutKeepsWhatWasSent", "abcdef\r\n", "<F1><End><F4>", 0x80, 2, false, "ab", NOT_READY,
                  false},
        PrintCase{"TimeOutOnTheCrItselfIsNotSeen", "abc\r\n", "<F1><End><F4>", 0x80, 3, false, "abc", "", false},
        PrintCase{"JobFailingAsItEnds", "abc\r\n", "<F1><End><F4>", 0x80, -1, true, "abc\r", NOT_READY, false}),
    CaseName());

}  // namespace
