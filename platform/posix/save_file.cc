// Saving a file on POSIX so that a failure or a crash at any step never
// costs the old text. The usual way writes a new scratch file beside the
// target, flushes it, keeps the old text as the backup by a hard link when
// asked, and renames the scratch file over the target in one step. Where
// that would change what the file is (a directory the user may not write,
// a file with several links, an owner or an extended attribute that cannot
// be given back, something other than a regular file) the file is
// rewritten in place instead, with room for its new size reserved first and
// a flushed copy of the old text (NAME.kept) kept until the new text is on
// disk.
//
// Other programs may use the same derived names at the same moment (two
// editors saving notes.txt and notes.md share notes.$$$), so a file this
// side made is renamed or removed only while its name still leads to it.
#include "platform/posix/save_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/posix/faults.h"
#include "platform/posix/reserve.h"
#include "platform/posix/write_all.h"

namespace {

constexpr size_t PATH_SIZE = HOST_PATH_MAX + 1;
constexpr int MAX_LINK_HOPS = 40;
constexpr const char SCRATCH_EXTENSION[] = ".$$$";
constexpr const char BACKUP_EXTENSION[] = ".BAK";
// The copy of the old text kept while a file is rewritten in place; where
// that name is taken (an earlier copy not yet dealt with), .kept.1 to .kept.9.
constexpr const char KEPT_EXTENSION[] = ".kept";
constexpr int MAX_KEPT_NUMBER = 9;
// How long a pipe or device may take no bytes before its write fails.
constexpr int STALL_LIMIT_MS = 1000;

// Which file a name led to when this side made it. A handle on the file is
// held until the save ends, so that its inode cannot be freed and given to
// another program's new file under the same name.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  int hold = -1;
};

struct SaveSession {
  SaveWay way = SaveWay::NONE;
  int fd = -1;
  bool keep_backup = false;
  bool existed = false;   // a file stood under the name
  bool regular = true;
  bool gathered = false;  // in place: the writes wait in pending_text
  struct stat old = {};
  uint32_t size = 0;      // what the writes will add up to
  uint32_t written = 0;
  Identity scratch_id;
  Identity copy_id;
  char target[PATH_SIZE] = {};   // the name with its links resolved
  char directory[PATH_SIZE] = {};
  char scratch[PATH_SIZE] = {};
  char backup[PATH_SIZE] = {};   // empty: no backup is made
  char copy[PATH_SIZE] = {};     // in place: where the old text is kept
};

SaveSession session;
SaveWay last_way = SaveWay::NONE;
// Where the old text stayed after SAVE_OLD_TEXT_KEPT.
char kept_after_failure[PATH_SIZE];
uint8_t copy_area[65536];
// In place, the new text is gathered here and written in one go at the
// commit, so the file holds a mix of old and new for as short a time as
// can be. Larger texts are written as they come.
uint8_t pending_text[2 * 65536];
// Names and one value of extended attributes: the largest list and the
// largest value Linux allows.
char attribute_names[65536];
char attribute_value[65536];

// Every step that touches the disk passes here first, so a test can stop
// the process between any two of them.
void crash_point() {
  run_armed_action();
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

void remove_file(const char* name) {
  crash_point();
  unlink(name);
}

void close_quietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool identity_of(int fd, Identity* id) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  *id = Identity{st.st_dev, st.st_ino, fcntl(fd, F_DUPFD_CLOEXEC, 0)};
  return id->hold >= 0;
}

void release(Identity& id) { close_quietly(id.hold); }

// The name still leads to the file made (not to a link, nor to another
// program's file put there since).
bool name_holds(const char* name, const Identity& id) {
  struct stat st;
  return lstat(name, &st) == 0 && st.st_dev == id.device && st.st_ino == id.inode;
}

void remove_own(const char* name, const Identity& id) {
  crash_point();
  if (name_holds(name, id)) unlink(name);
}

bool rename_own(const char* from, const Identity& id, const char* to) {
  if (fault_fires(FAULT_RENAME) || !name_holds(from, id)) return false;
  return rename(from, to) == 0;
}

// Writes all of count bytes at offset (or at the file position when offset
// is negative). Returns 0, or the errno of the failure (ENOSPC for a write
// that stopped short). Injected write faults reach only the writes of the
// new text, not the copies made on the way.
int write_all(int fd, const uint8_t* area, size_t count, off_t offset, bool new_text) {
  if (count == 0) return 0;
  crash_point();
  if (new_text && fault_fires(FAULT_WRITE_ERROR)) return EIO;
  size_t chunk = count;
  bool cut_short = new_text && fault_fires(FAULT_WRITE_SHORT);
  if (cut_short) chunk /= 2;
  // A pipe or device opened without waiting that has no room is given
  // STALL_LIMIT_MS to take something: a reader that has stopped reading
  // must not hold the editor.
  WriteAllResult w = posix_write_all(fd, area, chunk, offset, STALL_LIMIT_MS);
  if (w.error != 0) return w.error;
  if (cut_short || w.written < chunk) return ENOSPC;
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

// A new file under a free name, holding the bytes of the open file from,
// flushed and closed; made is its identity. False with errno EEXIST where
// something already stands under the name.
bool copy_into(int from, const char* to, mode_t mode, Identity* made) {
  crash_point();
  int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = identity_of(fd, made) && fchmod(fd, mode) == 0;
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
  if (!ok) {
    remove_own(to, *made);
    release(*made);
  }
  return ok;
}

bool copy_file(const char* from, const char* to, mode_t mode, Identity* made) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool ok = copy_into(in, to, mode, made);
  close(in);
  return ok;
}

bool links_refused(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
         error == ENOSYS || error == EXDEV;
}

// The old text of the file being replaced becomes the backup: a hard link
// (a copy where links are refused) under a temporary name, then renamed
// over any older backup, which thus goes only once the new one is complete.
// The backup's scratch name, cleared of anything standing there (a link
// left by a crash would otherwise give the file a second link for good).
bool clear_backup_scratch(char* temporary) {
  if (!derived_name(session.backup, WHOLE_PART, SCRATCH_EXTENSION, temporary, PATH_SIZE)) {
    return false;
  }
  if (!make_distinct(temporary, PATH_SIZE, session.target, session.scratch)) return false;
  remove_file(temporary);
  return true;
}

bool make_backup(mode_t copy_mode) {
  char temporary[PATH_SIZE];
  if (!clear_backup_scratch(temporary)) return false;
  crash_point();
  // A link is the old file itself.
  Identity made{session.old.st_dev, session.old.st_ino};
  bool linked = false;
  if (fault_fires(FAULT_LINK)) {
    errno = EPERM;
  } else {
    linked = link(session.target, temporary) == 0;
  }
  if (!linked) {
    if (!links_refused(errno)) return false;
    if (!copy_file(session.target, temporary, copy_mode, &made)) return false;
  }
  crash_point();
  bool ok = rename_own(temporary, made, session.backup);
  if (!ok) remove_own(temporary, made);
  release(made);
  return ok;
}

bool directory_writable(const char* directory) {
  return faccessat(AT_FDCWD, directory, W_OK | X_OK, AT_EACCESS) == 0;
}

// ---- in place ----

// The name of the copy of target's old text: beside it (place 0) or in the
// home directory (place 1); number 0 gives NAME.kept, 1 to MAX_KEPT_NUMBER
// NAME.kept.N.
bool kept_name(const char* target, int place, int number, char* out) {
  char extension[sizeof(KEPT_EXTENSION) + 2];
  if (!copy_string(extension, sizeof(extension), KEPT_EXTENSION)) return false;
  if (number > 0) {
    size_t n = strlen(extension);
    extension[n] = '.';
    extension[n + 1] = static_cast<char>('0' + number);
    extension[n + 2] = 0;
  }
  size_t at = file_part_at(target);
  size_t length = at;
  if (place == 0) {
    memcpy(out, target, at);
  } else {
    const char* home = dos_home_directory();
    if (home == nullptr || home[0] == 0 || !copy_string(out, PATH_SIZE, home, "/")) return false;
    length = strlen(out);
  }
  return dos_derived_file_part(target + at, WHOLE_PART, extension, out + length,
                               PATH_SIZE - length);
}

// Gives the finished copy at temporary the first free kept name of the
// place, never over an earlier copy: a name taken holds one the user has
// not dealt with yet.
bool name_copy(const char* temporary, int place) {
  for (int number = 0; number <= MAX_KEPT_NUMBER; ++number) {
    if (!kept_name(session.target, place, number, session.copy)) return false;
    if (same_name(session.copy, session.target)) return false;
    crash_point();
    bool named = link(temporary, session.copy) == 0;
    if (!named && links_refused(errno)) {
      // No links here: a rename, where nothing stands under the name.
      struct stat st;
      named = lstat(session.copy, &st) != 0 && errno == ENOENT &&
              rename_own(temporary, session.copy_id, session.copy);
      if (named) return true;
      errno = EEXIST;
    }
    if (named) {
      remove_own(temporary, session.copy_id);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A flushed copy of the old text, beside the file, else in the home
// directory. It is made under a scratch name and named only once whole, so
// that a kept name always holds the whole old text.
bool keep_old_text() {
  // With /B the copy becomes the backup, which has the file's own mode.
  bool owner_mode = session.keep_backup && session.old.st_uid == geteuid();
  mode_t mode = owner_mode ? session.old.st_mode & 0777 : 0600;
  char temporary[PATH_SIZE];
  for (int place = 0; place < 2; ++place) {
    if (!kept_name(session.target, place, 0, session.copy) ||
        !derived_name(session.copy, WHOLE_PART, SCRATCH_EXTENSION, temporary, PATH_SIZE) ||
        same_name(temporary, session.target)) {
      continue;
    }
    remove_file(temporary);
    if (!copy_into(session.fd, temporary, mode, &session.copy_id)) continue;
    if (name_copy(temporary, place)) return true;
    remove_own(temporary, session.copy_id);
    release(session.copy_id);
  }
  session.copy[0] = 0;
  return false;
}

void drop_copy() {
  if (session.copy[0] != 0) remove_own(session.copy, session.copy_id);
  session.copy[0] = 0;
}

// Once the new text is on disk the copy has done its work: with /B it
// becomes the backup (in the copy's directory, over any older backup),
// else it goes. False where it could not become the backup: it then stays.
bool settle_copy() {
  if (!session.keep_backup || session.backup[0] == 0) {
    drop_copy();
    return true;
  }
  char backup[PATH_SIZE];
  size_t at = file_part_at(session.copy);
  memcpy(backup, session.copy, at);
  backup[at] = 0;
  if (!copy_string(backup + at, PATH_SIZE - at, session.backup + file_part_at(session.backup))) {
    return false;
  }
  crash_point();
  if (!rename_own(session.copy, session.copy_id, backup)) return false;
  session.copy[0] = 0;
  return true;
}

// Puts the old text back after a failed rewrite; the copy goes only when
// that worked.
bool restore_old_text() {
  if (session.fd < 0) session.fd = open(session.target, O_WRONLY | O_CLOEXEC);
  bool ok = false;
  if (session.fd >= 0 && session.copy[0] != 0 && !fault_fires(FAULT_RESTORE)) {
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
  return ok;
}

// Makes room for the new size before anything is written, so that a full
// disk or a file-size limit fails while the old text is still whole. The
// file's size and bytes stay as they are, so a crash here leaves the old
// text.
int reserve_room() {
  off_t old_size = session.old.st_size;
  if (static_cast<off_t>(session.size) <= old_size) return 0;
  if (posix_exceeds_size_limit(session.size)) return EFBIG;
  crash_point();
  return posix_reserve_room(session.fd, old_size, session.size);
}

uint8_t write_step(int error) { return posix_disk_full(error) ? SAVE_DISK_FULL : SAVE_WRITE_FAILED; }

// A begin that fails leaves the file as it was and no copy behind.
uint8_t fail_to_begin(uint8_t step) {
  close_quietly(session.fd);
  drop_copy();
  session.way = SaveWay::NONE;
  return step;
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
  bool backup = session.keep_backup && session.backup[0] != 0;
  char unused[PATH_SIZE];
  if (backup && !clear_backup_scratch(unused)) return fail_to_begin(SAVE_BACKUP_FAILED);
  if (!keep_old_text()) return fail_to_begin(backup ? SAVE_BACKUP_FAILED : SAVE_CREATE_FAILED);
  int error = reserve_room();
  if (error != 0) return fail_to_begin(write_step(error));
  session.gathered = session.size <= sizeof(pending_text);
  return SAVE_OK;
}

uint8_t fail_in_place(uint8_t step) {
  session.way = SaveWay::NONE;
  if (!session.regular) {
    close_quietly(session.fd);
    return step;
  }
  if (restore_old_text() || session.copy[0] == 0) return step;
  copy_string(kept_after_failure, PATH_SIZE, session.copy);
  return SAVE_OLD_TEXT_KEPT;
}

// The gathered text in one write. A shorter text first cuts the file to
// its new size, so that no step after the write can leave a tail of the
// old text behind it.
int write_gathered() {
  if (static_cast<off_t>(session.written) < session.old.st_size) {
    crash_point();
    if (ftruncate(session.fd, session.written) != 0) return errno;
  }
  return write_all(session.fd, pending_text, session.written, 0, true);
}

uint8_t commit_in_place() {
  if (session.regular && session.gathered) {
    int error = write_gathered();
    if (error != 0) return fail_in_place(write_step(error));
  } else if (session.regular) {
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
  session.way = SaveWay::NONE;
  if (session.regular && !settle_copy()) return SAVE_BACKUP_FAILED;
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
  remove_own(session.scratch, session.scratch_id);
  session.way = SaveWay::NONE;
}

uint8_t begin_replace() {
  remove_file(session.scratch);
  crash_point();
  if (fault_fires(FAULT_OPEN)) return SAVE_CREATE_FAILED;
  session.fd = open(session.scratch, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (session.fd < 0) return SAVE_CREATE_FAILED;
  struct stat made;
  if (fstat(session.fd, &made) != 0 || !identity_of(session.fd, &session.scratch_id)) {
    close_quietly(session.fd);
    remove_file(session.scratch);
    return SAVE_CREATE_FAILED;
  }
  session.way = SaveWay::REPLACE;
  last_way = SaveWay::REPLACE;
  if (!session.existed) {
    fchmod(session.fd, creation_mode());  // a failure leaves it owner-only
    return SAVE_OK;
  }
  bool kept = true;
  if (made.st_uid != session.old.st_uid || made.st_gid != session.old.st_gid) {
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
      !make_backup(session.old.st_mode & 0777)) {
    abandon_scratch();
    return SAVE_BACKUP_FAILED;
  }
  crash_point();
  if (!rename_own(session.scratch, session.scratch_id, session.target)) {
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

uint8_t begin_save(const char* name, bool keep_backup, uint32_t size) {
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

uint8_t write_text(const void* area, uint32_t count) {
  if (session.way == SaveWay::NONE) return SAVE_WRITE_FAILED;
  bool in_place = session.way == SaveWay::IN_PLACE;
  off_t offset = in_place && session.regular ? static_cast<off_t>(session.written) : -1;
  if (in_place && session.gathered) {
    if (count > sizeof(pending_text) - session.written) return fail_in_place(SAVE_WRITE_FAILED);
    memcpy(pending_text + session.written, area, count);
    session.written += count;
    return SAVE_OK;
  }
  int error = write_all(session.fd, static_cast<const uint8_t*>(area), count, offset, true);
  if (error == 0) {
    session.written += count;
    return SAVE_OK;
  }
  uint8_t step = write_step(error);
  if (in_place) return fail_in_place(step);
  abandon_scratch();
  return step;
}

uint8_t commit_save() {
  switch (session.way) {
    case SaveWay::REPLACE: return commit_replace();
    case SaveWay::IN_PLACE: return commit_in_place();
    case SaveWay::NONE: break;
  }
  return SAVE_CLOSE_FAILED;
}

// Once a save has ended (or failed), its files need holding no longer.
uint8_t released_when_ended(uint8_t step) {
  if (step != SAVE_OK || session.way == SaveWay::NONE) {
    release(session.scratch_id);
    release(session.copy_id);
  }
  return step;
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
  released_when_ended(SAVE_CLOSE_FAILED);
  return released_when_ended(begin_save(name, keep_backup, size));
}

uint8_t dos_save_write(const void* area, uint32_t count) {
  return released_when_ended(write_text(area, count));
}

uint8_t dos_save_commit() { return released_when_ended(commit_save()); }

const char* dos_save_kept_copy() { return kept_after_failure; }

bool dos_find_kept_copy(const char* name, char* out, size_t size) {
  char target[PATH_SIZE];
  if (name[0] == 0 || !resolve_links(name, target)) return false;
  char candidate[PATH_SIZE];
  for (int place = 0; place < 2; ++place) {
    for (int number = 0; number <= MAX_KEPT_NUMBER; ++number) {
      if (!kept_name(target, place, number, candidate)) break;
      struct stat st;
      if (lstat(candidate, &st) == 0 && S_ISREG(st.st_mode)) {
        return copy_string(out, size, candidate);
      }
    }
  }
  return false;
}
