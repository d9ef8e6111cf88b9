// The two line-end conversions between a buffer and a Linux text file,
// on texts of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/line_ends.h"
#include "text/text_buffer.h"

namespace {

std::string as_text(const std::vector<uint8_t>& bytes, uint32_t length) {
  return std::string(bytes.begin(), bytes.begin() + length);
}

std::vector<uint8_t> block_with(const std::string& text) {
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE, 0xEE);
  std::copy(text.begin(), text.end(), block.begin());
  return block;
}

struct Pair {
  const char* what;
  std::string on_disk;    // a Linux file's bytes
  std::string in_buffer;  // the text it gives
};

const Pair kPairs[] = {
    {"empty", "", ""},
    {"one line", "abc\n", "abc\r\n"},
    {"no final LF", "a\nb", "a\r\nb"},
    {"empty lines", "\n\n\n", "\r\n\r\n\r\n"},
    {"LF first", "\nx", "\r\nx"},
    {"other controls stay", "\t\x1A\x7F\n", "\t\x1A\x7F\r\n"},
};

TEST(LineEnds, EachLfComesInAsCrLfAndGoesOutAsLfAgain) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> block = block_with(p.on_disk);
    Converted in = lf_to_cr_lf(block.data(), static_cast<uint32_t>(p.on_disk.size()), 65533);
    ASSERT_TRUE(in.fits);
    EXPECT_EQ(as_text(block, in.length), p.in_buffer);
    const auto* disk = reinterpret_cast<const uint8_t*>(p.on_disk.data());
    EXPECT_EQ(lf_to_cr_lf_length(disk, static_cast<uint32_t>(p.on_disk.size())),
              p.in_buffer.size());

    const auto* text = reinterpret_cast<const uint8_t*>(p.in_buffer.data());
    auto length = static_cast<uint32_t>(p.in_buffer.size());
    EXPECT_EQ(cr_lf_to_lf_length(text, length), p.on_disk.size());
    std::vector<uint8_t> out(TEXT_BLOCK_SIZE);
    uint32_t from = 0;
    uint32_t put = cr_lf_to_lf(text, length, &from, out.data(), TEXT_BLOCK_SIZE);
    EXPECT_EQ(from, length);
    EXPECT_EQ(as_text(out, put), p.on_disk);
  }
}

// Only a CR directly followed by LF is one break: lone CRs and lone LFs
// of a text go out as they are.
TEST(LineEnds, OnlyCrLfPairsShrink) {
  const std::string text = "a\rb\nc\r\r\nd\r";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<uint8_t> out(64);
  uint32_t from = 0;
  uint32_t put = cr_lf_to_lf(bytes, static_cast<uint32_t>(text.size()), &from, out.data(), 64);
  EXPECT_EQ(as_text(out, put), "a\rb\nc\r\nd\r");
  EXPECT_EQ(cr_lf_to_lf_length(bytes, static_cast<uint32_t>(text.size())), put);
}

// Sent in small pieces, a pair at a piece's edge still becomes one LF.
TEST(LineEnds, APairAtThePiecesEdgeIsNotSplit) {
  const std::string text = "ab\r\ncd\r\n\r\nef";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (uint32_t room = 1; room <= 4; ++room) {
    SCOPED_TRACE(room);
    std::string sent;
    uint32_t from = 0;
    std::vector<uint8_t> out(room);
    while (from < text.size()) {
      uint32_t put = cr_lf_to_lf(bytes, static_cast<uint32_t>(text.size()), &from, out.data(), room);
      ASSERT_GT(put, 0u);
      sent.append(out.begin(), out.begin() + put);
    }
    EXPECT_EQ(sent, "ab\ncd\n\nef");
  }
}

// The limit counts the text as converted; a text that would pass it is
// left as it was.
TEST(LineEnds, TheLimitAppliesToTheConvertedText) {
  std::string lines, converted;
  for (int i = 0; i < 10; ++i) lines += "abc\n", converted += "abc\r\n";  // 40 bytes give 50
  for (uint32_t limit : {50u, 49u}) {
    SCOPED_TRACE(limit);
    std::vector<uint8_t> block = block_with(lines);
    Converted in = lf_to_cr_lf(block.data(), 40, limit);
    EXPECT_EQ(in.length, 50u);
    EXPECT_EQ(in.fits, limit == 50u);
    EXPECT_EQ(as_text(block, in.fits ? 50 : 40), in.fits ? converted : lines);
  }
}

TEST(LineEnds, AFileWithAnyCrIsADosFile) {
  for (const char* text : {"\r", "a\r\nb", "a\nb\rc"}) {
    EXPECT_TRUE(holds_cr(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)))) << text;
  }
  for (const char* text : {"", "a\nb\n", "\x1A"}) {
    EXPECT_FALSE(holds_cr(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)))) << text;
  }
}

// What a buffer sends out: a DOS buffer its bytes in one piece, a Linux
// buffer each pair as LF, also in one piece when the text is the largest.
TEST(LineEnds, SendingByKind) {
  struct Sent {
    std::string bytes;
    int pieces = 0;
  };
  auto sink = [](void* context, const uint8_t* bytes, uint32_t count) {
    auto* sent = static_cast<Sent*>(context);
    sent->bytes.append(reinterpret_cast<const char*>(bytes), count);
    ++sent->pieces;
    return true;
  };
  std::string largest;
  while (largest.size() + 3 <= MAX_TEXT) largest += "x\r\n";
  for (uint8_t kind : {LINE_ENDS_DOS, LINE_ENDS_LINUX}) {
    SCOPED_TRACE(int(kind));
    Sent sent;
    const auto* text = reinterpret_cast<const uint8_t*>(largest.data());
    auto length = static_cast<uint32_t>(largest.size());
    ASSERT_TRUE(send_text_out(kind, text, length, sink, &sent));
    EXPECT_EQ(sent.pieces, 1);
    EXPECT_EQ(sent.bytes.size(), text_out_length(kind, text, length));
    if (kind == LINE_ENDS_DOS) {
      EXPECT_EQ(sent.bytes, largest);
    } else {
      EXPECT_EQ(sent.bytes.find('\r'), std::string::npos);
    }
  }
  auto refuse = [](void*, const uint8_t*, uint32_t) { return false; };
  const uint8_t ab[] = {'a', '\r', '\n'};
  EXPECT_FALSE(send_text_out(LINE_ENDS_LINUX, ab, 3, refuse, nullptr));
  EXPECT_TRUE(send_text_out(LINE_ENDS_LINUX, ab, 0, refuse, nullptr)) << "nothing to send";
}

}  // namespace
