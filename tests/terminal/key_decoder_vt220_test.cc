// VT220 and terminals that describe themselves as one: the editing keypad
// as CSI n ~ and PF1..PF4 as SS3; Backspace sends 08h (terminfo kbs=^H).
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

TEST(KeyDecoderVt220, EditingKeypadAndFunctionKeys) {
  DecoderConfig config;
  config.backspace_sends_ctrl_h = true;
  const KeyCase cases[] = {
      {"Find is Home", "^[[1~", "4700"},
      {"Insert Here", "^[[2~", "5200"},
      {"Remove is Delete", "^[[3~", "5300"},
      {"Select is End", "^[[4~", "4F00"},
      {"Prev Screen", "^[[5~", "4900"},
      {"Next Screen", "^[[6~", "5100"},
      {"PF1 is F1", "^[OP", "3B00"},
      {"PF4 is F4", "^[OS", "3E00"},
      {"F6", "^[[17~", "4000"},
      {"F10", "^[[21~", "4400"},
      {"F11", "^[[23~", ""},
      {"F14", "^[[26~", "5700"},
      {"Up", "^[[A", "4800"},
      {"Down, application mode", "^[OB", "5000"},
      {"Backspace sends 08h", "\x08", "0E08"},
      {"7Fh is then Ctrl-Backspace", "\x7f", "0E7F"},
      {"keypad 5, application mode", "^[Ou", "4C35"},
      {"keypad comma, application mode", "^[Ol", "332C"},
      {"keypad period, application mode", "^[On", "532E"},
  };
  check_table(config, cases, std::size(cases));
}
