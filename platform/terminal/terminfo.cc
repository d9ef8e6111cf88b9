// A small reader of compiled terminfo entries: enough to learn which byte
// the terminal's Backspace key sends, without a curses library.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/key_decoder.h"

namespace {

constexpr int MAGIC_LEGACY = 0432;       // 16-bit numbers
constexpr int MAGIC_EXTENDED = 01036;    // 32-bit numbers
constexpr int KEY_BACKSPACE_INDEX = 55;  // kbs in the standard string order
constexpr size_t MAX_ENTRY = 32768;      // the largest entry the format allows
constexpr size_t MAX_PATH_LENGTH = 4096;

uint8_t entry[MAX_ENTRY];

int read_short(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// What the entry says kbs is: 1 for ^H, 0 for anything else, -1 when the
// bytes are not a terminfo entry.
int backspace_in_entry(const uint8_t* data, size_t size) {
  if (size < 12) return -1;
  int magic = read_short(data);
  if (magic != MAGIC_LEGACY && magic != MAGIC_EXTENDED) return -1;
  int names = read_short(data + 2), bools = read_short(data + 4);
  int numbers = read_short(data + 6), strings = read_short(data + 8);
  int table = read_short(data + 10);
  if (names < 0 || bools < 0 || numbers < 0 || strings < 0 || table < 0) return -1;
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(bools);
  if (at % 2) ++at;  // numbers start on an even byte
  at += static_cast<size_t>(numbers) * (magic == MAGIC_EXTENDED ? 4 : 2);
  size_t table_start = at + static_cast<size_t>(strings) * 2;
  if (table_start + static_cast<size_t>(table) > size) return -1;
  if (strings <= KEY_BACKSPACE_INDEX) return 0;
  int offset = read_short(data + at + KEY_BACKSPACE_INDEX * 2);
  if (offset < 0 || offset >= table) return 0;  // absent or cancelled
  const uint8_t* kbs = data + table_start + offset;
  size_t room = static_cast<size_t>(table - offset);
  return (room >= 2 && kbs[0] == 0x08 && kbs[1] == 0) ? 1 : 0;
}

// Looks for the entry under one directory, in the letter layout (x/xterm)
// and the hexadecimal one (78/xterm). -1 when it is not there.
int backspace_in_directory(const char* dir, const char* term) {
  static const char HEX[] = "0123456789abcdef";
  size_t dir_length = strlen(dir), term_length = strlen(term);
  if (dir_length == 0 || dir_length + term_length + 5 > MAX_PATH_LENGTH) return -1;
  char path[MAX_PATH_LENGTH];
  for (int layout = 0; layout < 2; ++layout) {
    size_t n = 0;
    memcpy(path, dir, dir_length);
    n = dir_length;
    path[n++] = '/';
    uint8_t first = static_cast<uint8_t>(term[0]);
    if (layout == 0) {
      path[n++] = static_cast<char>(first);
    } else {
      path[n++] = HEX[first >> 4];
      path[n++] = HEX[first & 15];
    }
    path[n++] = '/';
    memcpy(path + n, term, term_length + 1);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    size_t size = 0;
    while (size < MAX_ENTRY) {
      ssize_t got = read(fd, entry + size, MAX_ENTRY - size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      size += static_cast<size_t>(got);
    }
    close(fd);
    int found = backspace_in_entry(entry, size);
    if (found >= 0) return found;
  }
  return -1;
}

// Each directory of a colon-separated list; an empty one stands for the
// system's own directories, as ncurses reads it.
int backspace_in_list(const char* list, const char* term) {
  char dir[MAX_PATH_LENGTH];
  const char* p = list;
  while (true) {
    const char* colon = strchr(p, ':');
    size_t length = colon ? static_cast<size_t>(colon - p) : strlen(p);
    int found = -1;
    if (length == 0) {
      static const char* const SYSTEM[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
      for (const char* system : SYSTEM)
        if (found < 0) found = backspace_in_directory(system, term);
    } else if (length < sizeof dir) {
      memcpy(dir, p, length);
      dir[length] = 0;
      found = backspace_in_directory(dir, term);
    }
    if (found >= 0) return found;
    if (!colon) return -1;
    p = colon + 1;
  }
}

}  // namespace

bool terminfo_backspace_is_ctrl_h(const char* term) {
  // A name is one file name: no path may be smuggled in through TERM.
  if (!term || !term[0] || strchr(term, '/') || term[0] == '.' || strlen(term) > 255) return false;
  const char* dirs[2] = {getenv("TERMINFO"), nullptr};
  char home_dir[MAX_PATH_LENGTH];
  const char* home = getenv("HOME");
  if (home && strlen(home) + 10 < sizeof home_dir) {
    strcpy(home_dir, home);
    strcat(home_dir, "/.terminfo");
    dirs[1] = home_dir;
  }
  for (const char* dir : dirs) {
    if (!dir || !dir[0]) continue;
    int found = backspace_in_directory(dir, term);
    if (found >= 0) return found == 1;
  }
  const char* list = getenv("TERMINFO_DIRS");
  if (list && list[0]) {
    int found = backspace_in_list(list, term);
    if (found >= 0) return found == 1;
  }
  return backspace_in_list("", term) == 1;
}
