// Saving a file on POSIX so that a failure or a crash at any step never
// costs the old text. The usual way writes a new scratch file beside the
// target, flushes it, keeps the old text as the backup by a hard link when
// asked, and renames the scratch file over the target in one step. Where
// that would change what the file is (a directory the user may not write,
// a file with several links, an owner or an extended attribute that cannot
// be given back, something other than a regular file) the file is
// rewritten in place instead, with its new size reserved first and a
// flushed copy of the old text kept until the new text is on disk.
#include "platform/posix/save_file.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/posix/faults.h"

namespace {

constexpr size_t PATH_SIZE = HOST_PATH_MAX + 1;
constexpr int MAX_LINK_HOPS = 40;
constexpr const char SCRATCH_EXTENSION[] = ".$$$";
constexpr const char BACKUP_EXTENSION[] = ".BAK";
// How long a pipe or device may take no bytes before its write fails.
constexpr int64_t STALL_LIMIT_MS = 1000;

struct SaveSession {
  SaveWay way = SaveWay::NONE;
  int fd = -1;
  bool keep_backup = false;
  bool existed = false;   // a file stood under the name
  bool regular = true;
  bool copy_is_backup = false;
  struct stat old = {};
  uint32_t size = 0;      // what the writes will add up to
  uint32_t written = 0;
  char target[PATH_SIZE] = {};   // the name with its links resolved
  char directory[PATH_SIZE] = {};
  char scratch[PATH_SIZE] = {};
  char backup[PATH_SIZE] = {};   // empty: no backup is made
  char copy[PATH_SIZE] = {};     // in place: where the old text is kept
};

SaveSession session;
SaveWay last_way = SaveWay::NONE;
uint8_t copy_area[65536];
// Names and one value of extended attributes: the largest list and the
// largest value Linux allows.
char attribute_names[65536];
char attribute_value[65536];
const uint8_t zero_area[4096] = {};

// Every step that touches the disk passes here first, so a test can stop
// the process between any two of them.
void crash_point() {
  if (fault_fires(FAULT_CRASH)) _exit(SAVE_CRASH_STATUS);
}

bool copy_string(char* out, size_t size, const char* a, const char* b = "", const char* c = "") {
  size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
  if (la + lb + lc >= size) return false;
  memcpy(out, a, la);
  memcpy(out + la, b, lb);
  memcpy(out + la + lb, c, lc);
  out[la + lb + lc] = 0;
  return true;
}

size_t file_part_at(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

bool directory_of(const char* path, char* out, size_t size) {
  size_t at = file_part_at(path);
  if (at == 0) return copy_string(out, size, ".");
  if (at >= size) return false;
  memcpy(out, path, at);
  out[at] = 0;
  return true;
}

bool same_name(const char* a, const char* b) { return strcmp(a, b) == 0; }

constexpr size_t WHOLE_PART = SIZE_MAX;

// out = path's directory part, then a file part made of the first keep
// bytes of path's (WHOLE_PART: all of it) and extension, shortened where
// the file system would refuse it.
bool derived_name(const char* path, size_t keep, const char* extension, char* out, size_t size) {
  size_t at = file_part_at(path);
  if (at >= size) return false;
  memcpy(out, path, at);
  return dos_derived_file_part(path + at, keep, extension, out + at, size - at);
}

// Appends '$' until the name differs from both others.
bool make_distinct(char* name, size_t size, const char* a, const char* b) {
  while (same_name(name, a) || same_name(name, b)) {
    size_t n = strlen(name);
    if (n + 1 >= size) return false;
    name[n] = '$';
    name[n + 1] = 0;
  }
  return true;
}

// Follows a chain of symbolic links to the name of the file itself (which
// need not exist yet).
bool resolve_links(const char* name, char* out) {
  if (!copy_string(out, PATH_SIZE, name)) return false;
  for (int hop = 0;; ++hop) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (hop == MAX_LINK_HOPS) return false;
    char link[PATH_SIZE];
    ssize_t n = readlink(out, link, sizeof(link));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(link)) return false;
    link[n] = 0;
    if (link[0] == '/') {
      memcpy(out, link, static_cast<size_t>(n) + 1);
    } else {
      char base[PATH_SIZE];
      size_t at = file_part_at(out);
      memcpy(base, out, at);
      base[at] = 0;
      if (!copy_string(out, PATH_SIZE, base, link)) return false;
    }
  }
}

bool is_disk_full(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

void remove_file(const char* name) {
  crash_point();
  unlink(name);
}

void close_quietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int64_t now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One write of up to count bytes. A pipe or device opened without waiting
// that has no room is given STALL_LIMIT_MS to take something: a reader
// that has stopped reading must not hold the editor.
ssize_t write_some(int fd, const uint8_t* area, size_t count, off_t offset) {
  int64_t deadline = -1;
  for (;;) {
    ssize_t n = offset < 0 ? write(fd, area, count) : pwrite(fd, area, count, offset);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return -1;
    int64_t now = now_ms();
    if (deadline < 0) deadline = now + STALL_LIMIT_MS;
    if (now >= deadline) {
      errno = EAGAIN;
      return -1;
    }
    struct pollfd room = {fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(deadline - now));  // whatever it says, write again
  }
}

// Writes all of count bytes at offset (or at the file position when offset
// is negative). Returns 0, or the errno of the failure (ENOSPC for a write
// that stopped short). Injected write faults reach only the writes of the
// new text, not the copies made on the way.
int write_all(int fd, const uint8_t* area, size_t count, off_t offset, bool new_text) {
  while (count > 0) {
    crash_point();
    if (new_text && fault_fires(FAULT_WRITE_ERROR)) return EIO;
    size_t chunk = count;
    bool cut_short = new_text && fault_fires(FAULT_WRITE_SHORT);
    if (cut_short) chunk /= 2;
    ssize_t n = write_some(fd, area, chunk, offset);
    if (n < 0) return errno;
    if (cut_short || n == 0) return ENOSPC;
    area += n;
    count -= static_cast<size_t>(n);
    if (offset >= 0) offset += n;
  }
  return 0;
}

bool flush_and_close(int& fd, bool new_text) {
  crash_point();
  bool ok = !(new_text && fault_fires(FAULT_FSYNC)) && fsync(fd) == 0;
  crash_point();
  bool closed = !(new_text && fault_fires(FAULT_CLOSE));
  if (close(fd) != 0) closed = false;
  fd = -1;
  return ok && closed;
}

void flush_directory(const char* directory) {
  // The rename has already taken effect; a directory that cannot be
  // flushed (some file systems refuse) changes nothing about the result.
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A new file holding the bytes of the open file from, flushed and closed.
bool copy_into(int from, const char* to, mode_t mode) {
  remove_file(to);
  crash_point();
  int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  off_t at = 0;
  while (ok) {
    ssize_t n = pread(from, copy_area, sizeof(copy_area), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write_all(fd, copy_area, static_cast<size_t>(n), -1, false) == 0;
    at += n;
  }
  if (!flush_and_close(fd, false)) ok = false;
  if (!ok) remove_file(to);
  return ok;
}

bool copy_file(const char* from, const char* to, mode_t mode) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool ok = copy_into(in, to, mode);
  close(in);
  return ok;
}

bool links_refused(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
         error == ENOSYS || error == EXDEV;
}

// The old text of source becomes the backup: a hard link (a copy where
// links are refused, or where the old file is about to be rewritten) under
// a temporary name, then renamed over any older backup, which thus goes
// only once the new one is complete.
bool make_backup(const char* source, const char* backup, mode_t copy_mode, bool may_link) {
  char temporary[PATH_SIZE];
  if (!derived_name(backup, WHOLE_PART, SCRATCH_EXTENSION, temporary, sizeof(temporary))) {
    return false;
  }
  if (!make_distinct(temporary, sizeof(temporary), session.target, session.scratch)) return false;
  remove_file(temporary);
  crash_point();
  bool linked = false;
  if (!may_link || fault_fires(FAULT_LINK)) {
    errno = EPERM;
  } else {
    linked = link(source, temporary) == 0;
  }
  if (!linked) {
    if (!links_refused(errno)) return false;
    if (!copy_file(source, temporary, copy_mode)) return false;
  }
  crash_point();
  if (fault_fires(FAULT_RENAME) || rename(temporary, backup) != 0) {
    remove_file(temporary);
    return false;
  }
  return true;
}

bool directory_writable(const char* directory) {
  return faccessat(AT_FDCWD, directory, W_OK | X_OK, AT_EACCESS) == 0;
}

// ---- in place ----

// Where the in-place way keeps the old text: beside the file, else in the
// home directory. With a backup asked for, the copy is the backup.
bool keep_old_text() {
  const char* name = session.keep_backup && session.backup[0] != 0 ? session.backup
                                                                     : session.scratch;
  session.copy_is_backup = name == session.backup;
  mode_t same_owner_mode = session.old.st_mode & 0777;
  mode_t mode = session.copy_is_backup && session.old.st_uid == geteuid() ? same_owner_mode
                                                                          : 0600;
  const char* home = dos_home_directory();
  for (int place = 0; place < 2; ++place) {
    if (place == 0) {
      if (!copy_string(session.copy, PATH_SIZE, name)) continue;
    } else {
      if (home == nullptr || home[0] == 0) break;
      if (!copy_string(session.copy, PATH_SIZE, home, "/", name + file_part_at(name))) break;
      if (same_name(session.copy, session.target)) break;
    }
    bool ok;
    if (session.copy_is_backup) {
      ok = make_backup(session.target, session.copy, mode, false);
    } else {
      ok = copy_into(session.fd, session.copy, mode);
    }
    if (ok) return true;
  }
  session.copy[0] = 0;
  return false;
}

void drop_copy() {
  if (session.copy[0] != 0 && !session.copy_is_backup) remove_file(session.copy);
  session.copy[0] = 0;
}

// Puts the old text back after a failed rewrite; the copy goes only when
// that worked.
void restore_old_text() {
  if (session.fd < 0) session.fd = open(session.target, O_WRONLY | O_CLOEXEC);
  bool ok = false;
  if (session.fd >= 0 && session.copy[0] != 0) {
    int in = open(session.copy, O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
      ok = true;
      off_t at = 0;
      for (;;) {
        ssize_t n = pread(in, copy_area, sizeof(copy_area), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          ok = n == 0;
          break;
        }
        if (write_all(session.fd, copy_area, static_cast<size_t>(n), at, false) != 0) {
          ok = false;
          break;
        }
        at += n;
      }
      close(in);
      if (ok) ok = ftruncate(session.fd, session.old.st_size) == 0 && fsync(session.fd) == 0;
    }
  }
  close_quietly(session.fd);
  if (ok) drop_copy();
}

// Grows the file to the new size before anything is written, so that a
// full disk fails while the old text is still whole.
int reserve_size() {
  off_t old_size = session.old.st_size;
  if (session.size <= old_size) return 0;
  crash_point();
  if (fallocate(session.fd, 0, 0, session.size) == 0) return 0;
  int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) {
    off_t at = old_size;
    error = 0;
    while (error == 0 && at < static_cast<off_t>(session.size)) {
      size_t chunk = sizeof(zero_area);
      if (static_cast<off_t>(session.size) - at < static_cast<off_t>(chunk)) {
        chunk = static_cast<size_t>(session.size - at);
      }
      error = write_all(session.fd, zero_area, chunk, at, false);
      at += static_cast<off_t>(chunk);
    }
    if (error == 0) return 0;
  }
  if (ftruncate(session.fd, old_size) != 0) {
    // The file could not be given its old size back: put the text back.
    restore_old_text();
  }
  return error;
}

uint8_t begin_in_place() {
  crash_point();
  if (fault_fires(FAULT_OPEN)) return SAVE_CREATE_FAILED;
  // Read as well as written: the copy of the old text is taken from it.
  int flags = O_CLOEXEC | O_NOCTTY | (session.regular ? O_RDWR : O_WRONLY | O_NONBLOCK);
  session.fd = open(session.target, flags);
  if (session.fd < 0) return SAVE_CREATE_FAILED;
  session.way = SaveWay::IN_PLACE;
  last_way = SaveWay::IN_PLACE;
  if (!session.regular) return SAVE_OK;  // nothing to keep or reserve
  if (!keep_old_text()) {
    close_quietly(session.fd);
    session.way = SaveWay::NONE;
    return session.keep_backup && session.backup[0] != 0 ? SAVE_BACKUP_FAILED
                                                        : SAVE_CREATE_FAILED;
  }
  int error = reserve_size();
  if (error != 0) {
    close_quietly(session.fd);
    drop_copy();
    session.way = SaveWay::NONE;
    return is_disk_full(error) ? SAVE_DISK_FULL : SAVE_WRITE_FAILED;
  }
  return SAVE_OK;
}

uint8_t fail_in_place(uint8_t step) {
  restore_old_text();
  session.way = SaveWay::NONE;
  return step;
}

uint8_t commit_in_place() {
  if (session.regular) {
    crash_point();
    if (ftruncate(session.fd, session.written) != 0) return fail_in_place(SAVE_WRITE_FAILED);
  }
  crash_point();
  bool flushed = !fault_fires(FAULT_FSYNC);
  if (flushed && fsync(session.fd) != 0) flushed = !session.regular && errno == EINVAL;
  crash_point();
  bool closed = !fault_fires(FAULT_CLOSE);
  if (close(session.fd) != 0) closed = false;
  session.fd = -1;
  if (!flushed || !closed) return fail_in_place(SAVE_CLOSE_FAILED);
  drop_copy();
  session.way = SaveWay::NONE;
  return SAVE_OK;
}

// ---- replace ----

bool no_attributes_here(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Where the name after the one at at starts, in a list from listxattr
// (each name ends with a zero byte).
ssize_t next_name(const char* list, ssize_t at) {
  return at + static_cast<ssize_t>(strlen(list + at)) + 1;
}

bool list_holds(const char* list, ssize_t length, const char* name) {
  for (ssize_t at = 0; at < length; at = next_name(list, at)) {
    if (same_name(list + at, name)) return true;
  }
  return false;
}

// Gives the scratch file exactly the old file's extended attributes (ACLs,
// user attributes, security labels), taking away any it was born with
// that the old file lacks (an ACL inherited from the directory). False
// where one cannot be read whole or is refused: replacing would then
// change what the file is.
bool carry_attributes() {
  ssize_t length = listxattr(session.target, attribute_names, sizeof(attribute_names));
  if (length < 0) {
    if (!no_attributes_here(errno)) return false;
    length = 0;
  }
  for (ssize_t at = 0; at < length; at = next_name(attribute_names, at)) {
    const char* name = attribute_names + at;
    ssize_t size = getxattr(session.target, name, attribute_value, sizeof(attribute_value));
    if (size < 0 && errno == ENODATA) continue;  // gone since the listing
    if (size < 0) return false;
    crash_point();
    if (fault_fires(FAULT_ATTRIBUTE)) return false;
    if (fsetxattr(session.fd, name, attribute_value, static_cast<size_t>(size), 0) != 0) {
      return false;
    }
  }
  // The value area is free again: it holds the scratch file's own list.
  ssize_t own = flistxattr(session.fd, attribute_value, sizeof(attribute_value));
  if (own < 0) return no_attributes_here(errno);
  for (ssize_t at = 0; at < own; at = next_name(attribute_value, at)) {
    const char* name = attribute_value + at;
    if (list_holds(attribute_names, length, name)) continue;
    crash_point();
    if (fremovexattr(session.fd, name) != 0 && errno != ENODATA) return false;
  }
  return true;
}

void abandon_scratch() {
  close_quietly(session.fd);
  remove_file(session.scratch);
  session.way = SaveWay::NONE;
}

uint8_t begin_replace() {
  remove_file(session.scratch);
  crash_point();
  if (fault_fires(FAULT_OPEN)) return SAVE_CREATE_FAILED;
  session.fd = open(session.scratch, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (session.fd < 0) return SAVE_CREATE_FAILED;
  session.way = SaveWay::REPLACE;
  last_way = SaveWay::REPLACE;
  if (!session.existed) {
    fchmod(session.fd, creation_mode());  // a failure leaves it owner-only
    return SAVE_OK;
  }
  struct stat now;
  bool kept = fstat(session.fd, &now) == 0;
  if (kept && (now.st_uid != session.old.st_uid || now.st_gid != session.old.st_gid)) {
    crash_point();
    kept = fchown(session.fd, session.old.st_uid, session.old.st_gid) == 0;
  }
  // After the owner: changing the owner clears the set-id bits.
  crash_point();
  if (kept) kept = fchmod(session.fd, session.old.st_mode & 07777) == 0;
  // Last: an ACL sets the group bits of the mode too, and so lands exact.
  if (kept) kept = carry_attributes();
  if (kept) return SAVE_OK;
  abandon_scratch();
  return begin_in_place();
}

uint8_t commit_replace() {
  if (!flush_and_close(session.fd, true)) {
    abandon_scratch();
    return SAVE_CLOSE_FAILED;
  }
  if (session.keep_backup && session.existed && session.backup[0] != 0 &&
      !make_backup(session.target, session.backup, session.old.st_mode & 0777, true)) {
    abandon_scratch();
    return SAVE_BACKUP_FAILED;
  }
  crash_point();
  if (fault_fires(FAULT_RENAME) || rename(session.scratch, session.target) != 0) {
    abandon_scratch();
    return SAVE_RENAME_FAILED;
  }
  flush_directory(session.directory);
  session.way = SaveWay::NONE;
  return SAVE_OK;
}

bool build_names() {
  const char* target = session.target;
  if (target[file_part_at(target)] == 0) return false;  // no file part
  if (!directory_of(target, session.directory, PATH_SIZE)) return false;
  if (!scratch_name(target, session.scratch, PATH_SIZE)) return false;
  if (!side_name(target, BACKUP_EXTENSION, session.backup, PATH_SIZE)) return false;
  // A file that is itself NAME.BAK has no backup of its own.
  if (same_name(session.backup, target)) session.backup[0] = 0;
  return true;
}

}  // namespace

SaveWay last_save_way() { return last_way; }

bool side_name(const char* path, const char* extension, char* out, size_t size) {
  size_t at = file_part_at(path);
  size_t stem = at;
  while (path[stem] == '.') ++stem;  // leading dots belong to the name
  while (path[stem] != 0 && path[stem] != '.') ++stem;
  return derived_name(path, stem - at, extension, out, size);
}

bool scratch_name(const char* path, char* out, size_t size) {
  if (!side_name(path, SCRATCH_EXTENSION, out, size)) return false;
  if (!same_name(out, path)) return true;
  // A name that is already someone's scratch name: the whole of it, once
  // more with the extension. Should even that come back as path (a name
  // built to be its own shortened form), there is no safe scratch name.
  if (!derived_name(path, WHOLE_PART, SCRATCH_EXTENSION, out, size)) return false;
  return !same_name(out, path);
}

uint8_t dos_save_begin(const char* name, bool keep_backup, uint32_t size) {
  close_quietly(session.fd);
  session = SaveSession{};
  session.keep_backup = keep_backup;
  session.size = size;
  if (name[0] == 0 || !resolve_links(name, session.target)) return SAVE_CREATE_FAILED;
  if (!build_names()) return SAVE_CREATE_FAILED;
  if (stat(session.target, &session.old) == 0) {
    session.existed = true;
  } else if (errno != ENOENT) {
    return SAVE_CREATE_FAILED;
  }
  if (!session.existed) return begin_replace();
  // Read-only is the mode's lack of every write bit, whoever saves (root too).
  if ((session.old.st_mode & 0222) == 0) return SAVE_READ_ONLY;
  session.regular = S_ISREG(session.old.st_mode);
  if (!session.regular || session.old.st_nlink > 1 || !directory_writable(session.directory)) {
    return begin_in_place();
  }
  return begin_replace();
}

uint8_t dos_save_write(const void* area, uint32_t count) {
  if (session.way == SaveWay::NONE) return SAVE_WRITE_FAILED;
  bool in_place = session.way == SaveWay::IN_PLACE;
  off_t offset = in_place && session.regular ? static_cast<off_t>(session.written) : -1;
  int error = write_all(session.fd, static_cast<const uint8_t*>(area), count, offset, true);
  if (error == 0) {
    session.written += count;
    return SAVE_OK;
  }
  uint8_t step = is_disk_full(error) ? SAVE_DISK_FULL : SAVE_WRITE_FAILED;
  if (in_place) return fail_in_place(step);
  abandon_scratch();
  return step;
}

uint8_t dos_save_commit() {
  switch (session.way) {
    case SaveWay::REPLACE: return commit_replace();
    case SaveWay::IN_PLACE: return commit_in_place();
    case SaveWay::NONE: break;
  }
  return SAVE_CLOSE_FAILED;
}
