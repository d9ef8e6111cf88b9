// File names as the host keeps them: blanks trimmed, case and length kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/load_file.h"
#include "platform/dos.h"

namespace {

struct NameCase {
  const char* typed;
  const char* kept;
};

class NormalizeName : public testing::TestWithParam<NameCase> {};

TEST_P(NormalizeName, TrimsBlanksOnly) {
  char name[128];
  std::snprintf(name, sizeof name, "%s", GetParam().typed);
  normalize_name(name);
  EXPECT_STREQ(name, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NormalizeName,
    testing::Values(NameCase{"  notes.txt  ", "notes.txt"},       // case kept
                    NameCase{"report.markdown", "report.markdown"},  // nothing cut
                    NameCase{"NOTES.TXT", "NOTES.TXT"},
                    NameCase{"../x.txt", "../x.txt"},
                    NameCase{"readme.", "readme."},
                    NameCase{"my notes.txt", "my notes.txt"},  // inner blanks stay
                    NameCase{"\tname\t", "\tname\t"},           // a tab is not a blank
                    NameCase{"     ", ""}, NameCase{"", ""}));

TEST(FileNameLength, TheHostPathLimitIsTheLongestName) {
  std::string longest(HOST_PATH_MAX, 'a');
  EXPECT_TRUE(file_name_fits(longest.c_str()));
  EXPECT_TRUE(file_name_fits(("  " + longest + "  ").c_str()));  // blanks do not count
  EXPECT_FALSE(file_name_fits((longest + "b").c_str()));
}

TEST(FileNameLength, CopyTakesTheNameWithoutItsBlanks) {
  static char field[HOST_PATH_MAX + 1];
  std::string longest(HOST_PATH_MAX, 'z');
  copy_file_name(field, ("   " + longest + " ").c_str());
  EXPECT_EQ(std::string(field), longest);
  copy_file_name(field, " a b ");
  EXPECT_STREQ(field, "a b");
}

}  // namespace
