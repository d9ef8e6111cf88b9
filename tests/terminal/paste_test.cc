// The text of a bracketed paste: CP437 with CR LF line ends, whatever
// pieces it arrives in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/paste.h"

namespace {

// Feeds byte strings to a PasteCollector and compares what lands in the caller's buffer with the
// expected text. Most tests go through collect, which hands over slices and returns the stored
// text, the counted length, the done flag and the bytes consumed, so each can be checked apart.
// The last test drives the collector directly, since it must end a paste whose marker never comes.
struct Collected {
  std::string text;
  uint32_t length;
  bool done;
  size_t used;
};

// Feeds the bytes in pieces of `piece` bytes.
Collected collect(const std::string& bytes, size_t piece, uint32_t capacity = 1024) {
  std::vector<uint8_t> buffer(capacity);
  PasteCollector paste;
  paste_begin(paste, buffer.data(), capacity);
  size_t used = 0;
  // Advances by what paste_take reports, not by n: it can stop inside a slice at the marker. A
  // call that took nothing without setting done would loop forever.
  while (used < bytes.size() && !paste.done) {
    size_t n = std::min(piece, bytes.size() - used);
    used += paste_take(paste, reinterpret_cast<const uint8_t*>(bytes.data()) + used, n);
  }
  // length goes on counting past capacity, so it is cut to the buffer's size before the copy.
  uint32_t kept = paste.length < capacity ? paste.length : capacity;
  return {std::string(buffer.begin(), buffer.begin() + kept), paste.length, paste.done, used};
}

// A CR takes a directly following LF with it, so \n\n\r\r\r\n makes five line ends, not six.
TEST(Paste, TextLineEndsAndCharacters) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "abc\x1b[201~", "abc"},
      {"LF", "a\nb\x1b[201~", "a\r\nb"},
      {"CR", "a\rb\x1b[201~", "a\r\nb"},
      {"CR LF", "a\r\nb\x1b[201~", "a\r\nb"},
      {"blank lines", "\n\n\r\r\r\n\x1b[201~", "\r\n\r\n\r\n\r\n\r\n"},
      {"CP437 letters", "\xc3\xa9\xc3\xbc\xce\xb1\x1b[201~", "\x82\x81\xe0"},
      {"box drawing", "\xe2\x94\x80\xe2\x95\x90\x1b[201~", "\xc4\xcd"},
      {"no CP437 byte", "\xe2\x82\xac\xf0\x9f\x98\x80x\x1b[201~", "??x"},
      // Each ill-formed part, cut at its first wrong byte, is one '?'.
      {"invalid UTF-8", "\xff\x80\xc3(\xed\xa0\x80\x1b[201~", "\x3f\x3f\x3f(\x3f\x3f\x3f"},
      {"overlong form", "\xc0\xaf\xe0\x80\xaf\x1b[201~", "?????"},
      {"past U+10FFFF", "\xf4\x90\x80\x80\x1b[201~", "????"},
      {"cut short by the end", "a\xe2\x94\x1b[201~", "a?"},
      {"a false start of the marker", "\x1b[20x\x1b[2\x1b[201~", "\x1b[20x\x1b[2"},
      {"tab and escape kept as bytes", "\t\x1b\x1b[201~", "\t\x1b"},
      {"the glyph of byte 0Dh is no line end", "a\xe2\x99\xaa\nb\x1b[201~", "a?\r\nb"},
      {"the glyph of byte 0Ah stays a character", "a\xe2\x97\x99" "b\x1b[201~", "a\nb"},
  };
  for (const Case& k : cases) {
    // Size 1 splits every character and marker at each byte; 1000 passes each input whole.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
      Collected c = collect(k.in, piece);
      EXPECT_TRUE(c.done) << k.name;
      EXPECT_EQ(c.text, k.out) << k.name << " in pieces of " << piece;
    }
  }
}

TEST(Paste, StopsRightAfterTheEndMarker) {
  Collected c = collect("ab\x1b[201~cd", 1000);
  EXPECT_TRUE(c.done);
  EXPECT_EQ(c.used, 8u);  // "cd" are keys again
}

TEST(Paste, TooLongIsCountedButNotStored) {
  Collected c = collect(std::string(100, 'x') + "\x1b[201~", 1000, 10);
  EXPECT_EQ(c.length, 100u);
  EXPECT_EQ(c.text, std::string(10, 'x'));
}

TEST(Paste, AnUnendedPasteKeepsWhatCame) {
  std::vector<uint8_t> buffer(64);
  PasteCollector paste;
  paste_begin(paste, buffer.data(), 64);
  // \xc3 breaks off the started marker, whose bytes become text, and opens a character that
  // paste_end must close as '?'.
  const std::string bytes = "ab\r\x1b[20\xc3";
  paste_take(paste, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_FALSE(paste.done);
  paste_end(paste);
  EXPECT_TRUE(paste.done);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + paste.length), "ab\r\n\x1b[20?");
}

}  // namespace
