// Appending to a file on POSIX: room is reserved and flushed before the
// first byte goes in, and a failure cuts the file back to its old length,
// so the file holds either its old bytes or all of the new ones.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/posix/faults.h"
#include "platform/posix/reserve.h"
#include "platform/posix/write_all.h"

namespace {

struct AppendSession {
  int fd = -1;
  bool regular = true;
  off_t old_size = 0;
};

AppendSession append;

// Ends the session; a failed one first gives the file its old length back.
uint8_t end_append(uint8_t step) {
  if (append.fd < 0) return step;
  if (step != SAVE_OK && append.regular && ftruncate(append.fd, append.old_size) == 0) {
    fsync(append.fd);
  }
  close(append.fd);
  append = AppendSession{};
  return step;
}

uint8_t reserve(uint32_t size) {
  if (!append.regular || size == 0) return SAVE_OK;
  uint64_t new_size = static_cast<uint64_t>(append.old_size) + size;
  int error = posix_exceeds_size_limit(new_size) ? EFBIG
                                                  : posix_reserve_room(append.fd, append.old_size,
                                                                       new_size);
  if (error != 0) return posix_disk_full(error) ? SAVE_DISK_FULL : SAVE_WRITE_FAILED;
  if (fault_fires(FAULT_FSYNC) || fsync(append.fd) != 0) return SAVE_CLOSE_FAILED;
  return SAVE_OK;
}

}  // namespace

uint8_t dos_append_begin(const char* name, uint32_t size) {
  (void)end_append(SAVE_OK);
  if (fault_fires(FAULT_OPEN)) return SAVE_CREATE_FAILED;
  int fd;
  do fd = open(name, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SAVE_CREATE_FAILED;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return SAVE_CREATE_FAILED;
  }
  append.fd = fd;
  append.regular = S_ISREG(info.st_mode);
  append.old_size = info.st_size;
  // Read-only is the mode's lack of every write bit, whoever writes (root too).
  if ((info.st_mode & 0222) == 0) return end_append(SAVE_READ_ONLY);
  uint8_t step = reserve(size);
  return step == SAVE_OK ? SAVE_OK : end_append(step);
}

uint8_t dos_append_write(const void* area, uint32_t count) {
  if (append.fd < 0) return SAVE_WRITE_FAILED;
  // Both points count every write, as for the other writes.
  bool fails = fault_fires(FAULT_WRITE_ERROR);
  bool cut_short = fault_fires(FAULT_WRITE_SHORT);
  if (fails) return end_append(SAVE_WRITE_FAILED);
  size_t wanted = cut_short ? count / 2u : count;
  // A pipe or device with no room fails rather than holding the editor.
  WriteAllResult w = posix_write_all(append.fd, area, wanted, -1, 0);
  if (w.error != 0 && !posix_disk_full(w.error)) return end_append(SAVE_WRITE_FAILED);
  if (cut_short || w.written < count) return end_append(SAVE_DISK_FULL);
  return SAVE_OK;
}

uint8_t dos_append_commit() {
  if (append.fd < 0) return SAVE_CLOSE_FAILED;
  bool flushed = !fault_fires(FAULT_FSYNC);
  // A pipe or a terminal has nothing to flush.
  if (flushed && fsync(append.fd) != 0) flushed = !append.regular && errno == EINVAL;
  if (!flushed || fault_fires(FAULT_CLOSE)) return end_append(SAVE_CLOSE_FAILED);
  int fd = append.fd;
  append = AppendSession{};
  // The bytes are on the disk already; a close that still fails is told.
  return close(fd) == 0 ? SAVE_OK : SAVE_CLOSE_FAILED;
}
