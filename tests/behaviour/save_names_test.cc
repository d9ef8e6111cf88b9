// The names made beside a file while saving it: from the file part of the
// path, a leading '.' belonging to the name, and a scratch name that is
// never the file's own.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/posix/save_file.h"

namespace {

struct NameCase {
  const char* path;
  const char* scratch;
  const char* backup;
};

TEST(SaveNames, ComeFromTheFilePartUpToItsFirstDot) {
  const NameCase cases[] = {
      {"NOTES.TXT", "NOTES.$$$", "NOTES.BAK"},
      {"README", "README.$$$", "README.BAK"},
      {"README.", "README.$$$", "README.BAK"},
      {"A.B", "A.$$$", "A.BAK"},
      {"report.tar.gz", "report.$$$", "report.BAK"},
      {".profile", ".profile.$$$", ".profile.BAK"},
      {".config.old", ".config.$$$", ".config.BAK"},
      {"../X.TXT", "../X.$$$", "../X.BAK"},
      {"dir.d/notes", "dir.d/notes.$$$", "dir.d/notes.BAK"},
      {"/etc/hosts", "/etc/hosts.$$$", "/etc/hosts.BAK"},
      {"a.b/c.d/e.f", "a.b/c.d/e.$$$", "a.b/c.d/e.BAK"},
      // The scratch name would be the file itself: another one is taken.
      {"NAME.$$$", "NAME.$$$.$$$", "NAME.BAK"},
      {"x/.$$$", "x/.$$$.$$$", "x/.$$$.BAK"},
      {"NOTES.BAK", "NOTES.$$$", "NOTES.BAK"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    char out[64];
    ASSERT_TRUE(scratch_name(c.path, out, sizeof(out)));
    EXPECT_STREQ(out, c.scratch);
    EXPECT_STRNE(out, c.path);
    ASSERT_TRUE(side_name(c.path, ".BAK", out, sizeof(out)));
    EXPECT_STREQ(out, c.backup);
  }
}

TEST(SaveNames, ANameThatDoesNotFitIsRefused) {
  char out[8];
  EXPECT_FALSE(side_name("LONGNAME.TXT", ".$$$", out, sizeof(out)));
  EXPECT_TRUE(side_name("ABC.TXT", ".$$$", out, sizeof(out)));
  EXPECT_STREQ(out, "ABC.$$$");
  EXPECT_FALSE(scratch_name("AB.$$$", out, sizeof(out)));  // AB.$$$.$$$ is too long
}

// A file part near the file system's limit: the scratch and backup names
// are shortened in the same directory, keeping the name's front; the
// whole of a long NAME.$$$ gets a scratch name of its own.
TEST(SaveNames, ALongFilePartIsShortenedInItsOwnDirectory) {
  struct LongCase {
    std::string file_part;
    size_t stem;  // bytes of the file part the derived names start from
  } cases[] = {
      {std::string(255, 'n'), 255},
      {"." + std::string(254, 'd'), 255},
      {std::string(252, 's') + ".md", 252},
      {std::string(251, 'x') + ".$$$", 255},
  };
  for (const LongCase& c : cases) {
    const std::string path = "some.dir/" + c.file_part;
    SCOPED_TRACE(c.file_part.substr(0, 8) + "... " + std::to_string(c.file_part.size()));
    static char out[4096], expected[256];
    ASSERT_TRUE(scratch_name(path.c_str(), out, sizeof(out)));
    ASSERT_TRUE(dos_derived_file_part(c.file_part.c_str(), c.stem, ".$$$", expected,
                                      sizeof(expected)));
    EXPECT_EQ(std::string(out), "some.dir/" + std::string(expected));
    EXPECT_NE(std::string(out), path);
    EXPECT_LE(std::string(expected).size(), 255u);
    ASSERT_TRUE(side_name(path.c_str(), ".BAK", out, sizeof(out)));
    EXPECT_EQ(std::string(out).substr(0, 9 + 200), path.substr(0, 9 + 200));
    EXPECT_EQ(std::string(out).substr(std::string(out).size() - 4), ".BAK");
    EXPECT_LE(std::string(out).size(), 9u + 255u);
  }
  // Fitting exactly is not shortened.
  char out[512];
  const std::string fits = std::string(251, 'f') + ".txt";
  ASSERT_TRUE(side_name(fits.c_str(), ".BAK", out, sizeof(out)));
  EXPECT_EQ(std::string(out), std::string(251, 'f') + ".BAK");
}

}  // namespace
