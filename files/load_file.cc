// File names and loading a file into the current buffer.
#include "files/load_file.h"

#include "files/buffers.h"
#include "files/kept_copy.h"
#include "prompt/prompt_line.h"
#include "screen/status_line.h"
#include "text/line_ends.h"
#include "text/settings.h"
#include "text/text_buffer.h"

const char MSG_INVALID_NAME[] = " The filename given was invalid.";
const char MSG_TOO_LARGE[] =
    " This file is too large to edit.  Maximum file size is 65535 bytes.";
const char MSG_READ_ERROR[] = " An error ocurred while reading the file.";

static const char MSG_RENAME_INVALID[] = " The filename given is invalid.";

static const char DEFAULT_NAME[] = "NONAME";

// Only the blank (20h) counts: a tab in a name is part of it.
static bool is_blank(char c) { return c == ' '; }

void normalize_name(char* name) {
  int skip = 0;
  while (is_blank(name[skip])) ++skip;
  int length = 0;
  while (name[skip + length] != '\0') {
    name[length] = name[skip + length];
    ++length;
  }
  while (length > 0 && is_blank(name[length - 1])) --length;
  name[length] = '\0';
}

// The span of a name without its surrounding blanks.
struct NameSpan {
  const char* start;
  uint32_t length;
};

static NameSpan trimmed(const char* name) {
  while (is_blank(*name)) ++name;
  uint32_t length = 0, kept = 0;
  for (; name[length] != '\0'; ++length) {
    if (!is_blank(name[length])) kept = length + 1;
  }
  return {name, kept};
}

bool file_name_fits(const char* name) { return trimmed(name).length <= HOST_PATH_MAX; }

void copy_file_name(char* field, const char* name) {
  NameSpan span = trimmed(name);
  uint32_t n = span.length <= HOST_PATH_MAX ? span.length : HOST_PATH_MAX;
  for (uint32_t i = 0; i < n; ++i) field[i] = span.start[i];
  field[n] = '\0';
}

// Copies what fits of a name into a prompt's text area of the given size.
static void seed_text(char* area, uint32_t size, const char* name) {
  if (area == nullptr || size == 0) return;
  uint32_t i = 0;
  for (; name[i] != '\0' && i + 1 < size; ++i) area[i] = name[i];
  area[i] = '\0';
}

Result initial_file_name() {
  const char* first = command_line.name_count > 0 ? command_line.names[0] : DEFAULT_NAME;
  if (!file_name_fits(first)) return failure(MSG_INVALID_NAME);
  copy_file_name(edit.file_name, first);
  if (edit.file_name[0] == '\0') copy_file_name(edit.file_name, DEFAULT_NAME);
  seed_text(filename_prompt.input, filename_prompt.max_length + 1u, edit.file_name);
  seed_text(filename_prompt.newest_slot, filename_prompt.slot_size, edit.file_name);
  return success();
}

// The largest text a file may give: one byte short of the read request.
static constexpr uint32_t LARGEST_TEXT = LOAD_REQUEST - 1u;

// A file that cannot be opened because it does not exist yet is a new,
// empty buffer, unless its directory is missing too. It will be written
// with the line ends of this host unless /D asks for DOS ones.
static Result open_missing_file() {
  uint8_t attributes = 0;
  if (dos_get_attributes(edit.file_name, &attributes) == DOS_PATH_NOT_FOUND) {
    return failure(MSG_INVALID_NAME);
  }
  edit.line_ends = startup_state.dos_line_ends != 0 ? LINE_ENDS_DOS : LINE_ENDS_LINUX;
  edit.disk_stamp = FileStamp{};
  return success();
}

// A file without a single CR is a Linux text file: its LFs become CR LF
// breaks, and the limit applies to the text so made.
static Result take_line_ends() {
  if (holds_cr(edit.text_block, edit.text_end)) {
    edit.line_ends = LINE_ENDS_DOS;
    return success();
  }
  edit.line_ends = LINE_ENDS_LINUX;
  Converted text = lf_to_cr_lf(edit.text_block, edit.text_end, LARGEST_TEXT);
  if (!text.fits) return failure(MSG_TOO_LARGE);
  edit.text_end = static_cast<Offset>(text.length);
  return success();
}

static Result read_text(int handle) {
  uint16_t count = 0;
  if (dos_read(handle, edit.text_block, LOAD_REQUEST, &count) != DOS_OK) {
    (void)dos_close(handle);  // the read error is what counts
    return failure(MSG_READ_ERROR);
  }
  bool eof_mark = count > 0 && edit.text_block[count - 1] == EOF_MARK;
  edit.text_end = eof_mark ? static_cast<Offset>(count - 1) : count;
  // A stamp that cannot be taken is left as no file, so a save asks first.
  (void)dos_handle_stamp(handle, &edit.disk_stamp);
  (void)dos_close(handle);  // read only: the text is already in
  if (count >= LOAD_REQUEST) return failure(MSG_TOO_LARGE);
  return take_line_ends();
}

static const char* notice = nullptr;

const char* load_notice() { return notice; }

static void take_fingerprint() {
  store_edit_state();
  Fingerprint loaded = text_fingerprint(buffers.current_slot);
  edit.fingerprint_sum = loaded.sum;
  edit.fingerprint_mix = loaded.mix;
  store_edit_state();
}

Result load_file() {
  notice = nullptr;
  int handle = -1;
  uint16_t error = dos_open(edit.file_name, OPEN_READ, &handle);
  Result read = success();
  if (error == DOS_FILE_NOT_FOUND) {
    read = open_missing_file();
  } else if (error != DOS_OK) {
    read = failure(MSG_INVALID_NAME);
  } else {
    read = read_text(handle);
  }
  if (!read.ok) return read;
  notice = kept_copy_notice(edit.file_name);
  set_status_name(edit.file_name);
  show_status_line();
  take_fingerprint();
  return success();
}

Result rename_buffer(const char* name) {
  uint8_t attributes = 0;
  if (!file_name_fits(name) || dos_get_attributes(name, &attributes) == DOS_PATH_NOT_FOUND) {
    return failure(MSG_RENAME_INVALID);
  }
  copy_file_name(edit.file_name, name);
  set_status_name(edit.file_name);
  return success();
}
