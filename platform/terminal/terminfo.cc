// Finds a terminal type's compiled entry (TERMINFO, ~/.terminfo,
// TERMINFO_DIRS, then the system's directories; the letter layout x/xterm
// and the hexadecimal one 78/xterm) and reads what the editor needs of it.
#include "platform/terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAGIC_LEGACY = 0432;       // 16-bit numbers
constexpr int MAGIC_EXTENDED = 01036;    // 32-bit numbers
constexpr int KEY_BACKSPACE_INDEX = 55;  // kbs in the standard string order
constexpr int SCROLL_UP_INDEX = 109;     // indn: scroll forward n lines
constexpr int SCROLL_DOWN_INDEX = 113;   // rin: scroll back n lines
constexpr int COLOURS_INDEX = 13;        // colors in the standard number order
constexpr size_t HEADER = 12;
constexpr size_t MAX_ENTRY = 32768;      // the largest entry the format allows
constexpr size_t MAX_PATH_LENGTH = 4096;
constexpr size_t MAX_TERM_LENGTH = 255;

// The file being read: one static area, so reading allocates nothing.
uint8_t file_data[MAX_ENTRY];
size_t file_size = 0;

// Where the parts of a well-formed entry start.
struct Layout {
  const uint8_t* data = nullptr;
  int magic = 0;
  size_t numbers_at = 0;
  int numbers = 0;
  size_t strings_at = 0;
  int strings = 0;
  size_t table_at = 0;
  int table = 0;
};

int read_short(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// True when the bytes hold a well-formed entry; fills in its layout.
bool parse_layout(const uint8_t* d, size_t size, Layout& entry) {
  if (size < HEADER) return false;
  int magic = read_short(d);
  if (magic != MAGIC_LEGACY && magic != MAGIC_EXTENDED) return false;
  int names = read_short(d + 2), bools = read_short(d + 4);
  int numbers = read_short(d + 6), strings = read_short(d + 8), table = read_short(d + 10);
  if (names < 0 || bools < 0 || numbers < 0 || strings < 0 || table < 0) return false;
  size_t at = HEADER + static_cast<size_t>(names) + static_cast<size_t>(bools);
  if (at % 2) ++at;  // numbers start on an even byte
  entry.data = d;
  entry.magic = magic;
  entry.numbers_at = at;
  entry.numbers = numbers;
  at += static_cast<size_t>(numbers) * (magic == MAGIC_EXTENDED ? 4 : 2);
  entry.strings_at = at;
  entry.strings = strings;
  entry.table_at = at + static_cast<size_t>(strings) * 2;
  entry.table = table;
  return entry.table_at + static_cast<size_t>(table) <= size;
}

bool read_file(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  file_size = 0;
  while (file_size < MAX_ENTRY) {
    ssize_t got = read(fd, file_data + file_size, MAX_ENTRY - file_size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    file_size += static_cast<size_t>(got);
  }
  close(fd);
  Layout layout;
  return parse_layout(file_data, file_size, layout);
}

bool read_from_directory(const char* dir, size_t dir_length, const char* term) {
  static const char HEX[] = "0123456789abcdef";
  size_t term_length = strlen(term);
  if (dir_length == 0 || dir_length + term_length + 5 > MAX_PATH_LENGTH) return false;
  char path[MAX_PATH_LENGTH];
  uint8_t first = static_cast<uint8_t>(term[0]);
  for (int layout = 0; layout < 2; ++layout) {
    size_t n = dir_length;
    memcpy(path, dir, dir_length);
    path[n++] = '/';
    if (layout == 0) {
      path[n++] = static_cast<char>(first);
    } else {
      path[n++] = HEX[first >> 4];
      path[n++] = HEX[first & 15];
    }
    path[n++] = '/';
    memcpy(path + n, term, term_length + 1);
    if (read_file(path)) return true;
  }
  return false;
}

// Each directory of a colon-separated list; an empty one stands for the
// system's own directories, as ncurses reads it.
bool read_from_list(const char* list, const char* term) {
  static const char* const SYSTEM[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                       "/usr/lib/terminfo"};
  const char* p = list;
  while (true) {
    const char* colon = strchr(p, ':');
    size_t length = colon ? static_cast<size_t>(colon - p) : strlen(p);
    if (length == 0) {
      for (const char* system : SYSTEM)
        if (read_from_directory(system, strlen(system), term)) return true;
    } else if (read_from_directory(p, length, term)) {
      return true;
    }
    if (!colon) return false;
    p = colon + 1;
  }
}

bool find_entry(const char* term) {
  const char* own = getenv("TERMINFO");
  if (own && own[0] && read_from_directory(own, strlen(own), term)) return true;
  const char* home = getenv("HOME");
  if (home && home[0] && strlen(home) + 10 < MAX_PATH_LENGTH) {
    char dir[MAX_PATH_LENGTH];
    strcpy(dir, home);
    strcat(dir, "/.terminfo");
    if (read_from_directory(dir, strlen(dir), term)) return true;
  }
  const char* list = getenv("TERMINFO_DIRS");
  if (list && list[0] && read_from_list(list, term)) return true;
  return read_from_list("", term);
}

bool load_entry(const char* term) {
  // A name is one file name: no path may be smuggled in through TERM.
  if (!term || !term[0] || strchr(term, '/') || term[0] == '.' || strlen(term) > MAX_TERM_LENGTH)
    return false;
  return find_entry(term);
}

// The string capability at index in the standard order, and the bytes
// left in the table from it; null when absent or cancelled.
const uint8_t* string_at(const Layout& entry, int index, size_t* room) {
  if (entry.strings <= index) return nullptr;
  int offset = read_short(entry.data + entry.strings_at + static_cast<size_t>(index) * 2);
  if (offset < 0 || offset >= entry.table) return nullptr;
  *room = static_cast<size_t>(entry.table - offset);
  return entry.data + entry.table_at + offset;
}

bool backspace_is_ctrl_h(const Layout& entry) {
  size_t room = 0;
  const uint8_t* kbs = string_at(entry, KEY_BACKSPACE_INDEX, &room);
  return kbs && room >= 2 && kbs[0] == 0x08 && kbs[1] == 0;
}

bool has_string(const Layout& entry, int index) {
  size_t room = 0;
  const uint8_t* text = string_at(entry, index, &room);
  return text && room >= 1 && text[0] != 0;
}

int colours(const Layout& entry) {
  if (entry.numbers <= COLOURS_INDEX) return 0;
  const uint8_t* p = entry.data + entry.numbers_at;
  long value;
  if (entry.magic == MAGIC_EXTENDED) {
    p += COLOURS_INDEX * 4;
    value = static_cast<int32_t>(static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                                 (static_cast<uint32_t>(p[3]) << 24));
  } else {
    value = read_short(p + COLOURS_INDEX * 2);
  }
  return value < 0 ? 0 : value > 1 << 24 ? 1 << 24 : static_cast<int>(value);
}

}  // namespace

TerminfoFacts parse_terminfo(const uint8_t* bytes, size_t size) {
  Layout entry;
  if (!parse_layout(bytes, size, entry)) return {};
  return {true, backspace_is_ctrl_h(entry), colours(entry),
          has_string(entry, SCROLL_UP_INDEX) && has_string(entry, SCROLL_DOWN_INDEX)};
}

TerminfoFacts read_terminfo(const char* term) {
  if (!load_entry(term)) return {};
  return parse_terminfo(file_data, file_size);
}

bool terminfo_backspace_is_ctrl_h(const char* term) { return read_terminfo(term).backspace_is_ctrl_h; }

int terminfo_colours(const char* term) {
  TerminfoFacts facts = read_terminfo(term);
  return facts.found ? facts.colours : -1;
}
