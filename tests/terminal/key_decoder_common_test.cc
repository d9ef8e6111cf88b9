// The read loop the terminal host runs around decode_key, in miniature:
// bytes arrive in chunks, each chunk is decoded as far as it goes, and
// once nothing more arrives the rest is decoded as final. The cases of
// every family's table go through it whole and split at every byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/terminal/key_decoder.h"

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

// Decodes what it can of pending; with final, all of it.
void drain(const DecoderConfig& config, std::string& pending, bool final, std::string& out) {
  while (!pending.empty()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data());
    DecodeStep step = decode_key(config, bytes, pending.size(), final);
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
  }
}

}  // namespace

// Case bytes are written with ^[ for ESC, so tables stay readable.
std::string seq(const char* text) {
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

// Everything the bytes decode to, read in two chunks split at `split`
// (npos: one chunk), as a line such as "3B00 flags=1 beep".
std::string decode_text(const DecoderConfig& config, const std::string& bytes, size_t split) {
  std::string out, pending;
  if (split > bytes.size()) split = bytes.size();
  pending = bytes.substr(0, split);
  drain(config, pending, false, out);
  pending += bytes.substr(split);
  drain(config, pending, false, out);
  drain(config, pending, true, out);
  return out;
}

void check_case(const DecoderConfig& config, const char* name, const std::string& bytes,
                const std::string& expected) {
  EXPECT_EQ(decode_text(config, bytes, std::string::npos), expected) << name;
  for (size_t split = 1; split < bytes.size(); ++split)
    EXPECT_EQ(decode_text(config, bytes, split), expected) << name << ", split after byte " << split;
}

TEST(KeyDecoder, EmptyInputConsumesNothing) {
  DecodeStep step = decode_key(DecoderConfig{}, nullptr, 0, true);
  EXPECT_EQ(step.consumed, 0u);
  EXPECT_EQ(step.count, 0);
}

TEST(KeyDecoder, IncompletePrefixesWaitUnlessFinal) {
  const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x82",
                            "\x1b]0;title", "\x1bP>|", "\x1b\x1b", "\x1b\x1b["};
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
