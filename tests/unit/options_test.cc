// The switches: how a string is read and blanked, and which command-line
// arguments count as switches.
#include <gtest/gtest.h>

#include <string>

#include "screen/display.h"
#include "startup/options.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"
#include "text/text_buffer.h"

namespace {

// Runs switch strings through parse_switches and compares both the program state they set and the
// text that is left. The parser works in place and writes into global records, so the fixture
// resets those before each test and parse hands over a copy. The tables cover the ordinary
// switches and the colours, and two single tests look at the number reader and at a caller's own
// array. Separately, the argument tests decide which whole command-line words count as switches or
// as a line number, without parsing them.
class Switches : public testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  // Parses a copy of the text and returns what is left of it.
  std::string parse(const std::string& text) {
    std::string copy = text;
    parse_switches(copy.data());
    return copy;
  }
};

struct SwitchCase {
  const char* name;
  const char* text;
  // Blanking keeps the length: a switch of four characters leaves four blanks, so whatever stands
  // around it keeps its offset.
  const char* left;  // the string after the switches are blanked out
  uint8_t make_backups, write_eof_mark, direct_keyboard;
  // Holds 16 bits, so the row with 65537 expects 65537 - 65536 = 1.
  uint16_t start_line;
  uint8_t insert_mode;
  uint16_t wrap_width;
};

class SwitchTable : public Switches, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTable, SetsItsVariableAndBlanksItself) {
  const SwitchCase& c = GetParam();
  // The parse has to come first, since the checks below read the state it leaves behind.
  EXPECT_EQ(parse(c.text), c.left);
  EXPECT_EQ(startup_state.make_backups, c.make_backups);
  EXPECT_EQ(startup_state.write_eof_mark, c.write_eof_mark);
  EXPECT_EQ(startup_state.direct_keyboard, c.direct_keyboard);
  EXPECT_EQ(startup_state.start_line, c.start_line);
  EXPECT_EQ(edit.insert_mode, c.insert_mode);
  EXPECT_EQ(edit.wrap_width, c.wrap_width);
}

constexpr uint8_t ON = INSERT_ON, OFF = INSERT_OFF;

// Values a row does not set are the defaults after the reset: direct keyboard 1, insert on, width
// 80, the rest 0. An unknown letter and a trailing slash are blanked without effect, a carriage
// return stops the parse, and a blank after /L ends the number at 0, leaving the 25 in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchTable,
    testing::Values(
        SwitchCase{"LowerB", "/b", "  ", 1, 0, 1, 0, ON, 80},
        SwitchCase{"UpperB", "/B", "  ", 1, 0, 1, 0, ON, 80},
        SwitchCase{"E", "/e", "  ", 0, 1, 1, 0, ON, 80},
        SwitchCase{"K", "/K", "  ", 0, 0, 0, 0, ON, 80},
        SwitchCase{"O", "/o", "  ", 0, 0, 1, 0, OFF, 80},
        SwitchCase{"LineDigits", "/L25", "    ", 0, 0, 1, 25, ON, 80},
        SwitchCase{"LineColon", "/L:25", "     ", 0, 0, 1, 25, ON, 80},
        SwitchCase{"LineEquals", "/l=25", "     ", 0, 0, 1, 25, ON, 80},
        SwitchCase{"LineBlankEndsNumber", "/L 25", "   25", 0, 0, 1, 0, ON, 80},
        SwitchCase{"Line3000", "/L3000", "      ", 0, 0, 1, 3000, ON, 80},
        SwitchCase{"LineLargest", "/L65535", "       ", 0, 0, 1, 65535, ON, 80},
        SwitchCase{"LineKeptIn16Bits", "/L65537", "       ", 0, 0, 1, 1, ON, 80},
        SwitchCase{"LastLineWins", "/L3/L7", "      ", 0, 0, 1, 7, ON, 80},
        SwitchCase{"Width", "/W60", "    ", 0, 0, 1, 0, ON, 60},
        SwitchCase{"WidthWithoutNumber", "/W", "  ", 0, 0, 1, 0, ON, 0},
        SwitchCase{"NameBetween", "/O NAME.TXT /b", "   NAME.TXT   ", 1, 0, 1, 0, OFF, 80},
        SwitchCase{"RunTogether", "/B/E/K", "      ", 1, 1, 0, 0, ON, 80},
        SwitchCase{"UnknownLetterIgnored", "/X", "  ", 0, 0, 1, 0, ON, 80},
        SwitchCase{"TrailingSlash", "/B/", "   ", 1, 0, 1, 0, ON, 80},
        SwitchCase{"CarriageReturnEnds", "/B\r/E", "  \r/E", 1, 0, 1, 0, ON, 80},
        SwitchCase{"DashIsNotASwitchHere", "-b", "-b", 0, 0, 1, 0, ON, 80}),
    CaseName());

struct ColourCase {
  const char* text;
  uint8_t normal, inverse;
  const char* left;
};

class ColourTable : public Switches, public testing::WithParamInterface<ColourCase> {};

// The first number gives the low half of the normal attribute and the second the background, cut
// to three bits: 15 and 9 give 1Fh. The inverse swaps the two three-bit colours and leaves the 08h
// bit where it is, so 1Fh becomes 79h and 0Eh becomes 68h.
TEST_P(ColourTable, GoesThroughSetAttributes) {
  EXPECT_EQ(parse(GetParam().text), GetParam().left);
  EXPECT_EQ(display.normal_attr, GetParam().normal);
  EXPECT_EQ(display.inverse_attr, GetParam().inverse);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourTable,
                         testing::Values(ColourCase{"/C7,1", 0x17, 0x71, "     "},
                                         ColourCase{"/c14", 0x0E, 0x68, "    "},
                                         ColourCase{"/C7", 0x07, 0x70, "   "},
                                         ColourCase{"/C71", 0x07, 0x70, "    "},  // 71 AND 0Fh
                                         ColourCase{"/C:15,=9", 0x1F, 0x79, "        "},
                                         ColourCase{"/C7,1x", 0x17, 0x71, "     x"}));

// The leading equals sign is consumed with the digits, so the pointer moves by three. The comma is
// left for the caller, and a second call there cannot move on.
TEST_F(Switches, NumberStopsAtTheFirstOtherCharacter) {
  std::string text = "=42,x";
  char* p = text.data();
  EXPECT_EQ(parse_switch_number(&p), 42);
  EXPECT_EQ(p, text.data() + 3);
  EXPECT_EQ(text, "   ,x");
  EXPECT_EQ(parse_switch_number(&p), 0);  // no digits: 0, nothing consumed
  EXPECT_EQ(p, text.data() + 3);
}

// The array must be writable, because the parser stores blanks into the string it is given.
TEST_F(Switches, EnvironmentStringIsBlankedInPlace) {
  char variable[] = "/B/C7,1";
  parse_switches(variable);
  EXPECT_STREQ(variable, "       ");
  EXPECT_EQ(startup_state.make_backups, 1);
  EXPECT_EQ(display.normal_attr, 0x17);
}

struct ArgumentCase {
  const char* argument;
  bool is_switch;
  bool is_line;
};

class ArgumentKinds : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentKinds, OnlyWholeSwitchRunsAreSwitches) {
  EXPECT_EQ(is_switch_argument(GetParam().argument), GetParam().is_switch) << GetParam().argument;
  EXPECT_EQ(is_line_argument(GetParam().argument), GetParam().is_line) << GetParam().argument;
}

// This test is stricter than the parser: /X and /B/ are refused here although parse_switches
// blanks them. A dash is accepted here but left alone there. A line argument needs a plus, at
// least one digit and nothing after the digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentKinds,
    testing::Values(ArgumentCase{"/B", true, false}, ArgumentCase{"-b", true, false},
                    ArgumentCase{"-b-o", true, false}, ArgumentCase{"/B/C7,1", true, false},
                    ArgumentCase{"/L:25", true, false}, ArgumentCase{"-w=60", true, false},
                    ArgumentCase{"/c14", true, false}, ArgumentCase{"/L", true, false},
                    ArgumentCase{"-b/E", true, false},
                    ArgumentCase{"/etc/hosts", false, false},  // a path, not /E and friends
                    ArgumentCase{"./notes.txt", false, false},
                    ArgumentCase{"/X", false, false}, ArgumentCase{"/B/", false, false},
                    ArgumentCase{"/L25x", false, false}, ArgumentCase{"/", false, false},
                    ArgumentCase{"-", false, false}, ArgumentCase{"", false, false},
                    ArgumentCase{"/bin", false, false}, ArgumentCase{"notes", false, false},
                    ArgumentCase{"+25", false, true}, ArgumentCase{"+", false, false},
                    ArgumentCase{"+2x", false, false}));

}  // namespace
