// The fingerprint that decides whether a buffer has changed since it was
// loaded or written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/buffers.h"

namespace {

Fingerprint of(const std::string& s) {
  return fingerprint_of(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()));
}

struct KnownCase {
  const char* text;
  uint16_t sum;
  uint16_t mix;
};

class KnownFingerprint : public testing::TestWithParam<KnownCase> {};

TEST_P(KnownFingerprint, MatchesTheRecordedValues) {
  Fingerprint f = of(GetParam().text);
  EXPECT_EQ(f.sum, GetParam().sum);
  EXPECT_EQ(f.mix, GetParam().mix);
}

INSTANTIATE_TEST_SUITE_P(Texts, KnownFingerprint,
                         testing::Values(KnownCase{"abc", 0x7FBC, 0x2C06},
                                         KnownCase{"A", 0x4008, 0x4201},
                                         KnownCase{"", 0, 0}));

bool same(Fingerprint a, Fingerprint b) { return a.sum == b.sum && a.mix == b.mix; }

TEST(Fingerprint, SeesExchangesInsertionsAndDeletions) {
  Fingerprint base = of("the quick brown fox");
  EXPECT_FALSE(same(base, of("the quick borwn fox")));   // two letters exchanged
  EXPECT_FALSE(same(base, of("the quick brown fox ")));  // one byte added
  EXPECT_FALSE(same(base, of("the quick brown fo")));    // one byte removed
  EXPECT_FALSE(same(base, of("he quick brown fox")));
  EXPECT_TRUE(same(base, of(std::string("the quick brown fox"))));
}

TEST(Fingerprint, CoversTheLargestText) {
  // Every byte of a full 65,535-byte text counts, the first one included.
  std::vector<uint8_t> text(65535, 'x');
  Fingerprint full = fingerprint_of(text.data(), 65535);
  text[0] = 'y';
  EXPECT_FALSE(same(full, fingerprint_of(text.data(), 65535)));
}

}  // namespace
