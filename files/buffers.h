// The table of eight buffer slots, switching and the modified test.
#pragma once
#include "text/text_buffer.h"

constexpr int MAX_BUFFERS = 8;
constexpr int NO_SLOT = -1;

struct BufferTable {
  FileBuffer slots[MAX_BUFFERS] = {};
  int current_slot = 0;
};
extern BufferTable buffers;

struct Fingerprint {
  uint16_t sum;
  uint16_t mix;
};

int next_slot(int k);
void store_edit_state();
void select_slot(int k);
int find_free_slot();
int find_reusable_slot();
void release_slot(int k);
bool name_matches(const char* typed, int k);
Fingerprint text_fingerprint(int k);
Fingerprint fingerprint_of(const uint8_t* text, uint16_t length);
bool buffer_modified(int k);
// The open buffer a typed name begins, looked for from the slot after the
// current one round to the current one itself; NO_SLOT when none.
int find_matching_slot(const char* typed);

// How many lines a text has, and the line (from 1) that an offset is on.
struct LineCount {
  uint16_t total;
  uint16_t cursor_line;
};
// A line end counts once the offset stands beyond its LF; a last line
// without a CR counts as a line.
LineCount count_lines(const uint8_t* text, Offset length, Offset offset);
// The other open buffers keep their own window and cursor row; bring them
// inside a new window whose last row is `limit` as well, or switching to
// one would put its cursor below the window (on the status row or off the
// screen). Handed to the display at start-up.
void keep_other_buffers_within(uint8_t limit);
