// The Linux console: ESC [ [ A..E for F1..F5, CSI 1~ and 4~ for Home and
// End, Shift-F keys as F11 and up, Alt as an ESC prefix.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

TEST(KeyDecoderLinux, ConsoleKeys) {
  // The console's codes for shifted F keys skip numbers (26 is followed by 28, 29 by 31), while
  // the expected scan codes run on without gaps from 56 for Shift-F3. After ESC [ [ a letter such
  // as Z is dropped with its prefix, but a digit is kept as typed text: 1 gives 0231.
  const KeyCase cases[] = {
      {"F1", "^[[[A", "3B00"},
      {"F2", "^[[[B", "3C00"},
      {"F3", "^[[[C", "3D00"},
      {"F4", "^[[[D", "3E00"},
      {"F5", "^[[[E", "3F00"},
      {"F6", "^[[17~", "4000"},
      {"F10", "^[[21~", "4400"},
      {"Home", "^[[1~", "4700"},
      {"End", "^[[4~", "4F00"},
      {"Insert", "^[[2~", "5200"},
      {"Delete", "^[[3~", "5300"},
      {"PgUp", "^[[5~", "4900"},
      {"PgDn", "^[[6~", "5100"},
      {"Shift-F1 is F11: nothing", "^[[23~", ""},
      {"Shift-F3", "^[[25~", "5600"},
      {"Shift-F4", "^[[26~", "5700"},
      {"Shift-F5", "^[[28~", "5800"},
      {"Shift-F6", "^[[29~", "5900"},
      {"Shift-F7", "^[[31~", "5A00"},
      {"Shift-F10", "^[[34~", "5D00"},
      {"Shift-Tab", "^[\t", "0F00"},
      {"Alt-a", "^[a", "1E00"},
      {"Alt-1", "^[1", "7800"},
      {"Alt-Esc is two Escs", "^[^[", "011B 011B"},
      {"Ctrl-Backspace is Ctrl-H", "\x08", "2308"},
      {"Backspace", "\x7f", "0E08"},
      {"an unknown ESC [ [ form is dropped", "^[[[Z", ""},
      {"ESC [ [ then text", "^[[[1", "0231"},
  };
  // Runs on the default config, without the kitty flag or hook being set.
  check_table(DecoderConfig{}, cases, std::size(cases));
}
