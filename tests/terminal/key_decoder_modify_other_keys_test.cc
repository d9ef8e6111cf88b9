// xterm's modifyOtherKeys (CSI 27 ; mods ; code ~, and CSI code ; mods u
// with formatOtherKeys) and tmux's extended keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Runs a table of modified keys through the decoder in the tilde form and the u form, several of
// them in both, and expects the same PC word from each. The modifier parameter is one plus Shift
// 1, Alt 2 and Ctrl 4. So 27;6;65 is Ctrl-Shift with code 65 and gives 1E01, just as Ctrl-a does.
TEST(KeyDecoderModifyOtherKeys, BothForms) {
  const KeyCase cases[] = {
      {"Ctrl-Tab", "^[[27;5;9~", ""},
      {"Ctrl-Enter", "^[[27;5;13~", "1C0A"},
      {"Alt-a", "^[[27;3;97~", "1E00"},
      {"Ctrl-a", "^[[27;5;97~", "1E01"},
      {"Ctrl-Shift-a", "^[[27;6;65~", "1E01"},
      {"Ctrl-1", "^[[27;5;49~", ""},
      {"Alt-1", "^[[27;3;49~", "7800"},
      {"Shift-1 as typed", "^[[27;2;33~", "0221"},
      {"Ctrl-[", "^[[27;5;91~", "1A1B"},
      {"Ctrl-Tab, u form", "^[[9;5u", ""},
      {"Ctrl-Enter, u form", "^[[13;5u", "1C0A"},
      {"Alt-a, u form", "^[[97;3u", "1E00"},
      {"Ctrl-Shift-a, u form", "^[[65;6u", "1E01"},
      {"Ctrl-Backspace, u form", "^[[127;5u", "0E7F"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}
