// Securing every modified buffer when the program is made to end without
// Exit. This may run in a signal handler after a crash, so it keeps to
// the DOS file calls and fixed areas: no allocation, no formatting library.
#include "files/emergency_save.h"

#include "files/buffers.h"
#include "platform/dos.h"
#include "prompt/visible_name.h"
#include "text/line_ends.h"
#include "text/text_buffer.h"

namespace {

constexpr int NAME_SIZE = HOST_PATH_MAX + 1;
constexpr int MAX_SUFFIX = 999;
constexpr int PLACE_COUNT = 3;  // beside the file, the home directory, /tmp

const char SAVE_EXTENSION[] = ".save";
const char TEMPORARY_DIRECTORY[] = "/tmp";

// An escaped byte takes four characters.
constexpr int SHOWN_SIZE = 4 * NAME_SIZE;

char candidate[NAME_SIZE];
char shown_name[SHOWN_SIZE];
char shown_copy[SHOWN_SIZE];
char report[2 * SHOWN_SIZE + 64];

int length_of(const char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Appends text at *at when it fits; false (and nothing more) when not.
bool append(char* area, int size, int* at, const char* text) {
  int n = length_of(text);
  if (*at + n >= size) return false;
  for (int i = 0; i < n; ++i) area[*at + i] = text[i];
  *at += n;
  area[*at] = 0;
  return true;
}

bool append_number(char* area, int size, int* at, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char text[12];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return append(area, size, at, text);
}

const char* file_part(const char* name) {
  const char* part = name;
  for (const char* p = name; *p != 0; ++p) {
    if (*p == '/') part = p + 1;
  }
  return part;
}

// candidate = the place's directory, then the name's file part with
// ".save" and, after the first try, ".N" (shortened where the file system
// would refuse so long a name).
bool compose(int place, const char* name, int suffix) {
  int at = 0;
  candidate[0] = 0;
  const char* part = file_part(name);
  bool ok = true;
  if (place == 0) {
    for (; name + at < part; ++at) candidate[at] = name[at];
    candidate[at] = 0;
  } else {
    const char* directory = place == 1 ? dos_home_directory() : TEMPORARY_DIRECTORY;
    if (directory == nullptr || directory[0] == 0) return false;
    ok = append(candidate, NAME_SIZE, &at, directory) &&
         append(candidate, NAME_SIZE, &at, "/");
  }
  char extension[sizeof(SAVE_EXTENSION) + 12];
  int extension_at = 0;
  extension[0] = 0;
  ok = ok && append(extension, sizeof(extension), &extension_at, SAVE_EXTENSION);
  if (ok && suffix > 0) {
    ok = append(extension, sizeof(extension), &extension_at, ".") &&
         append_number(extension, sizeof(extension), &extension_at, suffix);
  }
  return ok && dos_derived_file_part(part, static_cast<size_t>(length_of(part)), extension,
                                     candidate + at, static_cast<size_t>(NAME_SIZE - at));
}

bool write_piece(void* context, const uint8_t* bytes, uint32_t count) {
  int handle = *static_cast<int*>(context);
  uint16_t done = 0;
  return count <= MAX_TEXT && dos_write(handle, bytes, static_cast<uint16_t>(count), &done) == DOS_OK &&
         done == count;
}

// The copy holds what saving the buffer would have written, and is on
// the disk before its name is given: a copy that might vanish with the
// power is no rescue.
bool write_copy(int handle, const FileBuffer& buffer) {
  bool ok = send_text_out(buffer.line_ends, buffer.text_block, buffer.text_end, write_piece, &handle) &&
            dos_flush(handle) == DOS_OK;
  if (dos_close(handle) != DOS_OK) ok = false;
  return ok;
}

// Writes the text under the first free name of the first place that takes
// it; true with the name in candidate.
bool save_copy(const FileBuffer& buffer) {
  for (int place = 0; place < PLACE_COUNT; ++place) {
    for (int suffix = 0; suffix <= MAX_SUFFIX; ++suffix) {
      if (!compose(place, buffer.file_name, suffix)) break;
      int handle = -1;
      if (dos_create_new(candidate, &handle) != DOS_OK) {
        uint8_t attributes = 0;
        // A name already taken: try the next one. Otherwise this
        // directory cannot be written: try the next place.
        if (dos_get_attributes(candidate, &attributes) == DOS_OK) continue;
        break;
      }
      if (write_copy(handle, buffer)) return true;
      // A partial copy is no copy; try elsewhere, whether or not it goes.
      (void)dos_delete(candidate);
      break;
    }
  }
  return false;
}

bool modified(const FileBuffer& buffer) {
  if (buffer.text_block == nullptr) return false;
  Fingerprint now = fingerprint_of(buffer.text_block, buffer.text_end);
  return now.sum != buffer.fingerprint_sum || now.mix != buffer.fingerprint_mix;
}

// The names go to standard error escaped, so that none can speak to the
// terminal the user gets back.
void tell(const char* name, bool saved) {
  int at = 0;
  report[0] = 0;
  visible_name(name, shown_name, SHOWN_SIZE);
  bool ok = append(report, sizeof(report), &at, "kovra: ") &&
            append(report, sizeof(report), &at, shown_name);
  if (saved) {
    visible_name(candidate, shown_copy, SHOWN_SIZE);
    ok = ok && append(report, sizeof(report), &at, ": unsaved edits written to ") &&
         append(report, sizeof(report), &at, shown_copy);
  } else {
    ok = ok && append(report, sizeof(report), &at, ": unsaved edits could not be written");
  }
  if (ok) append(report, sizeof(report), &at, "\n");
  dos_print_stderr(report);
}

}  // namespace

void save_emergency_copies() {
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    // The current buffer's record is out of date: the EditState holds it.
    const FileBuffer& buffer = k == buffers.current_slot ? edit : buffers.slots[k];
    if (!modified(buffer)) continue;
    tell(buffer.file_name, save_copy(buffer));
  }
}
