// rxvt and urxvt: F1..F4 as CSI 11~..14~, the $ ^ @ finals for Shift,
// Ctrl and Ctrl-Shift, lower-case finals for shifted and Ctrl arrows,
// and Alt as ESC before a whole sequence.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Covers the rxvt forms in which the final byte, not a parameter, carries the modifier. The number
// picks the key and the final picks the column: 11~ is 3B00 but 11^ is 5E00. A leading ESC selects
// the Alt word where the PC has one, and otherwise the whole sequence yields nothing. The second
// test repeats some Ctrl arrows with the keyboard hook set.
TEST(KeyDecoderRxvt, UrxvtKeys) {
  // Numbers 23 and 24 serve two keys each and give no word, so the shifted row starts to answer at
  // 25~, which is 54h + 2 = 56h for Shift-F3.
  const KeyCase cases[] = {
      {"F1", "^[[11~", "3B00"},
      {"F4", "^[[14~", "3E00"},
      {"F5", "^[[15~", "3F00"},
      {"Shift-F1 collides with F11", "^[[23~", ""},
      {"Shift-F2 collides with F12", "^[[24~", ""},
      {"Shift-F3", "^[[25~", "5600"},
      {"Shift-F10", "^[[34~", "5D00"},
      {"Ctrl-F1", "^[[11^", "5E00"},
      {"Ctrl-F5", "^[[15^", "6200"},
      {"Ctrl-F10", "^[[21^", "6700"},
      {"Ctrl-Shift-F3 is Ctrl-F3", "^[[25^", "6000"},
      {"Alt-F1", "^[^[[11~", "6800"},
      {"Alt-F10", "^[^[[21~", "7100"},
      {"Alt-Shift-F2", "^[^[[24~", ""},
      {"Home", "^[[7~", "4700"},
      {"End", "^[[8~", "4F00"},
      {"Shift-Home", "^[[7$", "4700"},
      {"Shift-End", "^[[8$", "4F00"},
      {"Shift-Delete", "^[[3$", "5300"},
      {"Shift-F11", "^[[23$", ""},
      {"Ctrl-Home", "^[[7^", "7700"},
      {"Ctrl-End", "^[[8^", "7500"},
      {"Ctrl-PgUp", "^[[5^", "8400"},
      {"Ctrl-PgDn", "^[[6^", "7600"},
      {"Ctrl-Insert", "^[[2^", ""},
      {"Ctrl-Shift-Home", "^[[7@", "7700"},
      {"Shift-Up", "^[[a", "4800"},
      {"Shift-Down", "^[[b", "5000"},
      {"Shift-Right", "^[[c", "4D00"},
      {"Shift-Left", "^[[d", "4B00"},
      {"Ctrl-Left", "^[Od", "7300"},
      {"Ctrl-Right", "^[Oc", "7400"},
      {"Ctrl-Up without the hook", "^[Oa", ""},
      {"Ctrl-Down without the hook", "^[Ob", ""},
      {"Alt-Up", "^[^[[A", ""},
      {"Ctrl-Alt-Left", "^[^[Od", ""},
      {"Shift-Tab", "^[[Z", "0F00"},
      {"Shift-Home then a", "^[[7$a", "4700 1E61"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}

// The hook changes only the vertical arrows here: Ctrl-Left is 7300 with or without it. The words
// 7800 and 7900 are also those of Alt-1 and Alt-2.
TEST(KeyDecoderRxvt, CtrlArrowsWithTheHook) {
  DecoderConfig config;
  config.keyboard_hook = true;
  const KeyCase cases[] = {
      {"Ctrl-Up", "^[Oa", "7800"},
      {"Ctrl-Down", "^[Ob", "7900"},
      {"Ctrl-Left", "^[Od", "7300"},
  };
  check_table(config, cases, std::size(cases));
}
