// Making room on the disk before a file grows, so that a full disk or a
// file-size limit fails while the file still holds its old bytes. Shared
// by saving in place and by appending.
#pragma once
#include <sys/types.h>

#include <cstdint>

// True when the process may not make a file of size bytes (RLIMIT_FSIZE).
bool posix_exceeds_size_limit(uint64_t size);
// Reserves the blocks for the file at fd to grow from old_size to
// new_size bytes; its size and bytes stay as they are. Where the file
// system cannot reserve, at least the room must be free now. Returns 0 or
// the errno (ENOSPC for too little room).
int posix_reserve_room(int fd, off_t old_size, uint64_t new_size);
