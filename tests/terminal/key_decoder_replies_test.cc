// Answers to the editor's own queries share the stream with keys: each
// is reported as what it is and never typed.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

// Feeds terminal answers to the decoder and compares what it reports, written as tokens such as
// flags=1 or da1 in place of key words. An empty expectation means the answer is consumed without
// any report. The last row puts two answers between a and b, so it also proves that each answer
// stops at its own final byte.
TEST(KeyDecoderReplies, RepliesAreReportedNotTyped) {
  // The marker after CSI selects the meaning: with ? a final c is da1, with > it is dropped. A
  // missing flags number counts as 0.
  const KeyCase cases[] = {
      {"kitty flags", "^[[?1u", "flags=1"},
      {"kitty flags none", "^[[?0u", "flags=0"},
      {"kitty flags empty", "^[[?u", "flags=0"},
      {"kitty flags 31", "^[[?31u", "flags=31"},
      {"DECRPM synchronized output supported", "^[[?2026;2$y", "mode=2026,2"},
      {"DECRPM not recognised", "^[[?2026;0$y", "mode=2026,0"},
      {"DA1 from kitty", "^[[?62;c", "da1"},
      {"DA1 from xterm", "^[[?64;1;2;6;9;15;16;17;18;21;22;28c", "da1"},
      {"DA1 from tmux", "^[[?1;2c", "da1"},
      {"kitty answers then the sentinel", "^[[?1u^[[?62;c", "flags=1 da1"},
      {"DA2 is dropped", "^[[>41;379;0c", ""},
      {"window size", "^[[8;25;80t", "size=25,80"},
      {"focus in", "^[[I", "focus"},
      {"focus out", "^[[O", "focus"},
      {"XTVERSION", "^[P>|XTerm(379)^[\\", ""},
      {"OSC colour reply ended by BEL", "^[]11;rgb:0000/0000/0000\x07", ""},
      {"OSC colour reply ended by ST", "^[]11;rgb:ffff/ffff/ffff^[\\", ""},
      {"bracketed paste starts", "^[[200~", "paste"},
      {"a stray paste end", "^[[201~", ""},
      {"reply between keys", "a^[[?1u^[[?62;cb", "1E61 flags=1 da1 3062"},
  };
  check_table(DecoderConfig{}, cases, std::size(cases));
}
