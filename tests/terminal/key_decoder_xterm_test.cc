// xterm and the terminals that follow it (VTE, alacritty, kitty without
// its protocol, foot, wezterm, konsole): modifier parameters on CSI/SS3.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Compares xterm's byte sequences with the words a PC keyboard would give, scan code in the high
// byte and character in the low one. A fixed table covers the named keys and the special cases,
// and a short one covers ESC in front of another sequence. The later tests compute bytes and
// expected words from keyboard rows and scan code bases, so they check the decoder independently
// of its tables.
TEST(KeyDecoderXterm, KeysGiveTheirPcKeyWords) {
  // Some rows differ only in context. A final R with first parameter 1 is F3 with a modifier (1;3R
  // is 6A00), but 12;40R is a cursor report and gives nothing. ESC O is an SS3 introducer when
  // more follows, yet at the end of the input it is Alt-O, 1800. With several modifiers Alt wins
  // over Ctrl and Ctrl over Shift, so 1;7R is also 6A00.
  const KeyCase cases[] = {
      {"a", "a", "1E61"},
      {"A", "A", "1E41"},
      {"1", "1", "0231"},
      {"!", "!", "0221"},
      {"space", " ", "3920"},
      {"~", "~", "297E"},
      {"Enter", "\r", "1C0D"},
      {"Tab", "\t", "0F09"},
      {"Backspace", "\x7f", "0E08"},
      {"Ctrl-H is not Backspace", "\x08", "2308"},
      {"Ctrl-A", "\x01", "1E01"},
      {"Ctrl-C", "\x03", "2E03"},
      {"Ctrl-J", "\n", "240A"},
      {"Ctrl-Q", "\x11", "1011"},
      {"Ctrl-S", "\x13", "1F13"},
      {"Ctrl-Z", "\x1a", "2C1A"},
      {"Ctrl-backslash", "\x1c", "2B1C"},
      {"Ctrl-]", "\x1d", "1B1D"},
      {"Esc alone", "^[", "011B"},
      {"F1", "^[OP", "3B00"},
      {"F2", "^[OQ", "3C00"},
      {"F3", "^[OR", "3D00"},
      {"F4", "^[OS", "3E00"},
      {"F5", "^[[15~", "3F00"},
      {"F6", "^[[17~", "4000"},
      {"F7", "^[[18~", "4100"},
      {"F8", "^[[19~", "4200"},
      {"F9", "^[[20~", "4300"},
      {"F10", "^[[21~", "4400"},
      {"F11 is not reported", "^[[23~", ""},
      {"F12 is not reported", "^[[24~", ""},
      {"Shift-F1", "^[[1;2P", "5400"},
      {"Shift-F4", "^[[1;2S", "5700"},
      {"Shift-F5", "^[[15;2~", "5800"},
      {"Shift-F10", "^[[21;2~", "5D00"},
      {"Ctrl-F1", "^[[1;5P", "5E00"},
      {"Ctrl-F10", "^[[21;5~", "6700"},
      {"Alt-F1", "^[[1;3P", "6800"},
      {"Alt-F3", "^[[1;3R", "6A00"},
      {"Alt-F10", "^[[21;3~", "7100"},
      {"Alt over Shift", "^[[1;4Q", "6900"},
      {"Alt over Ctrl", "^[[1;7R", "6A00"},
      {"Ctrl over Shift", "^[[17;6~", "6300"},
      {"Meta-F1 has no PC key", "^[[1;9P", ""},
      {"Up", "^[[A", "4800"},
      {"Down", "^[[B", "5000"},
      {"Right", "^[[C", "4D00"},
      {"Left", "^[[D", "4B00"},
      {"Up, cursor-key mode", "^[OA", "4800"},
      {"Left, cursor-key mode", "^[OD", "4B00"},
      {"Home", "^[[H", "4700"},
      {"End", "^[[F", "4F00"},
      {"Home, cursor-key mode", "^[OH", "4700"},
      {"End, cursor-key mode", "^[OF", "4F00"},
      {"Insert", "^[[2~", "5200"},
      {"Delete", "^[[3~", "5300"},
      {"PgUp", "^[[5~", "4900"},
      {"PgDn", "^[[6~", "5100"},
      {"Ctrl-Left", "^[[1;5D", "7300"},
      {"Ctrl-Right", "^[[1;5C", "7400"},
      {"Ctrl-End", "^[[1;5F", "7500"},
      {"Ctrl-PgDn", "^[[6;5~", "7600"},
      {"Ctrl-Home", "^[[1;5H", "7700"},
      {"Ctrl-PgUp", "^[[5;5~", "8400"},
      {"Ctrl-Shift-Right", "^[[1;6C", "7400"},
      {"Ctrl-Up needs the hook", "^[[1;5A", ""},
      {"Ctrl-Down needs the hook", "^[[1;5B", ""},
      {"Ctrl-Insert is not reported", "^[[2;5~", ""},
      {"Shift-Up is Up", "^[[1;2A", "4800"},
      {"Shift-Home is Home", "^[[1;2H", "4700"},
      {"Shift-Delete is Delete", "^[[3;2~", "5300"},
      {"Shift-PgUp is PgUp", "^[[5;2~", "4900"},
      {"Alt-Up is not reported", "^[[1;3A", ""},
      {"Alt-Delete is not reported", "^[[3;3~", ""},
      {"Shift-Tab", "^[[Z", "0F00"},
      {"keypad Begin", "^[[E", ""},
      {"Alt-a", "^[a", "1E00"},
      {"Alt-A", "^[A", "1E00"},
      {"Alt-x", "^[x", "2D00"},
      {"Alt-1", "^[1", "7800"},
      {"Alt-2", "^[2", "7900"},
      {"Alt-9", "^[9", "8000"},
      {"Alt-0", "^[0", "8100"},
      {"Alt-minus", "^[-", "8200"},
      {"Alt-equals", "^[=", "8300"},
      {"Alt-O at the end", "^[O", "1800"},
      {"Alt-P at the end", "^[P", "1900"},
      {"Alt-semicolon is not reported", "^[;", ""},
      {"Alt-Backspace is not reported", "^[\x7f", ""},
      {"Alt-Enter is not reported", "^[\r", ""},
      {"F3 as kitty sends it", "^[[13~", "3D00"},
      {"Shift-F1, SS3 with a modifier", "^[O2P", "5400"},
      {"Ctrl-F1, SS3 with a modifier", "^[O5P", "5E00"},
      {"keypad 0, application mode", "^[Op", "5230"},
      {"keypad 7, application mode", "^[Ow", "4737"},
      {"keypad Enter, application mode", "^[OM", "1C0D"},
      {"keypad plus, application mode", "^[Ok", "4E2B"},
      {"keypad minus, application mode", "^[Om", "4A2D"},
      {"keypad star, application mode", "^[Oj", "372A"},
      {"8-bit Alt-a is the character it makes", "\xc3\xa1", "00A0"},
      {"a cursor position report is no key", "^[[12;40R", ""},
      {"keys in a row", "ab^[[A^[OPc", "1E61 3062 4800 3B00 2E63"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}

// A leading ESC can mean Alt or a separate Esc key. In these rows the part after it is a paste
// mark, a reply, another ESC or a complete Alt-a, so the first ESC comes out as 011B and the rest
// decodes by itself. A function key or arrow behind ESC is taken as Alt instead, as the rxvt table
// shows.
TEST(KeyDecoderXterm, EscFollowedByASequenceIsTwoKeysOnlyWhenTheSequenceIsComplete) {
  // Esc typed just before an arrow arrives with it in one read.
  const KeyCase cases[] = {
      {"Esc then a paste", "^[^[[200~", "011B paste"},
      {"Esc then a reply", "^[^[[?1u", "011B flags=1"},
      {"Esc twice", "^[^[", "011B 011B"},
      {"Esc then Alt-a", "^[^[a", "011B 1E00"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}

// The string is built by count because a literal holding just a NUL would convert to an empty
// std::string. The expected word has the scan code of the 2 key, 03, with character 00.
TEST(KeyDecoderXterm, CtrlSpaceSendsNulAndGivesCtrl2) {
  check_key_case(DecoderConfig{}, "Ctrl-Space", std::string(1, '\0'), "0300");
}

// Every letter, digit and function key with every modifier, built from
// the keyboard's own rows rather than from the decoder's tables.
TEST(KeyDecoderXterm, WholeKeyboardRows) {
  // One run of neighbouring letter keys, left to right, and the scan code of its first key.
  struct Row {
    const char* keys;
    int first_scan;
  };
  // Scan codes rise by one along each row, so a letter's position gives its code: d is third in
  // its row, 1Eh + 2 = 20h. Reordering the letters would break every expectation derived from
  // them.
  const Row rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
  char expected[16];
  for (const Row& row : rows) {
    for (int i = 0; row.keys[i]; ++i) {
      char c = row.keys[i];
      int scan = row.first_scan + i;
      std::string name(1, c);
      snprintf(expected, sizeof expected, "%02X%02X", scan, c);
      check_key_case(DecoderConfig{}, name.c_str(), name, expected);
      // Shift changes only the character byte: q is 1071 and Q is 1051.
      snprintf(expected, sizeof expected, "%02X%02X", scan, c - 'a' + 'A');
      check_key_case(DecoderConfig{}, name.c_str(), std::string(1, c - 'a' + 'A'), expected);
      // Alt keeps the letter's scan code and clears the character byte, so Alt-q is 1000.
      snprintf(expected, sizeof expected, "%02X00", scan);
      check_key_case(DecoderConfig{}, ("Alt-" + name).c_str(), "\x1b" + name, expected);
      // For i and m the formula below would ask for 1709 and 320D, while the bytes 09h and 0Dh
      // decode to 0F09 and 1C0D.
      if (c != 'h' && c != 'i' && c != 'm') {  // Backspace, Tab and Enter send these
        // Ctrl gives the letter's place in the alphabet: c is the third, so Ctrl-c is 2E03.
        snprintf(expected, sizeof expected, "%02X%02X", scan, c - 'a' + 1);
        check_key_case(DecoderConfig{}, ("Ctrl-" + name).c_str(), std::string(1, c - 'a' + 1),
                       expected);
      }
    }
  }
  // Zero comes last, as on the keyboard, because the index is added to the scan code. It must stay
  // in step with the shifted characters below, which follow the US layout.
  const char digits[] = "1234567890";
  const char shifted[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    std::string digit(1, digits[i]);
    snprintf(expected, sizeof expected, "%02X%02X", 0x02 + i, digits[i]);
    check_key_case(DecoderConfig{}, digit.c_str(), digit, expected);
    snprintf(expected, sizeof expected, "%02X%02X", 0x02 + i, shifted[i]);
    check_key_case(DecoderConfig{}, digit.c_str(), std::string(1, shifted[i]), expected);
    // Alt with a digit uses a range of its own instead of the key's scan code: Alt-1 is 7800, and
    // Alt-0 at index 9 is 78h + 9 = 81h, so 8100.
    snprintf(expected, sizeof expected, "%02X00", 0x78 + i);
    check_key_case(DecoderConfig{}, ("Alt-" + digit).c_str(), "\x1b" + digit, expected);
  }
}

// Builds F1 to F10 with each listed modifier parameter and expects the base for that modifier plus
// the key's index. This works because the ten scan codes in each group are consecutive.
TEST(KeyDecoderXterm, FunctionKeysWithEveryModifier) {
  // xterm's plain forms, then the scan code base for each modifier
  // parameter: none, Shift (2), Alt (3), Ctrl (5).
  const char* plain[10] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21"};
  // Parameters 4, 6 and 7 combine modifiers and reuse a base: Alt-Shift and Ctrl-Alt take the Alt
  // base, Ctrl-Shift the Ctrl base.
  const struct {
    int parameter;
    int base;
  } mods[] = {{1, 0x3B}, {2, 0x54}, {3, 0x68}, {5, 0x5E}, {4, 0x68}, {6, 0x5E}, {7, 0x68}};
  char bytes[24], expected[8];
  for (int f = 0; f < 10; ++f) {
    for (const auto& m : mods) {
      // F1 to F4 are named by a final letter, the others by a number before the tilde, which gives
      // four shapes. A modified F1 to F4 moves from SS3 to CSI and needs the filler 1 ahead of its
      // modifier: Ctrl-F3 is ESC [1;5R.
      if (f < 4 && m.parameter == 1) snprintf(bytes, sizeof bytes, "\x1bO%s", plain[f]);
      else if (f < 4) snprintf(bytes, sizeof bytes, "\x1b[1;%d%s", m.parameter, plain[f]);
      else if (m.parameter == 1) snprintf(bytes, sizeof bytes, "\x1b[%s~", plain[f]);
      else snprintf(bytes, sizeof bytes, "\x1b[%s;%d~", plain[f], m.parameter);
      // For Ctrl-Shift-F6 the index is 5 and the base 5Eh, so the bytes ESC [17;6~ must give 6300.
      snprintf(expected, sizeof expected, "%02X00", m.base + f);
      // The label skips the ESC byte, so a failure message shows only printable characters.
      check_key_case(DecoderConfig{}, bytes + 1, bytes, expected);
    }
  }
}
