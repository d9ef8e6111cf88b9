// "Write all of this" over the write system call, for the DOS services
// and saving: retries after a signal and after a partial write.
#pragma once
#include <cstddef>
#include <cstdint>

struct WriteAllResult {
  size_t written;
  int error;  // the errno of a failing write; 0 when all is written, or when a write took nothing
};

// Writes count bytes to fd, at offset, or at the file position when
// offset is negative. A descriptor opened without waiting that has no room
// (EAGAIN) is given stall_ms to take something after each write that made
// progress; 0 gives it none.
WriteAllResult posix_write_all(int fd, const void* bytes, size_t count, int64_t offset, int stall_ms);

// Whether a write's errno means no room: a full disk, a quota, a file-size limit.
bool posix_disk_full(int error);
