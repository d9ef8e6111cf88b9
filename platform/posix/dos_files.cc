// The DOS file and memory services on POSIX, shared by both hosts: real
// files, with each failure turned into the DOS error code the editor
// tells apart, and every call open to fault injection.
#include "platform/posix/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/posix/faults.h"
#include "platform/posix/write_all.h"

namespace {

constexpr size_t BLOCK_SIZE = 65536;
constexpr int MAX_TRACKED_BLOCKS = 256;
constexpr int MAX_TRACKED_HANDLES = 4096;

struct LiveBlock {
  uint8_t* block;
  bool for_run;
};
LiveBlock live_blocks[MAX_TRACKED_BLOCKS] = {};
bool blocks_for_run = false;
bool (*ending_signal_came)() = nullptr;
bool live_handles[MAX_TRACKED_HANDLES] = {};

void track_handle(int fd, bool open) {
  if (fd >= 0 && fd < MAX_TRACKED_HANDLES) live_handles[fd] = open;
}

// True when the directory that would hold the name exists. The name's
// trailing slashes belong to its last name, not to the directory.
bool directory_part_exists(const char* name) {
  size_t length = std::strlen(name);
  while (length > 1 && name[length - 1] == '/') --length;
  size_t slash = length;
  while (slash > 0 && name[slash - 1] != '/') --slash;
  if (slash == 0) return true;  // the current directory
  char directory[HOST_PATH_MAX + 1];
  if (slash > sizeof directory - 1) return false;
  std::memcpy(directory, name, slash);
  directory[slash] = '\0';
  struct stat info;
  return stat(directory, &info) == 0;
}

int open_retrying(const char* name, int flags, mode_t mode) {
  int fd;
  do fd = open(name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

unsigned short dos_error_for(int error, const char* name) {
  switch (error) {
    case 0: return DOS_OK;
    case ENOENT: return name && directory_part_exists(name) ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
    case ENOTDIR: return DOS_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return DOS_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return DOS_NO_HANDLE;
    case ENOMEM: return DOS_NOT_ENOUGH_MEMORY;
    default: return DOS_GENERAL_FAILURE;
  }
}

uint16_t dos_open(const char* name, uint8_t mode, int* handle) {
  *handle = -1;
  if (fault_fires(FAULT_OPEN)) return DOS_ACCESS_DENIED;
  // The open itself never waits: a named pipe with no writer would
  // otherwise hold the editor before its first screen.
  int flags = (mode == OPEN_READ_WRITE ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = open_retrying(name, flags, 0);
  if (fd < 0) return dos_error_for(errno, name);
  struct stat info;
  bool known = fstat(fd, &info) == 0;
  // A directory opens for reading on POSIX; to DOS it is no file at all,
  // and neither is a socket.
  if (known && (S_ISDIR(info.st_mode) || S_ISSOCK(info.st_mode))) {
    close(fd);
    return DOS_ACCESS_DENIED;
  }
  // A pipe is read to its end, so its reads may wait for the writer's
  // data; a character device keeps to what it has now.
  bool device = known && S_ISCHR(info.st_mode);
  if (!device && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return DOS_GENERAL_FAILURE;
  }
  track_handle(fd, true);
  *handle = fd;
  return DOS_OK;
}

uint16_t dos_create_new(const char* name, int* handle) {
  *handle = -1;
  if (fault_fires(FAULT_OPEN)) return DOS_ACCESS_DENIED;
  int fd = open_retrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    // Whatever stands under the name (file, link, directory) is in the way.
    if (errno == EEXIST || errno == ELOOP) return DOS_ACCESS_DENIED;
    return dos_error_for(errno, name);
  }
  track_handle(fd, true);
  *handle = fd;
  return DOS_OK;
}

// Fills the request unless the file ends first, so a short count always
// means the end of the file, also on pipes and slow devices. A device
// opened without waiting ends where it has nothing more to give now.
uint16_t dos_read(int handle, void* area, uint16_t count, uint16_t* done) {
  *done = 0;
  if (fault_fires(FAULT_READ)) return DOS_GENERAL_FAILURE;
  uint8_t* at = static_cast<uint8_t*>(area);
  size_t total = 0;
  while (total < count) {
    ssize_t n = read(handle, at + total, count - total);
    if (n < 0) {
      bool give_way = errno == EINTR && ending_signal_came != nullptr && ending_signal_came();
      if (errno == EINTR && !give_way) continue;
      if (errno == EAGAIN) break;
      *done = static_cast<uint16_t>(total);
      return dos_error_for(errno, nullptr);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  *done = static_cast<uint16_t>(total);
  return DOS_OK;
}

void dos_files_give_way_when(bool (*ending)()) { ending_signal_came = ending; }

uint16_t dos_write(int handle, const void* area, uint16_t count, uint16_t* done) {
  *done = 0;
  // Both points count every write, so the nth write is the nth at each.
  bool fails = fault_fires(FAULT_WRITE_ERROR);
  bool comes_up_short = fault_fires(FAULT_WRITE_SHORT);
  if (fails) return DOS_GENERAL_FAILURE;
  size_t wanted = comes_up_short ? static_cast<size_t>(count) / 2 : count;
  // Writing never waits for a pipe or device that has no room.
  WriteAllResult w = posix_write_all(handle, area, wanted, -1, 0);
  *done = static_cast<uint16_t>(w.written);
  // A full disk (or a quota or size limit) is reported as DOS reports it:
  // a write that comes up short, not an error.
  if (w.error != 0 && !posix_disk_full(w.error)) return dos_error_for(w.error, nullptr);
  return DOS_OK;
}

uint16_t dos_close(int handle) {
  bool fails = fault_fires(FAULT_CLOSE);
  track_handle(handle, false);
  // On Linux the handle is released even when close reports EINTR, so a
  // retry could close a handle opened meanwhile: never retry.
  int result = close(handle);
  if (fails) return DOS_GENERAL_FAILURE;
  if (result < 0 && errno != EINTR) return dos_error_for(errno, nullptr);
  return DOS_OK;
}

uint16_t dos_flush(int handle) {
  if (fault_fires(FAULT_FSYNC)) return DOS_GENERAL_FAILURE;
  int result;
  do result = fsync(handle);
  while (result < 0 && errno == EINTR);
  return result < 0 ? dos_error_for(errno, nullptr) : DOS_OK;
}

uint16_t dos_seek_end(int handle) {
  if (lseek(handle, 0, SEEK_END) < 0) return dos_error_for(errno, nullptr);
  return DOS_OK;
}

namespace {

int stat_retrying(const char* name, struct stat* info) {
  int result;
  do result = stat(name, info);
  while (result < 0 && errno == EINTR);
  return result;
}

void take_stamp(const struct stat& info, FileStamp* stamp) {
  stamp->kind = S_ISREG(info.st_mode) ? FILE_REGULAR : FILE_OTHER;
  stamp->device = static_cast<uint64_t>(info.st_dev);
  stamp->inode = static_cast<uint64_t>(info.st_ino);
  stamp->size = static_cast<uint64_t>(info.st_size);
  stamp->modified_seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp->modified_nanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
}

}  // namespace

uint16_t dos_get_attributes(const char* name, uint8_t* attributes) {
  *attributes = 0;
  struct stat info;
  if (stat_retrying(name, &info) < 0) return dos_error_for(errno, name);
  uint8_t bits = ATTR_ARCHIVE;
  // Read-only by the mode alone: root could write anyway, but the file
  // was plainly marked not to be written.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) bits |= ATTR_READ_ONLY;
  *attributes = bits;
  return DOS_OK;
}

uint16_t dos_file_stamp(const char* name, FileStamp* stamp) {
  *stamp = FileStamp{};
  struct stat info;
  if (stat_retrying(name, &info) < 0) return dos_error_for(errno, name);
  take_stamp(info, stamp);
  return DOS_OK;
}

uint16_t dos_handle_stamp(int handle, FileStamp* stamp) {
  *stamp = FileStamp{};
  struct stat info;
  if (fstat(handle, &info) < 0) return dos_error_for(errno, nullptr);
  take_stamp(info, stamp);
  return DOS_OK;
}

uint16_t dos_delete(const char* name) {
  if (fault_fires(FAULT_DELETE)) return DOS_ACCESS_DENIED;
  int result;
  do result = unlink(name);
  while (result < 0 && errno == EINTR);
  if (result < 0) return dos_error_for(errno, name);
  return DOS_OK;
}

uint8_t* dos_allocate_block() {
  if (fault_fires(FAULT_ALLOCATE)) return nullptr;
  auto* block = static_cast<uint8_t*>(std::calloc(1, BLOCK_SIZE));
  if (!block) return nullptr;
  for (LiveBlock& slot : live_blocks) {
    if (!slot.block) {
      slot = {block, blocks_for_run};
      break;
    }
  }
  return block;
}

void dos_free_block(uint8_t* block) {
  if (!block) return;
  for (LiveBlock& slot : live_blocks) {
    if (slot.block == block) slot = {};
  }
  std::free(block);
}

// Only HOME: the password file needs the name service, which is neither
// safe in a signal handler nor there in a static program.
const char* dos_home_directory() {
  const char* home = dos_environment_value("HOME");
  if (home && home[0] == '/') return home;
  return nullptr;
}

int dos_blocks_in_use() {
  int count = 0;
  for (const LiveBlock& slot : live_blocks) count += slot.block != nullptr;
  return count;
}

void dos_blocks_for_run(bool on) { blocks_for_run = on; }

int dos_run_blocks_held() {
  int count = 0;
  for (const LiveBlock& slot : live_blocks) count += slot.block && slot.for_run;
  return count;
}

void dos_free_run_blocks() {
  for (LiveBlock& slot : live_blocks) {
    if (!slot.for_run) continue;
    std::free(slot.block);
    slot = {};
  }
}

int dos_handles_open() {
  int count = 0;
  for (bool open : live_handles) count += open;
  return count;
}

void dos_close_all_handles() {
  for (int fd = 0; fd < MAX_TRACKED_HANDLES; ++fd) {
    if (live_handles[fd]) close(fd);
    live_handles[fd] = false;
  }
}
