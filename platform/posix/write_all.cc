/*
 * Repeats write, or pwrite when an offset is given, until all bytes are taken, a call takes none
 * or an error cannot be waited out; written counts what got through even beside an error.
 */
#include "platform/posix/write_all.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

int64_t now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

WriteAllResult posix_write_all(int fd, const void* bytes, size_t count, int64_t offset, int stall_ms) {
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  WriteAllResult result = {0, 0};
  // With stall_ms 500, a refusal at 1000 sets this to 1500; bytes taken at 1400 clear it, so the
  // next refusal gets a fresh 500 ms.
  int64_t deadline = -1;  // set by the first refusal since the last progress
  while (result.written < count) {
    size_t left = count - result.written;
    off_t position = static_cast<off_t>(offset) + static_cast<off_t>(result.written);
    ssize_t n = offset < 0 ? write(fd, at + result.written, left)
                           : pwrite(fd, at + result.written, left, position);
    if (n > 0) {
      result.written += static_cast<size_t>(n);
      deadline = -1;
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN && stall_ms > 0) {
      int64_t now = now_ms();
      if (deadline < 0) deadline = now + stall_ms;
      if (now < deadline) {
        struct pollfd room = {fd, POLLOUT, 0};
        // The wait is above 0 and at most stall_ms, so it fits an int and is not the negative
        // value that makes poll wait for ever.
        poll(&room, 1, static_cast<int>(deadline - now));  // whatever it says, write again
        continue;
      }
    }
    result.error = errno;
    break;
  }
  return result;
}

bool posix_disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
