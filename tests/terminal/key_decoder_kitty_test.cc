// The kitty keyboard protocol: CSI code ; mods : event ; text u and the
// functional keys with event types. A release gives nothing; with the
// keyboard hook, a press or repeat of Alt by itself gives KEY_ALT_ALONE
// and Ctrl-Up / Ctrl-Down give their made-up words.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Only the hook varies between the runs, so a differing result can come from nothing else.
static DecoderConfig kitty(bool hook) {
  DecoderConfig config;
  config.kitty_keyboard = true;
  config.keyboard_hook = hook;
  return config;
}

TEST(KeyDecoderKitty, KeysInEveryMode) {
  // A key word has the scan code in its high byte and the character in its low byte: 1E61 is key
  // 1E with 'a'. The modifier field is 1 plus the bits Shift 1, Alt 2, Ctrl 4, Super 8 and Caps
  // Lock 64, so 5 is Ctrl and 7 is Ctrl-Alt. After the colon, 2 is a repeat and 3 a release. Text,
  // where sent, wins over the key code: 113 with text 97 gives 'a'. A key without a PC word gives
  // nothing, but a character CP437 lacks gives a beep.
  const KeyCase cases[] = {
      {"a", "^[[97u", "1E61"},
      {"a with its text", "^[[97;;97u", "1E61"},
      {"Shift-a with its text", "^[[97;2;65u", "1E41"},
      {"Shift-a without text", "^[[97;2u", "1E41"},
      {"Shift-1 without text", "^[[49;2u", "0221"},
      {"Caps Lock a", "^[[97;65u", "1E41"},
      {"text from another layout wins", "^[[113;;97u", "1E61"},
      {"text outside ASCII from another layout", "^[[113;;233u", "0082"},
      {"Shift-a with its shifted key and text", "^[[97:65;2;65u", "1E41"},
      {"Ctrl-a", "^[[97;5u", "1E01"},
      {"Ctrl-Shift-a", "^[[97;6u", "1E01"},
      {"Ctrl-d", "^[[100;5u", "2004"},
      {"Alt-a", "^[[97;3u", "1E00"},
      {"Ctrl-Alt-a is Alt-a", "^[[97;7u", "1E00"},
      {"Super-x has no PC key", "^[[120;9u", ""},
      {"a released", "^[[97;1:3u", ""},
      {"a repeated", "^[[97;1:2u", "1E61"},
      {"Esc", "^[[27u", "011B"},
      {"Enter", "^[[13u", "1C0D"},
      {"Ctrl-Enter", "^[[13;5u", "1C0A"},
      {"Tab", "^[[9u", "0F09"},
      {"Shift-Tab", "^[[9;2u", "0F00"},
      {"Backspace", "^[[127u", "0E08"},
      {"Ctrl-Backspace", "^[[127;5u", "0E7F"},
      {"F1", "^[[P", "3B00"},
      {"F3", "^[[13~", "3D00"},
      {"old kitty's F3", "^[[R", "3D00"},
      {"Shift-F1", "^[[1;2P", "5400"},
      {"Alt-F1", "^[[1;3P", "6800"},
      {"F1 released", "^[[1;1:3P", ""},
      {"PgDn repeated", "^[[6;1:2~", "5100"},
      {"Delete released", "^[[3;1:3~", ""},
      {"Home", "^[[H", "4700"},
      {"Home as 7~", "^[[7~", "4700"},
      {"F13 has no PC key", "^[[57376u", ""},
      {"keypad 0", "^[[57399u", "5230"},
      {"keypad 9", "^[[57408u", "4939"},
      {"keypad Enter", "^[[57414u", "1C0D"},
      {"keypad Left", "^[[57417u", "4B00"},
      {"keypad Ctrl-Home", "^[[57423;5u", "7700"},
      {"keypad Begin", "^[[57427~", ""},
      {"Left Shift alone", "^[[57441u", ""},
      {"Left Ctrl alone", "^[[57442;5u", ""},
      {"AltGr alone", "^[[57453u", ""},
      {"Alt-1 is Ctrl-Up's word", "^[[49;3u", "7800"},
      {"Alt-2 is Ctrl-Down's word", "^[[50;3u", "7900"},
      {"e acute", "^[[233;;233u", "0082"},
      {"a character CP437 lacks", "^[[8364;;8364u", "beep"},
      {"Esc then a typed in kitty mode", "^[a", "011B 1E61"},
  };
  // The hook must change none of these results, so the same table runs with it off and on. A case
  // that depends on the hook belongs in the next test.
  check_table(kitty(false), cases, std::size(cases));
  check_table(kitty(true), cases, std::size(cases));
}

TEST(KeyDecoderKitty, TheHookDecidesLoneAltAndCtrlUpDown) {
  // One byte sequence with its expected result under each setting; an empty string means that no
  // event may come out.
  struct HookCase {
    const char* name;
    const char* bytes;
    const char* with_hook;
    const char* without_hook;
  };
  // The modifier field may or may not count the Alt being pressed, so both forms are listed and
  // must agree. In the whole presses, Alt's own word 4600 comes first and only with the hook,
  // while the combined key (6800 for Alt-F1) comes with either setting. Releases add nothing,
  // whichever key goes up first. Ctrl-Up yields 7800 only with the hook, although Alt-1 yields
  // that same word without it.
  const HookCase cases[] = {
      {"left Alt pressed", "^[[57443u", "4600", ""},
      {"left Alt pressed, current modifier bits", "^[[57443;3u", "4600", ""},
      {"right Alt pressed", "^[[57449u", "4600", ""},
      {"left Alt repeated", "^[[57443;3:2u", "4600", ""},
      {"left Alt released", "^[[57443;3:3u", "", ""},
      {"left Alt released, current bits", "^[[57443;1:3u", "", ""},
      {"Ctrl-Up", "^[[1;5A", "7800", ""},
      {"Ctrl-Down", "^[[1;5B", "7900", ""},
      {"Ctrl-Up repeated", "^[[1;5:2A", "7800", ""},
      {"Ctrl-Up released", "^[[1;5:3A", "", ""},
      {"keypad Ctrl-Down", "^[[57420;5u", "7900", ""},
      {"Up", "^[[A", "4800", "4800"},
      {"Alt-F1 as a whole press", "^[[57443u^[[1;3P^[[57443;3:3u^[[1;1:3P", "4600 6800", "6800"},
      {"Alt-x as a whole press", "^[[57443u^[[120;3u^[[120;3:3u^[[57443;3:3u", "4600 2D00", "2D00"},
      {"a tap of Alt", "^[[57443u^[[57443;3:3u", "4600", ""},
  };
  // KeyCase holds a single expectation, so check_key_case is called directly, once per setting; it
  // also repeats each case split after every byte.
  for (const HookCase& c : cases) {
    check_key_case(kitty(true), c.name, key_bytes(c.bytes), c.with_hook);
    check_key_case(kitty(false), c.name, key_bytes(c.bytes), c.without_hook);
  }
}
