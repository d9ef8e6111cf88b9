// The text of a buffer as one flat byte array, the EditState that every
// command works on, and the primitives that find lines and open or close
// gaps in the text.
#pragma once
#include "platform/dos.h"
#include "platform/types.h"

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t EOF_MARK = 0x1A;
constexpr uint16_t MAX_TEXT = 65535;
constexpr uint32_t TEXT_BLOCK_SIZE = 65536;
constexpr uint8_t TAB_WIDTH = 8;
constexpr uint8_t SCROLL_STEP = 8;
constexpr uint8_t MAX_SCROLL = 248;
constexpr uint8_t INSERT_ON = 0xFF;
constexpr uint8_t INSERT_OFF = 0x00;
constexpr uint16_t FILE_NAME_SIZE = HOST_PATH_MAX + 1;

// Fields in the order of a FileBuffer record; switching buffers copies the
// whole record.
struct EditState {
  uint8_t* text_block = nullptr;  // nullptr marks a free slot
  uint8_t insert_mode = INSERT_ON;
  uint8_t search_direction = 0;
  Offset window_top = 0;
  Offset cursor_offset = 0;
  Offset text_end = 0;
  ScreenPos cursor_pos = 0;
  uint16_t fingerprint_sum = 0;
  uint16_t fingerprint_mix = 0;
  uint8_t wanted_column = 0;
  uint8_t select_mode = 0;
  Offset selection_start = 0xFFFF;
  Offset selection_end = 0;
  Offset select_anchor = 0;
  uint16_t wrap_width = 80;
  uint8_t scroll_columns = 0;
  uint8_t line_ends = 1;  // LINE_ENDS_LINUX (text/line_ends.h): how the file keeps its lines
  FileStamp disk_stamp = {};  // the file last read or written under the name
  char file_name[FILE_NAME_SIZE] = {};
};
using FileBuffer = EditState;

extern EditState edit;

inline uint8_t* text() { return edit.text_block; }
inline uint8_t cursor_row() { return pos_row(edit.cursor_pos); }
inline uint8_t cursor_col() { return pos_col(edit.cursor_pos); }
inline void set_cursor_row(uint8_t row) { edit.cursor_pos = make_pos(row, pos_col(edit.cursor_pos)); }

// A line-search result: an offset and whether the thing looked for was found.
struct Found {
  Offset offset;
  bool found;
};

bool make_room(uint16_t count);
void remove_text(Offset offset, uint16_t count);
Offset find_prev_cr(Offset offset);
Offset skip_line_break(Offset offset);
Offset line_start(Offset offset);
Offset cursor_line_start();
Offset prev_line_start(Offset offset);
Found find_line_end(Offset offset);
Found next_line(Offset offset);
// The column of offset within its line, counted from the line's start with
// tabs expanded; not limited to the screen.
uint32_t line_column(Offset offset);
// A number typed by the user: its value, or found = false on a bad text.
Found parse_number(const char* text);
