// The terminal's input stage without a terminal: bytes arrive at given
// times, the stage decodes at given times, and the key queue, the pasted
// text and the replies are read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/terminal/key_input.h"

namespace {

// One moment of a case: bytes that arrive then (maybe none), then up to
// keys_read keys read as the host reads them (0: only a decode).
struct Moment {
  long long at_ms;
  std::string bytes;
  int keys_read = 99;
  bool more_waiting = false;  // the terminal holds bytes not yet read
  bool quiet = false;         // a wait ran out with nothing read
};

struct Outcome {
  std::string keys;  // the key words read, as hex, blank-separated
  std::string paste;
  bool too_long = false;
  int left_in_queue = 0;
  size_t left_unread = 0;
  bool bell = false;
};

bool waiting_now = false;
bool more_waiting() { return waiting_now; }

Outcome run(const std::vector<Moment>& moments, uint32_t paste_capacity = 64) {
  static KeyInput in;
  std::vector<uint8_t> paste_text(paste_capacity);
  key_input_begin(in, paste_text.data(), paste_capacity);
  Outcome out;
  for (const Moment& m : moments) {
    key_input_receive(in, reinterpret_cast<const uint8_t*>(m.bytes.data()), m.bytes.size(), m.at_ms);
    if (m.quiet) key_input_idle(in, m.at_ms);
    waiting_now = m.more_waiting;
    if (m.keys_read == 0) key_input_decode(in, m.at_ms, more_waiting);
    // As the host reads a key: done with the last paste, decode, take one.
    for (int i = 0; i < m.keys_read; ++i) {
      key_input_reading(in);
      key_input_decode(in, m.at_ms, more_waiting);
      if (in.queue_count == 0) break;
      KeyCode key = key_input_pop(in);
      char word[8];
      std::snprintf(word, sizeof word, "%s%04X", out.keys.empty() ? "" : " ", key);
      out.keys += word;
      if (key == KEY_PASTE) {
        PastedText p = key_input_paste(in);
        out.paste = std::string(p.text, p.text + p.length);
        out.too_long = p.too_long;
      }
    }
  }
  out.left_in_queue = in.queue_count;
  out.left_unread = in.input_length;
  out.bell = in.bell;
  return out;
}

TEST(KeyInput, EscStandsAloneOnlyWhenNothingFollowsInTime) {
  struct Case {
    const char* name;
    std::vector<Moment> moments;
    const char* keys;
  } cases[] = {
      {"before the timeout: still waiting", {{0, "\x1b"}, {29, ""}}, ""},
      {"at the timeout: Esc", {{0, "\x1b"}, {30, ""}}, "011B"},
      {"a key within the timeout: Alt with it", {{0, "\x1b"}, {20, "x"}, {100, ""}}, "2D00"},
      {"after the timeout: Esc, then the key", {{0, "\x1b"}, {31, ""}, {40, "x"}}, "011B 2D78"},
      {"unread bytes still in the terminal: waiting", {{0, "\x1b"}, {500, "", 99, true}}, ""},
      {"a sequence split across reads", {{0, "\x1b["}, {10, "A"}}, "4800"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.moments).keys, c.keys) << c.name;
}

TEST(KeyInput, AFullQueueLeavesKeysUnreadNotLost) {
  Outcome r = run({{0, std::string(20, 'a'), 0}});
  EXPECT_EQ(r.left_in_queue, KEY_QUEUE_SIZE);
  EXPECT_EQ(r.left_unread, 20u - KEY_QUEUE_SIZE);
  // Read them all: each key that leaves the queue makes room for another.
  r = run({{0, std::string(20, 'a'), 0}, {1, "", 99}, {2, "", 99}});
  EXPECT_EQ(r.keys.size(), 20u * 5 - 1);
  EXPECT_EQ(r.left_unread, 0u);
}

TEST(KeyInput, PastesAndTheirText) {
  struct Case {
    const char* name;
    std::vector<Moment> moments;
    uint32_t capacity;
    const char* keys;
    std::string paste;
    bool too_long;
  } cases[] = {
      {"lines and CP437", {{0, "\x1b[200~h\xc3\xa9\nthere\x1b[201~x"}}, 64, "FF00 2D78", "h\x82\r\nthere", false},
      {"in pieces", {{0, "\x1b[20"}, {1, "0~ab"}, {2, "c\x1b[2"}, {3, "01~"}}, 64, "FF00", "abc", false},
      {"just fits", {{0, "\x1b[200~abcd\x1b[201~"}}, 4, "FF00", "abcd", false},
      {"too long: its start", {{0, "\x1b[200~abcdef\x1b[201~"}}, 4, "FF00", "abcd", true},
      {"no end marker: ended when quiet", {{0, "\x1b[200~abc"}, {1999, "", 99, false, true}, {2000, "", 99, false, true}},
       64, "FF00", "abc", false},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.moments, c.capacity);
    EXPECT_EQ(r.keys, c.keys) << c.name;
    EXPECT_EQ(r.paste, c.paste) << c.name;
    EXPECT_EQ(r.too_long, c.too_long) << c.name;
  }
}

TEST(KeyInput, ASecondPasteWaitsUntilTheEditorIsDoneWithTheFirst) {
  const std::string two = "\x1b[200~one\x1b[201~\x1b[200~two\x1b[201~";
  // Read only the first KEY_PASTE: the second stays unread, the first's text intact.
  Outcome r = run({{0, two, 1}, {1, "", 0}});
  EXPECT_EQ(r.keys, "FF00");
  EXPECT_EQ(r.paste, "one");
  EXPECT_EQ(r.left_unread, std::string("\x1b[200~two\x1b[201~").size());
  // Asking for the next key releases the first text: the second comes.
  r = run({{0, two, 1}, {1, "", 99}, {2, "", 99}});
  EXPECT_EQ(r.keys, "FF00 FF00");
  EXPECT_EQ(r.paste, "two");
}

TEST(KeyInput, OneResizeWaitsAmongTheKeys) {
  static KeyInput in;
  uint8_t text[8];
  key_input_begin(in, text, sizeof text);
  key_input_receive(in, reinterpret_cast<const uint8_t*>("a"), 1, 0);
  key_input_decode(in, 0, nullptr);
  key_input_note_resize(in);
  key_input_decode(in, 0, nullptr);
  key_input_note_resize(in);  // already waiting: not another
  key_input_receive(in, reinterpret_cast<const uint8_t*>("b"), 1, 1);
  key_input_decode(in, 1, nullptr);
  std::vector<KeyCode> keys;
  while (in.queue_count > 0) keys.push_back(key_input_pop(in));
  EXPECT_EQ(keys, (std::vector<KeyCode>{0x1E61, KEY_RESIZE, 0x3062}));
}

TEST(KeyInput, RepliesAreTakenNotTyped) {
  static KeyInput in;
  uint8_t text[8];
  key_input_begin(in, text, sizeof text);
  in.awaiting_position = true;
  const std::string replies = "\x1b[12;1R\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c";
  key_input_receive(in, reinterpret_cast<const uint8_t*>(replies.data()), replies.size(), 0);
  key_input_decode(in, 100, nullptr);
  EXPECT_EQ(in.queue_count, 0);
  EXPECT_EQ(in.lines_in_use, 11);  // the cursor at a row's start: that row is not in use
  EXPECT_TRUE(in.kitty_answered);
  EXPECT_TRUE(in.synchronized_output);
  EXPECT_TRUE(in.replies_done);
  EXPECT_FALSE(in.awaiting_position);
}

TEST(KeyInput, ACharacterThePcCannotTypeRingsTheBell) {
  Outcome r = run({{0, "\xe2\x82\xac" "a"}});
  EXPECT_TRUE(r.bell);
  EXPECT_EQ(r.keys, "1E61");
}

}  // namespace
