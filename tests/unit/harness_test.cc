// The test harness and the virtual host themselves: key scripts become the
// BIOS key words of a US PC keyboard, and the host's screen, keys, ticks,
// environment and output behave as the editor relies on.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"
#include "tests/harness/script.h"

namespace {

// A key word holds the scan code in the high byte and the character in the low one: "a" is 0x1E61,
// and "A" is 0x1E41 on the same key. Ctrl changes the low byte, to 0x01 for <C-a>, and Alt leaves
// it 0. Characters the keyboard lacks, such as 0x82, have scan code 0.
TEST(ParseKeys, NamesGiveTheKeyWordsOfAUsKeyboard) {
  struct Case {
    const char* script;
    KeyCode key;
  } cases[] = {
      {"a", 0x1E61},        {"A", 0x1E41},        {"z", 0x2C7A},        {"1", 0x0231},
      {"0", 0x0B30},        {"!", 0x0221},        {")", 0x0B29},        {"-", 0x0C2D},
      {"_", 0x0C5F},        {"=", 0x0D3D},        {"+", 0x0D2B},        {"[", 0x1A5B},
      {"}", 0x1B7D},        {";", 0x273B},        {":", 0x273A},        {"'", 0x2827},
      {"\"", 0x2822},       {"`", 0x2960},        {"~", 0x297E},        {"\\", 0x2B5C},
      {"|", 0x2B7C},        {",", 0x332C},        {".", 0x342E},        {"/", 0x352F},
      {"?", 0x353F},        {">", 0x343E},        {" ", 0x3920},        {"<lt>", 0x333C},
      {"<gt>", 0x343E},     {"<Space>", 0x3920},  {"<Enter>", 0x1C0D},  {"\n", 0x1C0D},
      {"\r", 0x1C0D},       {"<Esc>", 0x011B},    {"\x1b", 0x011B},     {"<Tab>", 0x0F09},
      {"\t", 0x0F09},       {"<S-Tab>", 0x0F00},  {"<BS>", 0x0E08},     {"<C-BS>", 0x0E7F},
      {"<C-Enter>", 0x1C0A}, {"<C-h>", 0x2308},   {"<C-a>", 0x1E01},    {"<C-A>", 0x1E01},
      {"<C-z>", 0x2C1A},    {"<C-[>", 0x1A1B},    {"<C-\\>", 0x2B1C},   {"<C-]>", 0x1B1D},
      {"<C-6>", 0x071E},    {"<C-->", 0x0C1F},    {"<C-2>", 0x0300},    {"\x01", 0x1E01},
      {"<S-a>", 0x1E41},    {"<M-x>", 0x2D00},    {"<M-X>", 0x2D00},    {"<M-q>", 0x1000},
      {"<M-1>", 0x7800},    {"<M-2>", 0x7900},    {"<M-9>", 0x8000},    {"<M-0>", 0x8100},
      {"<M-->", 0x8200},    {"<M-=>", 0x8300},    {"<F1>", 0x3B00},     {"<F10>", 0x4400},
      {"<S-F1>", 0x5400},   {"<S-F10>", 0x5D00},  {"<C-F1>", 0x5E00},   {"<C-F10>", 0x6700},
      {"<M-F1>", 0x6800},   {"<M-F10>", 0x7100},  {"<Home>", 0x4700},   {"<Up>", 0x4800},
      {"<PgUp>", 0x4900},   {"<Left>", 0x4B00},   {"<Right>", 0x4D00},  {"<End>", 0x4F00},
      {"<Down>", 0x5000},   {"<PgDn>", 0x5100},   {"<Ins>", 0x5200},    {"<Del>", 0x5300},
      {"<S-Up>", 0x4800},   {"<S-Del>", 0x5300},  {"<C-Left>", 0x7300},  {"<C-Right>", 0x7400},
      {"<C-End>", 0x7500},  {"<C-PgDn>", 0x7600}, {"<C-Home>", 0x7700}, {"<C-PgUp>", 0x8400},
      {"<Alt>", 0x4600},    {"<C-Up>", 0x7800},   {"<C-Down>", 0x7900}, {"<0x1234>", 0x1234},
      {"<0x0000>", 0x0000}, {"\x82", 0x0082},     {"\xff", 0x00FF},     {"<enter>", 0x1C0D},
      {"<Resize>", KEY_RESIZE}, {"<Paste:x>", KEY_PASTE},
  };
  for (const Case& c : cases) {
    std::vector<KeyCode> keys = parse_keys(c.script);
    // Checked with ASSERT, because keys[0] below must exist.
    ASSERT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(keys[0], c.key) << c.script << std::hex << " gave " << keys[0];
  }
}

TEST(ParseKeys, ScriptsMixCharactersAndNames) {
  EXPECT_EQ(parse_keys("ab<Enter>c<lt>"), (std::vector<KeyCode>{0x1E61, 0x3062, 0x1C0D, 0x2E63, 0x333C}));
  EXPECT_EQ(parse_keys(""), std::vector<KeyCode>{});
  EXPECT_EQ(parse_keys("<HangUp>"), std::vector<KeyCode>{});  // a host event, no key word
}

// <C-Up> and <M-1> share the key word 0x7800, as <C-Down> and <M-2> share 0x7900. Only the kind
// tells them apart, so this test needs parse_script; parse_keys returns bare key words.
TEST(ParseKeys, OnlyAltAloneAndCtrlUpDownAreHookOnly) {
  std::vector<ScriptKey> keys = parse_script("<Alt><C-Up><C-Down><M-1><M-2><M-F1>");
  ASSERT_EQ(keys.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i].kind, ScriptKey::HOOK_ONLY) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(keys[i].kind, ScriptKey::PLAIN) << i;
}

// <lt> and <gt> are decoded inside the paste text, and their own brackets do not end it. The line
// feed is kept as written; the host turns it into CR LF when the paste is fetched.
TEST(ParseKeys, PasteTextRunsToTheFirstClosingBracket) {
  std::vector<ScriptKey> keys = parse_script("<Paste:a<lt>b<gt>\nc>d");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].kind, ScriptKey::PASTE);
  EXPECT_EQ(keys[0].text, "a<b>\nc");
  EXPECT_EQ(keys[1].key, 0x2064);
}

TEST(ParseKeys, UnknownNamesFailTheTest) {
  for (const char* script : {"<Nope>", "<M-Left>", "<C-Ins>", "<F11>", "a<b", "<Paste:x"}) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The reporter catches the failure that parse_keys raises, so it lands in the list and does
      // not fail this test.
      parse_keys(script);
    }
    // Exactly one failure per script, whether the name is unknown, the combination has no key word
    // or the bracket is left open.
    EXPECT_EQ(failures.size(), 1) << script;
  }
}

// The host on its own, driven from the test thread without a run.
class VirtualHost : public ::testing::Test {
 protected:
  // Replaces only the keys and then starts the host afresh. Whatever else a test wants in config
  // must be set before this call.
  void begin(const std::string& script) {
    config.keys = parse_script(script);
    virtual_host_begin(config);
  }
  // The host is shared by the process, so each test leaves the default one behind.
  void TearDown() override { virtual_host_begin(VirtualConfig{}); }
  VirtualConfig config;
};

TEST_F(VirtualHost, HookOnlyKeysAreDroppedUntilTheHookIsInstalled) {
  begin("<Alt><C-Up><C-Down><M-1><M-2>a");
  ASSERT_TRUE(bios_key_waiting());
  // Alt, Ctrl-Up and Ctrl-Down were dropped, so this 0x7800 comes from <M-1>, although <C-Up> has
  // the same key word.
  EXPECT_EQ(bios_read_key(), 0x7800);
  EXPECT_EQ(bios_read_key(), 0x7900);
  EXPECT_EQ(bios_read_key(), 0x1E61);
  EXPECT_FALSE(bios_key_waiting());

  begin("<Alt><C-Up><C-Down><M-1>");
  ASSERT_TRUE(bios_keyboard_hook_available());
  // Installed after the script was loaded and before the first read. The hook-only keys still
  // arrive, so dropping them is decided when keys are read, not at the start.
  bios_install_keyboard_hook(true);
  // The first 0x7800 is <C-Up> and the last is <M-1>.
  for (KeyCode expected : {0x4600, 0x7800, 0x7900, 0x7800}) EXPECT_EQ(bios_read_key(), expected);
}

TEST_F(VirtualHost, AnInstalledHookReportsNothingWhereTheHostCannot) {
  // Installing the hook on such a host changes nothing: <Alt> is still dropped and "b" is the
  // first key read.
  config.keyboard_hook = false;
  begin("<Alt>b");
  EXPECT_FALSE(bios_keyboard_hook_available());
  bios_install_keyboard_hook(true);
  EXPECT_EQ(bios_read_key(), 0x3062);
}

// Without any_size the screen needs at least 24 rows and 80 columns, so 23x80 and 25x79 are
// unsupported. any_size lifts both limits, and colour then only chooses between the two supported
// modes.
TEST_F(VirtualHost, VideoModeFollowsTheDisplayAndItsSize) {
  struct Case {
    int rows, columns;
    bool colour, any_size;
    uint8_t mode;
  } cases[] = {
      {25, 80, true, false, VIDEO_MODE_COLOUR},  {24, 80, true, false, VIDEO_MODE_COLOUR},
      {25, 80, false, false, VIDEO_MODE_MONO},   {23, 80, true, false, VIDEO_MODE_UNSUPPORTED},
      {25, 79, true, false, VIDEO_MODE_UNSUPPORTED}, {5, 20, true, true, VIDEO_MODE_COLOUR},
      {1, 1, false, true, VIDEO_MODE_MONO},      {60, 200, true, false, VIDEO_MODE_COLOUR},
  };
  for (const Case& c : cases) {
    config.rows = c.rows;
    config.columns = c.columns;
    config.colour = c.colour;
    config.any_size = c.any_size;
    begin("");
    EXPECT_EQ(bios_video_mode(), c.mode) << c.rows << "x" << c.columns;
    EXPECT_EQ(bios_screen_rows(), c.rows);
    EXPECT_EQ(bios_screen_columns(), c.columns);
  }
}

// Sizes are clamped at both ends instead of being refused: 400 rows become 255 and 0 columns
// become 1.
TEST_F(VirtualHost, ScreenSizesAreHeldToWhatEightBitsCount) {
  config.rows = 400;
  config.columns = 0;
  begin("");
  EXPECT_EQ(bios_screen_rows(), 255);
  EXPECT_EQ(bios_screen_columns(), 1);
}

TEST_F(VirtualHost, ResizeKeepsTheTopLeftCellsAndDeliversTheResizeKey) {
  // Each <Resize> takes the next size from this list as its key is read. The third finds the list
  // used up.
  config.resize_to = {{30, 100}, {10, 40}};
  config.any_size = true;
  begin("<Resize><Resize><Resize>");
  uint8_t* video = bios_video_memory();
  // A cell takes two bytes, the character and then its attribute, at (row * columns + column) * 2.
  // The cell at row 1, column 2 moves from byte 164 to 204 at 100 columns and to 84 at 40, so a
  // resize must move cells and not just change the size.
  video[(1 * 80 + 2) * 2] = 'X';
  video[(24 * 80 + 79) * 2] = 'Y';
  EXPECT_EQ(bios_read_key(), KEY_RESIZE);
  EXPECT_EQ(bios_screen_rows(), 30);
  EXPECT_EQ(bios_screen_columns(), 100);
  // The pointer fetched before the resize is still used; only the row width in the index changes.
  EXPECT_EQ(video[(1 * 100 + 2) * 2], 'X');
  EXPECT_EQ(video[(24 * 100 + 79) * 2], 'Y');
  // Cells that the larger screen adds are filled with blanks.
  EXPECT_EQ(video[(29 * 100 + 99) * 2], ' ');
  EXPECT_EQ(bios_read_key(), KEY_RESIZE);
  EXPECT_EQ(bios_screen_rows(), 10);
  EXPECT_EQ(bios_screen_columns(), 40);
  EXPECT_EQ(video[(1 * 40 + 2) * 2], 'X');
  EXPECT_EQ(bios_read_key(), KEY_RESIZE) << "a resize past the list keeps the size";
  EXPECT_EQ(bios_screen_rows(), 10);
}

TEST_F(VirtualHost, PasteBecomesCp437WithCrLfLineEnds) {
  struct Case {
    std::string text, pasted;
  } cases[] = {
      {"plain", "plain"},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\r\r\n", "\r\n\r\n\r\n"},
      {"\xc3\xa9\xe2\x82\xac\xff", "\x82??"},  // UTF-8 to CP437, '?' where it has none
      {"", ""},
  };
  for (const Case& c : cases) {
    // The key is built directly, so that the raw bytes reach the host without passing through the
    // script parser.
    config.keys = {ScriptKey{ScriptKey::PASTE, KEY_PASTE, c.text}};
    virtual_host_begin(config);
    EXPECT_EQ(bios_read_key(), KEY_PASTE);
    // Fetched after KEY_PASTE has been read, as the key word itself carries no text. The length
    // counts converted bytes: "\n\r\r\n" is three line ends, LF, CR and CR LF, and so becomes 6.
    PastedText pasted = bios_paste_text();
    const uint8_t* text = pasted.text;
    uint32_t length = pasted.length;
    ASSERT_NE(text, nullptr) << "callers may copy from it even when it is empty";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), c.pasted);
  }
}

TEST_F(VirtualHost, RowsRequestsChangeTheScreenUnlessRefused) {
  begin("");
  EXPECT_TRUE(bios_request_rows(50));
  EXPECT_EQ(bios_screen_rows(), 50);
  EXPECT_EQ(bios_screen_columns(), 80);
  // A refused request returns false and leaves the 50 rows set just before.
  virtual_host_refuse_rows(true);
  EXPECT_FALSE(bios_request_rows(25));
  EXPECT_EQ(bios_screen_rows(), 50);
}

// Virtual time passes only when the editor waits for it.
TEST_F(VirtualHost, TheTickMovesOnlyWhenWaitedFor) {
  begin("");
  uint16_t first = bios_tick_count();
  EXPECT_EQ(bios_tick_count(), first);
  // The tick has 16 bits but first + 1 is computed as an int, so without the cast a count of 65535
  // would be compared with 65536 instead of 0.
  EXPECT_EQ(bios_wait_tick(), static_cast<uint16_t>(first + 1));
  EXPECT_EQ(bios_tick_count(), static_cast<uint16_t>(first + 1));
  // Reading the tick twice did not count as waiting.
  EXPECT_EQ(virtual_host_outcome().ticks_waited, 1);
}

TEST_F(VirtualHost, WithoutTypeAheadNoKeyIsEverWaiting) {
  // The script still supplies keys to bios_read_key; only the question whether one is waiting is
  // answered with no. After "a" has been read, "b" is the one key left.
  config.type_ahead = false;
  begin("ab");
  EXPECT_FALSE(bios_key_waiting());
  EXPECT_EQ(bios_read_key(), 0x1E61);
  EXPECT_EQ(virtual_host_keys_left(), 1);
}

// Names must match in full: "KOV" finds neither KOVRA nor KOVRA2. A variable that is set but empty
// gives "", and one that is not set gives null.
TEST_F(VirtualHost, EnvironmentIsPrivateAndChangeableInPlace) {
  config.env = {{"KOVRA", "/B /L5"}, {"KOVRA2", "x"}, {"EMPTY", ""}};
  begin("");
  char* value = dos_environment_value("KOVRA");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/B /L5");
  EXPECT_STREQ(dos_environment_value("KOVRA2"), "x");
  EXPECT_STREQ(dos_environment_value("EMPTY"), "");
  EXPECT_EQ(dos_environment_value("KOV"), nullptr);
  EXPECT_EQ(dos_environment_value("PATH"), nullptr) << "the real environment leaked in";
  // The pointer leads into the host's own copy, so the change shows in the outcome. Blanking "/B"
  // in "/B /L5" leaves three blanks in front of "/L5", the third being the one already there.
  value[0] = ' ';
  value[1] = ' ';
  VirtualOutcome outcome = virtual_host_outcome();
  ASSERT_EQ(outcome.env.size(), 3u);
  EXPECT_EQ(outcome.env[0], (std::pair<std::string, std::string>{"KOVRA", "   /L5"}));
}

TEST_F(VirtualHost, ArgumentsAreTheCommandLineAfterTheProgramName) {
  config.args = {"notes.txt", "/B"};
  begin("");
  // Index 0 is the first argument and not the program name; an index past the last gives null.
  ASSERT_EQ(dos_argument_count(), 2);
  EXPECT_STREQ(dos_argument(0), "notes.txt");
  EXPECT_STREQ(dos_argument(1), "/B");
  EXPECT_EQ(dos_argument(2), nullptr);
}

TEST_F(VirtualHost, PrintedTextAppearsAtTheCursorLikeATeletype) {
  begin("");
  // Starting one row above the bottom lets the first line break move down without scrolling, while
  // the later one has to scroll.
  bios_set_cursor(make_pos(23, 0));
  dos_print_string(" Error.\r\nKovra 1");
  VirtualOutcome outcome = virtual_host_outcome();
  EXPECT_EQ(outcome.printed, " Error.\r\nKovra 1");
  std::vector<uint8_t> cells = virtual_host_cells();
  // Reads the first 8 characters of a row, stepping over the attribute bytes. It captures cells by
  // reference, so it sees the new contents once cells is fetched again after the scroll.
  auto row = [&](int r) {
    std::string text;
    for (int c = 0; c < 8; ++c) text += static_cast<char>(cells[(r * 80 + c) * 2]);
    return text;
  };
  EXPECT_EQ(row(23), " Error. ");
  EXPECT_EQ(row(24), "Kovra 1 ");
  // "Kovra 1" has 7 characters, so the cursor stands just behind it, in column 7.
  EXPECT_EQ(outcome.cursor, make_pos(24, 7));
  dos_print_string("\r\n");  // past the bottom row the screen scrolls
  cells = virtual_host_cells();
  EXPECT_EQ(row(23), "Kovra 1 ");
  EXPECT_EQ(virtual_host_outcome().cursor, make_pos(24, 0));
  // Text for standard output and for the error stream is collected apart, so a test can tell which
  // stream was used.
  dos_print_stdout("out");
  dos_print_stderr("err");
  outcome = virtual_host_outcome();
  EXPECT_EQ(outcome.out, "out");
  EXPECT_EQ(outcome.err, "err");
}

TEST_F(VirtualHost, BeepsAreCounted) {
  begin("");
  bios_sound_tone();
  bios_sound_tone();
  EXPECT_EQ(virtual_host_outcome().beeps, 2);
}

TEST(RunResultView, GridMarksTheRightEdgeAndTheCursor) {
  RunResult result;
  result.rows = 2;
  result.columns = 4;
  // Characters and attributes alternate, so 2 rows of 4 columns need 16 bytes. The 0x70 belongs to
  // the 'c' at the start of row 1.
  result.cells = {'a', 7, 'b', 7, ' ', 7, ' ', 7, 'c', 0x70, 'd', 7, 'e', 7, 'f', 7};
  result.cursor_row = 0;
  result.cursor_col = 2;
  EXPECT_EQ(result.row_text(0), "ab  ");
  // The bar keeps trailing blanks visible. The caret line comes directly under the cursor's row,
  // with two blanks in front for column 2.
  EXPECT_EQ(result.grid(), "ab  |\n  ^\ncdef|\n");
  EXPECT_EQ(result.attr(1, 0), 0x70);
  EXPECT_EQ(result.ch(1, 3), 'f');
  // A position outside the grid gives 0, which no cell in this result holds, instead of reading
  // past the cells.
  EXPECT_EQ(result.ch(2, 0), 0);
  EXPECT_EQ(result.ch(0, 4), 0);
}

}  // namespace
