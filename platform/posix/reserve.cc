/*
 * Tests a planned file size against the process limit, and claims disk blocks or, failing support
 * for that, compares the growth with free space.
 */
#include "platform/posix/reserve.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include "platform/posix/faults.h"

bool posix_exceeds_size_limit(uint64_t size) {
  struct rlimit limit;
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         size > limit.rlim_cur;
}

int posix_reserve_room(int fd, off_t old_size, uint64_t new_size) {
  // An injected fault keeps this value and so takes the free-space path below.
  int error = EOPNOTSUPP;
  if (!fault_fires(FAULT_RESERVE)) {
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(new_size)) == 0) return 0;
    error = errno;
  }
  if (error != EOPNOTSUPP && error != ENOSYS) return error;
  struct statvfs disk;
  if (fstatvfs(fd, &disk) != 0) return 0;  // the write will tell
  uint64_t room = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
  // Unsigned: new_size must be at least old_size, or the difference wraps to a huge number and
  // gives ENOSPC.
  return new_size - static_cast<uint64_t>(old_size) > room ? ENOSPC : 0;
}
