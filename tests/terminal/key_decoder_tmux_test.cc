// tmux 3.3 with its default settings (TERM tmux-256color or screen):
// what tmux sends to the pane, whatever the outer terminal sent it.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Checks the byte forms tmux gives a pane against the PC words expected with a default decoder
// configuration. Modified keys use the xterm parameter, while plain Home and End arrive as 1~ and
// 4~. Rows with an empty expectation must be swallowed, not typed.
TEST(KeyDecoderTmux, DefaultSettings) {
  // Two rows pin down what the decoder leaves alone. Keypad Enter arrives as a bare LF and so gets
  // the Ctrl-J word 240A, not 1C0D. The size report 8;80;24 comes out as size=80,24 because the
  // numbers keep the order in which they were sent.
  const KeyCase cases[] = {
      {"F1", "^[OP", "3B00"},
      {"F10", "^[[21~", "4400"},
      {"Home", "^[[1~", "4700"},
      {"End", "^[[4~", "4F00"},
      {"Home is unchanged in cursor-key mode", "^[[1~", "4700"},
      {"Shift-F1", "^[[1;2P", "5400"},
      {"Shift-F6", "^[[17;2~", "5900"},
      {"Ctrl-F2", "^[[1;5Q", "5F00"},
      {"Alt-F4", "^[[1;3S", "6B00"},
      {"Alt-F9", "^[[20;3~", "7000"},
      {"Ctrl-Alt-F3", "^[[1;7R", "6A00"},
      {"Ctrl-Left", "^[[1;5D", "7300"},
      {"Ctrl-Right", "^[[1;5C", "7400"},
      {"Ctrl-Home", "^[[1;5H", "7700"},
      {"Ctrl-End", "^[[1;5F", "7500"},
      {"Ctrl-PgUp", "^[[5;5~", "8400"},
      {"Ctrl-PgDn", "^[[6;5~", "7600"},
      {"Shift-PgUp", "^[[5;2~", "4900"},
      {"Shift-Home", "^[[1;2H", "4700"},
      {"keypad Enter sends LF", "\n", "240A"},
      {"Alt-a", "^[a", "1E00"},
      {"Alt-2", "^[2", "7900"},
      {"Alt-Backspace", "^[\x7f", ""},
      {"Alt-Enter", "^[\r", ""},
      {"Ctrl-Backspace with extended keys", "^[[127;5u", "0E7F"},
      {"Ctrl-Tab with extended keys", "^[[9;5u", ""},
      {"tmux's own DA1 answer", "^[[?1;2c", "da1"},
      {"tmux's swapped size report is passed on as sent", "^[[8;80;24t", "size=80,24"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}
