// A sequence the decoder does not know is swallowed whole, with its
// terminator, and never reaches the text as characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Feeds unknown, malformed and unfinished sequences to the decoder and expects no text from them.
// What follows a sequence must still decode, so several rows end with a real key. The second test
// covers sequences that never end, where the decoder has to let go of bytes before it sees a
// terminator.
TEST(KeyDecoderUnknown, SwallowedWhole) {
  // What cuts a sequence short is not treated alike: a CR inside a CSI still gives Enter (1C0D),
  // an ESC starts the next sequence, and CAN vanishes with the string it ends. The CAN row splits
  // its literal because b is a hex digit and would otherwise join the \x18 escape.
  const KeyCase cases[] = {
      {"unknown CSI", "^[[99X", ""},
      {"CSI with many parameters", "^[[1;2;3;4;5;6;7;8;9;10;11z", ""},
      {"private mode set echoed", "^[[?1049h", ""},
      {"ANSI mode report", "^[[4;1$y", ""},
      {"unknown private reply", "^[[?5n", ""},
      {"CSI with an intermediate", "^[[0 q", ""},
      {"unknown SS3", "^[Oz", ""},
      {"OSC title then a key", "^[]0;evil^[\\a", "1E61"},
      {"OSC cut short by another sequence", "^[]0;x^[[A", "4800"},
      {"OSC ended by CAN",
       "^[]0;x\x18"
       "b",
       "3062"},
      {"APC", "^[_Gi=1;OK^[\\", ""},
      {"DCS", "^[P1$r0m^[\\", ""},
      {"DCS left open at the end", "^[P1$r0m", ""},
      {"CSI left open at the end", "^[[1;5", ""},
      {"CSI cut short by a control byte", "^[[1\rx", "1C0D 2D78"},
      {"CSI cut short by ESC", "^[[1^[[B", "5000"},
      {"a misplaced marker", "^[[1?2u", ""},
      {"cursor report with a row", "^[[3;5R", ""},
      {"a key with a parameter too many", "^[[1;5;7~", ""},
      {"a key with many parameters", "^[[2;1;1;1;1;1;1;1;1;1~", ""},
      {"a letter key with many parameters", "^[[1;1;1;1;1;1;1;1;1;5D", ""},
      {"too many sub-parameters", "^[[1:2:3:4:5A", ""},
      {"parameters too large", "^[[99999999999999999~", ""},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}

TEST(KeyDecoderUnknown, RunawaySequencesAreCut) {
  // A CSI or a string with no end must not hold the input for ever.
  std::string csi = key_bytes("^[[") + std::string(1000, '1');
  // The pointer looks into the string's own storage, so the string must stay alive and unchanged
  // until the call returns.
  const auto* bytes = reinterpret_cast<const uint8_t*>(csi.data());
  DecodeStep step = decode_key(DecoderConfig{}, bytes, csi.size(), false);
  // Progress is the point: if nothing were consumed, a caller that offers the remaining bytes
  // again would never get past them. The exact amount dropped is left open.
  EXPECT_GT(step.consumed, 0u);
  EXPECT_EQ(step.count, 0);
  std::string osc = key_bytes("^[]0;") + std::string(10000, 'x');
  bytes = reinterpret_cast<const uint8_t*>(osc.data());
  step = decode_key(DecoderConfig{}, bytes, osc.size(), false);
  EXPECT_GT(step.consumed, 0u);
  EXPECT_EQ(step.count, 0);
}
