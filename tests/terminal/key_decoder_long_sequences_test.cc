// Control sequences longer than the decoder holds (a clipboard reply, a
// runaway program): dropped to their end however long they run, never
// typed, with the input holding a bounded amount, for every size of read.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "tests/terminal/key_cases.h"

namespace {

constexpr size_t MOST_HELD = 2048;  // the terminal host reads into 4,096 bytes

std::string repeated(const std::string& piece, size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

struct LongCase {
  const char* name;
  std::string bytes;
  const char* expected;
};

TEST(KeyDecoderLongSequences, AreDroppedToTheirEndInEveryReadSize) {
  const std::string csi = key_bytes("^[[") + repeated("1;", 5000);
  const std::string base64 = repeated("QUJD", 3000);  // letters that would type as keys
  const LongCase cases[] = {
      {"CSI ended by its final byte", "x" + csi + "u" + "a", "2D78 1E61"},
      {"CSI with an intermediate", "x" + csi + " q" + "a", "2D78 1E61"},
      {"CSI cut short by a control byte", "x" + csi + "\rb", "2D78 1C0D 3062"},
      {"CSI after Alt", "x" + key_bytes("^[") + csi + "~a", "2D78 1E61"},
      {"OSC 52 ended by BEL", "x" + key_bytes("^[]52;c;") + base64 + "\x07" + "a", "2D78 1E61"},
      {"OSC ended by ST", "x" + key_bytes("^[]52;c;") + base64 + key_bytes("^[\\") + "a",
       "2D78 1E61"},
      {"OSC cut short by a key", "x" + key_bytes("^[]0;") + base64 + key_bytes("^[[A"),
       "2D78 4800"},
      {"OSC abandoned by CAN", "x" + key_bytes("^[]0;") + base64 + "\x18" + "b", "2D78 3062"},
      {"DCS ended by ST", "x" + key_bytes("^[P1$r") + base64 + key_bytes("^[\\") + "a",
       "2D78 1E61"},
      {"APC ended by ST", "x" + key_bytes("^[_G") + base64 + key_bytes("^[\\") + "a", "2D78 1E61"},
      {"endless CSI", "x" + csi, "2D78"},
      {"endless OSC", "x" + key_bytes("^[]52;c;") + base64 + base64, "2D78"},
      {"endless DCS", "x" + key_bytes("^[P") + base64 + base64, "2D78"},
      {"endless APC", "x" + key_bytes("^[_") + base64 + base64, "2D78"},
  };
  DecoderConfig config;
  for (const LongCase& c : cases) {
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
      size_t held = 0;
      ASSERT_EQ(decode_in_pieces(config, c.bytes, piece, &held), c.expected)
          << c.name << ", read " << piece << " bytes at a time";
      ASSERT_LE(held, MOST_HELD) << c.name << ", read " << piece << " bytes at a time";
    }
  }
}

// A step that drops part of a long sequence says so, and the step after
// it, given that state, goes on dropping: the host carries it between reads.
TEST(KeyDecoderLongSequences, TheStateCarriesTheDroppingAcrossReads) {
  const std::string osc = key_bytes("^[]0;") + std::string(3000, 'A');
  const auto* bytes = reinterpret_cast<const uint8_t*>(osc.data());
  DecodeStep step = decode_key(DecoderConfig{}, DecoderState{}, bytes, osc.size(), false);
  EXPECT_GT(step.consumed, 0u);
  EXPECT_EQ(step.count, 0);
  EXPECT_EQ(step.state.discarding, Discarding::STRING);
  const std::string tail = "AAAb\x07" "c";
  const auto* more = reinterpret_cast<const uint8_t*>(tail.data());
  step = decode_key(DecoderConfig{}, step.state, more, tail.size(), false);
  EXPECT_EQ(step.consumed, 5u);  // to the BEL that ends it
  EXPECT_EQ(step.count, 0);
  EXPECT_EQ(step.state.discarding, Discarding::NOTHING);
  // With nothing left to drop, the same bytes are keys again.
  step = decode_key(DecoderConfig{}, DecoderState{}, more, tail.size(), false);
  EXPECT_EQ(step.count, 1);
}

}  // namespace
