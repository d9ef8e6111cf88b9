// Write against what a real system does: a full disk (a file-size limit)
// for a new file, for one written over and for one appended to; the old
// file's mode, links and symbolic links; a pipe nobody reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/harness/child_process.h"
#include "tests/harness/harness.h"
#include "tests/harness/special_files.h"
#include "tests/harness/texts.h"

namespace {

constexpr int STATUS_ROW = 23;
const char WRITE_ERROR[] = " An error ocurred while writing the file.";
const std::string OLD = "old text\r\n";
// The buffer's first line, 60 bytes with its CR LF, is what is selected.
const std::string LINE = std::string(58, 's') + "\r\n";
const std::string TEXT = LINE + "rest\r\n";

// Selects the first line of t.txt and writes it to target, answering the
// question (if any) with answer.
RunResult write_line(const TempDir& dir, const std::string& target, const std::string& answer) {
  RunSpec spec;
  spec.args = {dir / "t.txt"};
  spec.keys = "<M-F1><F1><M-F1><M-F1><Down><F7>" + target + "<Enter>" + answer;
  return run_editor(spec);
}

std::string status_of(const RunResult& r) { return trimmed(r.row_text(STATUS_ROW)); }

struct FullDiskCase {
  const char* name;
  bool old_file;       // o.txt exists before
  std::string answer;  // to the question
};

class WriteFullDisk : public testing::TestWithParam<FullDiskCase> {};

// 60 bytes do not fit under a limit of 40: the write fails with the
// message and the disk holds what it held.
TEST_P(WriteFullDisk, FailsAndLeavesTheDiskAsItWas) {
  const FullDiskCase& c = GetParam();
  TempDir dir;
  write_file(dir / "t.txt", TEXT);
  if (c.old_file) write_file(dir / "o.txt", OLD);
  int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {40, 40};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return failed("setrlimit");
    RunResult r = write_line(dir, dir / "o.txt", c.answer);
    if (status_of(r) != WRITE_ERROR) return failed(status_of(r).c_str());
    if (r.handles_open != 0) return failed("a file left open");
    return 0;
  });
  EXPECT_EQ(status, 0);
  if (c.old_file) {
    EXPECT_EQ(read_file(dir / "o.txt"), OLD);
    EXPECT_EQ(stat_of(dir / "o.txt").st_size, static_cast<off_t>(OLD.size()));
  } else {
    EXPECT_FALSE(exists(dir / "o.txt"));
  }
  EXPECT_FALSE(exists(dir / "o.$$$"));
  EXPECT_FALSE(exists(dir / "o.txt.kept"));
  EXPECT_EQ(read_file(dir / "t.txt"), TEXT);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFullDisk,
                         testing::Values(FullDiskCase{"ANewFile", false, ""},
                                         FullDiskCase{"Overwrite", true, "o"},
                                         FullDiskCase{"Append", true, "a"}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                           return std::string(info.param.name);
                         });

// Under a limit that the text does fit, the same writes succeed.
TEST(WriteHost, AppendUnderALimitThatFits) {
  TempDir dir;
  write_file(dir / "t.txt", TEXT);
  write_file(dir / "o.txt", OLD);
  int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {70, 70};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return failed("setrlimit");
    RunResult r = write_line(dir, dir / "o.txt", "a");
    if (status_of(r).substr(0, 7) != "Buffer:" && status_of(r).substr(0, 8) != " Buffer:") {
      return failed(status_of(r).c_str());
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir / "o.txt"), OLD + LINE);
}

// Written over as saving writes: a new file under the name, with the old
// one's permission bits.
TEST(WriteHost, OverwriteReplacesTheFileAndKeepsItsMode) {
  TempDir dir;
  write_file(dir / "t.txt", TEXT);
  write_file(dir / "o.txt", OLD);
  chmod((dir / "o.txt").c_str(), 0640);
  ino_t before = stat_of(dir / "o.txt").st_ino;
  RunResult r = write_line(dir, dir / "o.txt", "o");
  EXPECT_EQ(read_file(dir / "o.txt"), LINE);
  struct stat after = stat_of(dir / "o.txt");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before);
  EXPECT_FALSE(exists(dir / "o.$$$"));
  EXPECT_EQ(r.handles_open, 0);
}

// Overwrite ("o") and Append ("a") of o.txt, set up by prepare in a
// fresh directory: what the file named checked holds afterwards.
struct AnswerCase {
  const char* answer;
  std::string expected;
};

template <typename Prepare, typename Check>
void for_each_answer(Prepare prepare, Check check) {
  for (const AnswerCase& c : {AnswerCase{"o", LINE}, AnswerCase{"a", OLD + LINE}}) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    write_file(dir / "t.txt", TEXT);
    prepare(dir);
    write_line(dir, dir / "o.txt", c.answer);
    check(dir, c.expected);
  }
}

// A file with a second name is written in place, so both names see it;
// appending adds to the one file too.
TEST(WriteHost, AHardLinkedFileStaysOneFile) {
  for_each_answer(
      [](const TempDir& dir) {
        write_file(dir / "o.txt", OLD);
        ASSERT_EQ(link((dir / "o.txt").c_str(), (dir / "other.txt").c_str()), 0);
      },
      [](const TempDir& dir, const std::string& expected) {
        EXPECT_EQ(read_file(dir / "other.txt"), expected);
        EXPECT_EQ(stat_of(dir / "o.txt").st_ino, stat_of(dir / "other.txt").st_ino);
        EXPECT_FALSE(exists(dir / "o.txt.kept"));
      });
}

TEST(WriteHost, ASymbolicLinkStaysALink) {
  for_each_answer(
      [](const TempDir& dir) {
        write_file(dir / "real.txt", OLD);
        ASSERT_EQ(symlink("real.txt", (dir / "o.txt").c_str()), 0);
      },
      [](const TempDir& dir, const std::string& expected) {
        EXPECT_EQ(read_file(dir / "real.txt"), expected);
        EXPECT_TRUE(S_ISLNK(stat_of(dir / "o.txt").st_mode));
      });
}

// Nobody reads the pipe: the write fails at once rather than waiting.
TEST(WriteHost, APipeNobodyReadsFails) {
  for (const char* answer : {"o", "a"}) {
    SCOPED_TRACE(answer);
    TempDir dir;
    write_file(dir / "t.txt", TEXT);
    ASSERT_TRUE(make_fifo(dir / "p"));
    RunResult r = write_line(dir, dir / "p", answer);
    EXPECT_EQ(status_of(r), WRITE_ERROR);
    EXPECT_EQ(r.handles_open, 0);
  }
}

}  // namespace
