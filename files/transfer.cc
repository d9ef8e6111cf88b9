// Include's reading and Write's writing.
#include "files/transfer.h"

#include <cstring>

#include "files/kept_copy.h"
#include "files/save_buffer.h"
#include "platform/dos.h"
#include "text/line_ends.h"
#include "text/text_buffer.h"

const char MSG_FILE_NOT_FOUND[] = " File not found.";
const char MSG_INCLUDE_READ_ERROR[] = " An error ocurred while reading the include file.";
const char MSG_MARKED_READ_ONLY[] = " This file is marked read only.";

namespace {

constexpr uint16_t TRANSFER_SIZE = 2048;
// Past what the text can take, the file is read on only to learn whether
// it holds a CR, and no further than this: more could never fit anyway.
constexpr uint32_t SCAN_LIMIT = TEXT_BLOCK_SIZE;
constexpr uint32_t MOST_BLOCKS = TEXT_BLOCK_SIZE / TRANSFER_SIZE + 1;

uint8_t transfer_area[TRANSFER_SIZE];
// The blocks that may fit, as read (less their 1Ah), kept until the whole
// file has told its kind of line ends.
uint8_t staged[TEXT_BLOCK_SIZE];
uint16_t block_length[MOST_BLOCKS];

struct Staging {
  uint32_t length = 0;  // bytes in staged
  uint32_t blocks = 0;
  bool holds_cr = false;
  uint8_t end = INCLUDE_DONE;
  int refused_first = -1;  // the first byte of the first block that did not fit
};

void stage_block(Staging& s, uint16_t n) {
  std::memcpy(staged + s.length, transfer_area, n);
  s.length += n;
  // A device that gives a few bytes a read could make more blocks than
  // a file: those join the last one.
  if (s.blocks == MOST_BLOCKS) {
    block_length[s.blocks - 1] = static_cast<uint16_t>(block_length[s.blocks - 1] + n);
  } else {
    block_length[s.blocks++] = n;
  }
}

Staging read_blocks(int handle) {
  Staging s;
  uint32_t room = MAX_TEXT - edit.text_end;
  uint32_t read = 0;
  bool refused = false;
  while (!refused || read < SCAN_LIMIT) {
    uint16_t n = 0;
    if (dos_read(handle, transfer_area, TRANSFER_SIZE, &n) != DOS_OK) {
      if (!refused) s.end = INCLUDE_READ_ERROR;
      break;
    }
    read += n;
    if (n > 0 && transfer_area[n - 1] == EOF_MARK) --n;
    if (n == 0) break;
    s.holds_cr = s.holds_cr || holds_cr(transfer_area, n);
    if (refused) continue;
    if (s.length + n > room) {
      refused = true;
      s.end = INCLUDE_TOO_LARGE;
      s.refused_first = transfer_area[0];
      continue;
    }
    stage_block(s, n);
  }
  return s;
}

// Inserts the staged blocks at the cursor, each whole or not at all.
void insert_blocks(Staging& s) {
  bool linux_file = !s.holds_cr;
  uint32_t at = 0;
  for (uint32_t i = 0; i < s.blocks; ++i) {
    uint16_t n = block_length[i];
    const uint8_t* bytes = staged + at;
    uint32_t size = linux_file ? lf_to_cr_lf_length(bytes, n) : n;
    if (size > MAX_TEXT || !make_room(static_cast<uint16_t>(size))) {
      s.end = INCLUDE_TOO_LARGE;
      s.refused_first = bytes[0];
      return;
    }
    uint8_t* gap = text() + edit.cursor_offset;
    std::memcpy(gap, bytes, n);
    if (linux_file) (void)lf_to_cr_lf(gap, n, size);
    edit.cursor_offset = static_cast<Offset>(edit.cursor_offset + size);
    at += n;
  }
}

// A file's CR LF can fall across two blocks: when the second does not fit,
// the CR that the first ended with goes too.
void drop_half_pair(const Staging& s, Offset start) {
  if (s.end != INCLUDE_TOO_LARGE || s.refused_first != LF) return;
  if (edit.cursor_offset == start || text()[edit.cursor_offset - 1] != CR) return;
  edit.cursor_offset = static_cast<Offset>(edit.cursor_offset - 1);
  remove_text(edit.cursor_offset, 1);
}

}  // namespace

uint8_t include_file(const char* name) {
  int handle = -1;
  if (dos_open(name, OPEN_READ, &handle) != DOS_OK) return INCLUDE_NOT_FOUND;
  Staging s = read_blocks(handle);
  (void)dos_close(handle);  // read only: what was read is all that counts
  Offset start = edit.cursor_offset;
  insert_blocks(s);
  drop_half_pair(s, start);
  return s.end;
}

Result write_text_to(const char* name, uint8_t line_ends, const uint8_t* text, uint32_t length,
                     bool append) {
  uint32_t size = text_out_length(line_ends, text, length);
  uint8_t step = append ? dos_append_begin(name, size) : dos_save_begin(name, false, size);
  if (step == SAVE_OK) {
    step = send_and_commit(append ? APPEND_STEPS : SAVE_STEPS, line_ends, text, length, false);
  }
  if (step == SAVE_OK) return success();
  if (step == SAVE_READ_ONLY) return failure(MSG_MARKED_READ_ONLY);
  if (step == SAVE_OLD_TEXT_KEPT) return failure(kept_copy_failure_message());
  return failure(MSG_WRITE_ERROR);
}
