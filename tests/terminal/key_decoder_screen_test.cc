// GNU screen (TERM=screen): the keys its termcap knows are translated to
// its own forms; modified keys pass through as the outer terminal sent.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

TEST(KeyDecoderScreen, ScreenKeys) {
  const KeyCase cases[] = {
      {"F1", "^[OP", "3B00"},
      {"F4", "^[OS", "3E00"},
      {"F5", "^[[15~", "3F00"},
      {"F10", "^[[21~", "4400"},
      {"Home", "^[[1~", "4700"},
      {"End", "^[[4~", "4F00"},
      {"Up, application mode", "^[OA", "4800"},
      {"Right, application mode", "^[OC", "4D00"},
      {"Shift-F1 passed through", "^[[1;2P", "5400"},
      {"Ctrl-Left passed through", "^[[1;5D", "7300"},
      {"Ctrl-PgUp passed through", "^[[5;5~", "8400"},
      {"keypad digits even in numeric mode", "^[Oq^[Oy", "4F31 4939"},
      {"Alt-x", "^[x", "2D00"},
      {"Backspace", "\x7f", "0E08"},
      {"Shift-Tab", "^[[Z", "0F00"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}
