// Text typed as UTF-8 becomes its CP437 byte (scan code 0); a character
// without one beeps; broken UTF-8 is dropped, never typed.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Checks the three outcomes for typed bytes above ASCII: a word with scan code 00 and the CP437
// byte, a beep, or nothing. Broken input must cost only its own bytes, so C3 followed by ( still
// gives 0A28. Overlong forms, surrogates and values past U+10FFFF count as broken, not as
// characters that beep.
TEST(KeyDecoderUtf8, CharactersToCp437) {
  // Some literals are split because a following a, b or A is a hex digit and would be read as part
  // of the \x escape.
  const KeyCase cases[] = {
      {"e acute", "\xc3\xa9", "0082"},
      {"a umlaut", "\xc3\xa4", "0084"},
      {"pound", "\xc2\xa3", "009C"},
      {"no-break space", "\xc2\xa0", "00FF"},
      {"pi", "\xcf\x80", "00E3"},
      {"light shade", "\xe2\x96\x91", "00B0"},
      {"smiling face", "\xe2\x98\xba", "0001"},
      {"house", "\xe2\x8c\x82", "007F"},
      {"euro beeps", "\xe2\x82\xac", "beep"},
      {"emoji beeps", "\xf0\x9f\x98\x80", "beep"},
      {"U+009B is a character, not CSI",
       "\xc2\x9b"
       "A",
       "beep 1E41"},
      {"a stray continuation byte",
       "\x80"
       "a",
       "1E61"},
      {"a lead byte before ASCII", "\xc3(", "0A28"},
      {"overlong slash", "\xc0\xaf", ""},
      {"overlong three-byte", "\xe0\x80\xaf", ""},
      {"surrogate", "\xed\xa0\x80", ""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", ""},
      {"F5 lead byte", "\xf5\x80", ""},
      {"cut short at the end", "\xe2\x82", ""},
      {"text in a row",
       "a\xc3\xa9"
       "b",
       "1E61 0082 3062"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}
