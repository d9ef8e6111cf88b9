// The file part of a scratch file, backup or rescue copy made from a
// file's own: unchanged while it fits the file system, otherwise the front
// of the name (whole UTF-8 characters only), a hash of the whole name and
// the extension, within the limit.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/dos.h"

namespace {

constexpr size_t LIMIT = HOST_FILE_PART_MAX;

std::string derived(const std::string& part, size_t keep, const std::string& extension) {
  static char out[HOST_PATH_MAX + 1];
  EXPECT_TRUE(dos_derived_file_part(part.c_str(), keep, extension.c_str(), out, sizeof(out)))
      << part.size() << " bytes, " << extension;
  return out;
}

std::string whole(const std::string& part, const std::string& extension) {
  return derived(part, part.size(), extension);
}

// The result is the first front bytes of part, '~', eight hex digits and
// the extension.
void expect_shortened(const std::string& result, const std::string& part, size_t front,
                      const std::string& extension) {
  ASSERT_EQ(result.size(), front + DERIVED_MARK_WIDTH + extension.size()) << result;
  EXPECT_LE(result.size(), LIMIT);
  EXPECT_EQ(result.substr(0, front), part.substr(0, front));
  EXPECT_EQ(result[front], '~');
  for (size_t i = front + 1; i < front + DERIVED_MARK_WIDTH; ++i) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(result[i]))) << result.substr(front);
  }
  EXPECT_EQ(result.substr(front + DERIVED_MARK_WIDTH), extension);
}

std::string times(const std::string& piece, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += piece;
  return text;
}

TEST(DerivedFilePart, ANameThatFitsIsUnchanged) {
  struct Case {
    std::string part;
    size_t keep;
    std::string extension;
    std::string expected;
  } cases[] = {
      {"notes.txt", 5, ".$$$", "notes.$$$"},
      {"notes.txt", 9, ".save", "notes.txt.save"},
      {".profile", 8, ".BAK", ".profile.BAK"},
      {"", 0, ".save", ".save"},
      {std::string(251, 'a'), 251, ".$$$", std::string(251, 'a') + ".$$$"},  // 255 exactly
      {std::string(250, 'b'), 250, ".save", std::string(250, 'b') + ".save"},
      {std::string(247, 'c') + ".md", 247, ".save.1", std::string(247, 'c') + ".save.1"},
      {"x.txt", 1000, ".save", "x.txt.save"},  // a keep beyond the end takes the whole name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(derived(c.part, c.keep, c.extension), c.expected);
  }
}

TEST(DerivedFilePart, LongNamesAreShortenedToTheLimitWithEveryExtension) {
  const std::string extensions[] = {".$$$", ".BAK", ".save", ".save.1", ".save.12", ".save.999"};
  for (size_t length = 251; length <= 255; ++length) {
    for (const std::string& extension : extensions) {
      SCOPED_TRACE(std::to_string(length) + " bytes, " + extension);
      std::string part(length, 'n');
      std::string result = whole(part, extension);
      if (length + extension.size() <= LIMIT) {
        EXPECT_EQ(result, part + extension);
      } else {
        expect_shortened(result, part, LIMIT - DERIVED_MARK_WIDTH - extension.size(), extension);
        EXPECT_EQ(result.size(), LIMIT);
      }
    }
  }
}

TEST(DerivedFilePart, TheCutNeverSplitsAUtf8Character) {
  struct Case {
    const char* what;
    std::string part;
    std::string extension;
    size_t front;  // bytes kept
  } cases[] = {
      // With ".save" 241 bytes fit in front of the mark.
      {"two-byte, cut inside one", times("\xc3\xa9", 127) + "x", ".save", 240},
      {"two-byte, cut between two", "x" + times("\xc3\xa9", 127), ".save", 241},
      {"three-byte, cut after its first byte", times("\xe2\x82\xac", 85), ".save", 240},
      {"three-byte, cut after its second byte", times("\xe2\x82\xac", 85), ".$$$", 240},
      {"four-byte", times("\xf0\x9f\x98\x80", 63) + "abc", ".save.1", 236},
      // Bytes that are not UTF-8 are cut where the limit falls.
      {"lead bytes alone", std::string(255, '\xff'), ".save", 241},
      {"continuation bytes alone", std::string(255, '\x80'), ".save", 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_shortened(whole(c.part, c.extension), c.part, c.front, c.extension);
  }
}

TEST(DerivedFilePart, NamesWithTheSameBeginningStayApart) {
  const std::string common(250, 'p');
  const std::string one = whole(common + "-one", ".save");
  const std::string two = whole(common + "-two", ".save");
  EXPECT_NE(one, two);
  EXPECT_EQ(one.substr(0, 241), two.substr(0, 241));
  EXPECT_EQ(whole(common + "-one", ".save"), one);  // the same name, the same result

  // The hash is of the whole name, also of what the kept front leaves out.
  const std::string stem(252, 's');
  EXPECT_NE(derived(stem + ".txt", 252, ".BAK"), derived(stem + ".md", 252, ".BAK"));
  EXPECT_NE(whole(common + "ab", ".save"), whole(common + "ba", ".save"));
}

TEST(DerivedFilePart, ALeadingDotStaysAtTheFront) {
  const std::string part = "." + std::string(254, 'h');
  std::string result = whole(part, ".save");
  expect_shortened(result, part, 241, ".save");
  EXPECT_EQ(result[0], '.');
}

TEST(DerivedFilePart, AnAreaTooSmallIsRefused) {
  char out[16];
  EXPECT_TRUE(dos_derived_file_part("notes.txt", 9, ".save", out, 15));  // 14 bytes and the end
  EXPECT_STREQ(out, "notes.txt.save");
  EXPECT_FALSE(dos_derived_file_part("notes.txt", 9, ".save", out, 14));
  const std::string part(255, 'n');
  char shortened[LIMIT];  // one byte short of a 255-byte result
  EXPECT_FALSE(dos_derived_file_part(part.c_str(), 255, ".save", shortened, sizeof(shortened)));
}

}  // namespace
