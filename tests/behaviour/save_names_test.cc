// The names made beside a file while saving it: from the file part of the
// path, a leading '.' belonging to the name, and a scratch name that is
// never the file's own.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
