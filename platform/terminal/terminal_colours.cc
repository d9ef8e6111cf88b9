/*
 * Finds a terminal type's compiled terminfo entry and reads one number from it. The search goes
 * through TERMINFO, then .terminfo under HOME, then the TERMINFO_DIRS list, then the usual system
 * directories. Each candidate path is opened, its first bytes are read into a fixed buffer, and
 * the number is located by arithmetic on the header's section sizes. Throughout, -1 means "no
 * usable entry here, keep looking", while 0 or more is an answer that ends the search, so an entry
 * without colours hides later ones.
 */
#include "platform/terminal/terminal_colours.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAGIC_LEGACY = 0432;     // 16-bit numbers
constexpr int MAGIC_EXTENDED = 01036;  // 32-bit numbers
constexpr int COLOURS_INDEX = 13;      // "colors" in the standard number order
constexpr size_t HEADER = 12;
constexpr size_t PATH_MAX_LENGTH = 4096;

// Little-endian whatever the host's byte order; the cast through int16_t keeps the negative values
// that mark absent numbers.
int read_short(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Only the header, the names, the booleans and the numbers are needed.
int colours_in_entry(const uint8_t* data, size_t size) {
  if (size < HEADER) return -1;
  int magic = read_short(data);
  if (magic != MAGIC_LEGACY && magic != MAGIC_EXTENDED) return -1;
  int names = read_short(data + 2), bools = read_short(data + 4), numbers = read_short(data + 6);
  if (names < 0 || bools < 0 || numbers < 0) return -1;
  // An entry may stop before this number, which then counts as not given: 0, not a failure.
  if (numbers <= COLOURS_INDEX) return 0;
  // With 20 bytes of names and 37 booleans, at is 69, padded to 70; 16-bit numbers then put the
  // value at 70 + 13 * 2 = 96.
  size_t at = HEADER + static_cast<size_t>(names) + static_cast<size_t>(bools);
  if (at % 2) ++at;  // numbers start on an even byte
  size_t width = magic == MAGIC_EXTENDED ? 4 : 2;
  at += COLOURS_INDEX * width;
  // Also rejects an entry whose number lies beyond the part that was read.
  if (at + width > size) return -1;
  long value = width == 2 ? read_short(data + at)
                          : static_cast<int32_t>(static_cast<uint32_t>(data[at] | (data[at + 1] << 8) |
                                                                       (data[at + 2] << 16) |
                                                                       (static_cast<uint32_t>(data[at + 3]) << 24)));
  return value < 0 ? 0 : value > 1 << 24 ? 1 << 24 : static_cast<int>(value);
}

int colours_in_file(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  uint8_t data[1024];  // the numbers sit near the start of an entry
  size_t size = 0;
  // A read may return less than asked, so it repeats until the buffer is full, the file ends or an
  // error comes.
  while (size < sizeof data) {
    ssize_t n = read(fd, data + size, sizeof data - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  close(fd);
  return colours_in_entry(data, size);
}

bool append(char* out, size_t& at, const char* text) {
  size_t n = std::strlen(text);
  // Using >= leaves room for the terminating zero; out must hold PATH_MAX_LENGTH bytes.
  if (at + n >= PATH_MAX_LENGTH) return false;
  std::memcpy(out + at, text, n);
  at += n;
  out[at] = '\0';
  return true;
}

// Entries live under the first letter of the name, or its hex code.
int colours_in_directory(const char* dir, size_t dir_length, const char* term) {
  // An empty list item would otherwise give a path starting at the root.
  if (dir_length == 0) return -1;
  static const char HEX[] = "0123456789abcdef";
  char path[PATH_MAX_LENGTH];
  for (int form = 0; form < 2; ++form) {
    size_t at = 0;
    if (dir_length >= PATH_MAX_LENGTH) return -1;
    std::memcpy(path, dir, dir_length);
    at = dir_length;
    path[at] = '\0';
    // For "xterm" the first form adds /x/xterm, the second /78/xterm.
    char sub[4] = {'/', term[0], '/', '\0'};
    char hex[5] = {'/', HEX[(static_cast<uint8_t>(term[0]) >> 4) & 15], HEX[static_cast<uint8_t>(term[0]) & 15], '/', '\0'};
    if (!append(path, at, form == 0 ? sub : hex) || !append(path, at, term)) return -1;
    int colours = colours_in_file(path);
    if (colours >= 0) return colours;
  }
  return -1;
}

int colours_in_list(const char* list, const char* term) {
  while (list && *list) {
    const char* end = std::strchr(list, ':');
    size_t n = end ? static_cast<size_t>(end - list) : std::strlen(list);
    int colours = colours_in_directory(list, n, term);
    if (colours >= 0) return colours;
    list = end ? end + 1 : nullptr;
  }
  return -1;
}

}  // namespace

int terminfo_colours(const char* term) {
  // A name that could leave the terminfo directories is not looked up.
  if (!term || !*term || std::strchr(term, '/') || std::strstr(term, "..")) return -1;
  const char* own = std::getenv("TERMINFO");
  if (own) {
    int colours = colours_in_directory(own, std::strlen(own), term);
    if (colours >= 0) return colours;
  }
  const char* home = std::getenv("HOME");
  if (home) {
    char dir[PATH_MAX_LENGTH];
    size_t at = 0;
    dir[0] = '\0';
    if (append(dir, at, home) && append(dir, at, "/.terminfo")) {
      int colours = colours_in_directory(dir, at, term);
      if (colours >= 0) return colours;
    }
  }
  int colours = colours_in_list(std::getenv("TERMINFO_DIRS"), term);
  if (colours >= 0) return colours;
  return colours_in_list("/etc/terminfo:/lib/terminfo:/usr/share/terminfo:/usr/lib/terminfo", term);
}
