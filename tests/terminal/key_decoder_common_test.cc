// The read loop the terminal host runs around decode_key, in miniature:
// bytes arrive in chunks, each chunk is decoded as far as it goes, and
// once nothing more arrives the rest is decoded as final. The cases of
// every family's table go through it whole and split at every byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

namespace {

std::string describe(const DecodedEvent& e) {
  char text[40];
  switch (e.kind) {
    case DecodedKind::KEY: snprintf(text, sizeof text, "%04X", e.key); break;
    case DecodedKind::BEEP: snprintf(text, sizeof text, "beep"); break;
    case DecodedKind::PASTE_START: snprintf(text, sizeof text, "paste"); break;
    case DecodedKind::KITTY_FLAGS: snprintf(text, sizeof text, "flags=%d", e.value); break;
    case DecodedKind::MODE_REPORT:
      snprintf(text, sizeof text, "mode=%d,%d", e.value, e.value2);
      break;
    case DecodedKind::DEVICE_ATTRIBUTES: snprintf(text, sizeof text, "da1"); break;
    case DecodedKind::WINDOW_SIZE:
      snprintf(text, sizeof text, "size=%d,%d", e.value, e.value2);
      break;
    case DecodedKind::FOCUS: snprintf(text, sizeof text, "focus"); break;
  }
  return text;
}

// Decodes what it can of pending; with final, all of it. The state a
// step leaves is carried to the next, as the host carries it.
void drain(const DecoderConfig& config, DecoderState& state, std::string& pending, bool final,
           std::string& out) {
  while (!pending.empty()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data());
    DecodeStep step = decode_key(config, state, bytes, pending.size(), final);
    if (step.consumed == 0) {
      EXPECT_FALSE(final) << "a final decode must make progress";
      return;
    }
    EXPECT_LE(step.consumed, pending.size());
    EXPECT_GE(step.count, 0);
    EXPECT_LE(step.count, MAX_EVENTS_PER_SEQUENCE);
    for (int i = 0; i < step.count; ++i) {
      const DecodedEvent& e = step.events[i];
      if (e.kind == DecodedKind::KEY) {
        EXPECT_TRUE(is_pc_key_word(e.key)) << describe(e);
      }
      if (!out.empty()) out += ' ';
      out += describe(e);
    }
    pending.erase(0, step.consumed);
    state = step.state;
  }
}

}  // namespace

// Case bytes are written with ^[ for ESC, so tables stay readable.
std::string key_bytes(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '^' && p[1] == '[') {
      out += '\x1b';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

namespace {

// Everything the bytes decode to when read in pieces ending at `cuts`
// (then the rest), as a line such as "3B00 flags=1 beep"; the most bytes
// left undecoded after a read go to *most_held.
std::string decode_in_reads(const DecoderConfig& config, const std::string& bytes,
                            const std::vector<size_t>& cuts, size_t* most_held = nullptr) {
  std::string out, pending;
  DecoderState state;
  size_t at = 0, held = 0;
  for (size_t cut : cuts) {
    if (cut < at || cut > bytes.size()) continue;
    pending += bytes.substr(at, cut - at);
    at = cut;
    drain(config, state, pending, false, out);
    if (pending.size() > held) held = pending.size();
  }
  pending += bytes.substr(at);
  drain(config, state, pending, false, out);
  if (pending.size() > held) held = pending.size();
  drain(config, state, pending, true, out);
  if (most_held) *most_held = held;
  return out;
}

}  // namespace

std::string decode_in_pieces(const DecoderConfig& config, const std::string& bytes, size_t piece,
                             size_t* most_held) {
  std::vector<size_t> cuts;
  for (size_t cut = piece; cut < bytes.size(); cut += piece) cuts.push_back(cut);
  return decode_in_reads(config, bytes, cuts, most_held);
}

// The same in two reads split at `split` (npos: one read).
std::string decode_key_text(const DecoderConfig& config, const std::string& bytes, size_t split) {
  return decode_in_reads(config, bytes, {split == std::string::npos ? bytes.size() : split});
}

void check_key_case(const DecoderConfig& config, const char* name, const std::string& bytes,
                    const std::string& expected) {
  EXPECT_EQ(decode_key_text(config, bytes, std::string::npos), expected) << name;
  for (size_t split = 1; split < bytes.size(); ++split)
    EXPECT_EQ(decode_key_text(config, bytes, split), expected)
        << name << ", split after byte " << split;
}

void check_table(const DecoderConfig& config, const KeyCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i)
    check_key_case(config, cases[i].name, key_bytes(cases[i].bytes), cases[i].expected);
}

TEST(KeyDecoder, EmptyInputConsumesNothing) {
  DecodeStep step = decode_key(DecoderConfig{}, nullptr, 0, true);
  EXPECT_EQ(step.consumed, 0u);
  EXPECT_EQ(step.count, 0);
}

TEST(KeyDecoder, IncompletePrefixesWaitUnlessFinal) {
  const char* prefixes[] = {"\x1b",     "\x1b[",        "\x1b[1;5", "\x1bO",    "\x1b[[",
                            "\xe2\x82", "\x1b]0;title", "\x1bP>|",  "\x1b\x1b", "\x1b\x1b["};
  for (const char* p : prefixes) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    size_t length = strlen(p);
    EXPECT_EQ(decode_key(DecoderConfig{}, bytes, length, false).consumed, 0u) << p + 1;
    EXPECT_GT(decode_key(DecoderConfig{}, bytes, length, true).consumed, 0u) << p + 1;
  }
}

TEST(KeyDecoder, PcKeyWordsAreTheKeyboardsOwn) {
  struct Case {
    KeyCode key;
    bool valid;
  };
  const Case cases[] = {
      {0x1E61, true},  {0x1E41, true},  {0x3B00, true},  {0x7100, true},  {0x4600, true},
      {0x7800, true},  {0x8400, true},  {0x0082, true},  {0x0E08, true},  {0x2308, true},
      {0x0F00, true},  {0x1C0A, true},  {0x1E00, true},  {0x8500, false}, {0x8600, false},
      {0x7200, false}, {0x1E62, false}, {0x3B01, false}, {0xFFFF, false}, {0x4A00, false},
      {0x9800, false}, {0x0E00, false}, {0x0100, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_pc_key_word(c.key), c.valid) << std::hex << c.key;
}

// Keys, replies and text of several families in one stream, read in
// three pieces cut at every pair of places.
TEST(KeyDecoder, AMixedStreamDecodesTheSameHoweverItIsCut) {
  const std::string stream =
      key_bytes("a^[[1;5D^[OP^[[[A^[[7$^[[11^^[Oa^[[?1u^[[?62;c\xc3\xa9^[]0;t\x07"
          "^[[97;;97u^[[57443u^[[27;5;13~^[^[[11~^[x\x7f^[[200~");
  DecoderConfig config;
  config.keyboard_hook = true;
  const std::string whole = decode_key_text(config, stream, std::string::npos);
  EXPECT_EQ(whole,
            "1E61 7300 3B00 3B00 4700 5E00 7800 flags=1 da1 0082 1E61 4600 1C0A 6800 2D00 0E08 "
            "paste");
  for (size_t a = 1; a < stream.size(); ++a)
    for (size_t b = a; b < stream.size(); ++b)
      ASSERT_EQ(decode_in_reads(config, stream, {a, b}), whole) << "cut at " << a << " and " << b;
}
