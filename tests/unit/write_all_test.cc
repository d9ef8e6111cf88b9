// The one "write all of this" loop of the DOS services and saving.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/posix/write_all.h"

namespace {

TEST(WriteAll, AtAnOffsetOrAtTheFilePosition) {
  char name[] = "/tmp/kovra-write-all-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  WriteAllResult w = posix_write_all(fd, "abcdef", 6, -1, 0);
  EXPECT_EQ(w.written, 6u);
  EXPECT_EQ(w.error, 0);
  w = posix_write_all(fd, "XY", 2, 2, 0);  // pwrite: the file position stays after "abcdef"
  EXPECT_EQ(w.written, 2u);
  w = posix_write_all(fd, "!", 1, -1, 0);
  EXPECT_EQ(w.written, 1u);
  char back[16] = {};
  EXPECT_EQ(pread(fd, back, sizeof back, 0), 7);
  EXPECT_EQ(std::string(back), "abXYef!");
  close(fd);
}

// A pipe that does not wait and has no room left: what fitted is counted,
// and the refusal is reported rather than waited out.
TEST(WriteAll, APipeWithNoRoomTakesWhatFitsAndSaysSo) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  int room = fcntl(ends[1], F_GETPIPE_SZ);
  ASSERT_GT(room, 0);
  std::string bytes(static_cast<size_t>(room) + 100, 'x');
  WriteAllResult w = posix_write_all(ends[1], bytes.data(), bytes.size(), -1, 0);
  EXPECT_EQ(w.written, static_cast<size_t>(room));
  EXPECT_EQ(w.error, EAGAIN);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
