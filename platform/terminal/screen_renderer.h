// Turns the cells the editor wants shown into the bytes that bring a
// terminal from what it shows now to those cells: only the difference,
// with the cheapest cursor motion, attribute changes only where they
// differ, line scrolls, character inserts and deletes, and erase to the
// end of a line. A pure piece: it keeps what the terminal shows and
// produces bytes, but does no I/O itself.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int RENDER_MAX_ROWS = 255;
constexpr int RENDER_MAX_COLUMNS = 255;
// Updates longer than this are wrapped in synchronized output where the
// terminal has it, or drawn with the cursor hidden where it has not.
// Shorter ones reach the terminal in one read and cannot tear, so they
// go without the extra bytes.
constexpr size_t RENDER_LARGE_UPDATE = 1024;

struct TerminalCaps {
  bool colour = true;               // false: reverse, bold and underline only
  bool synchronized_output = false; // mode 2026, as reported by the terminal
  bool scroll_sequences = true;     // CSI n S and CSI n T (terminfo indn and rin)
};

// Where the bytes go: a buffer that is handed to spill when full (so a
// huge update still goes out whole), or, without a buffer, just a count.
struct ByteSink {
  uint8_t* data = nullptr;
  size_t capacity = 0;
  size_t length = 0;  // bytes in data not yet spilled
  size_t total = 0;   // every byte put
  void (*spill)(void* context, const uint8_t* bytes, size_t length) = nullptr;
  void* context = nullptr;
};
void sink_put(ByteSink& sink, const char* bytes, size_t length);
void sink_put(ByteSink& sink, const char* text);

// One picture to show: rows x columns cells (character, attribute).
struct Frame {
  const uint8_t* cells = nullptr;
  int rows = 0;
  int columns = 0;
  int window_rows = 0;  // rows 0..window_rows-1 may be scrolled as one block
  int cursor_row = 0;   // a cursor outside the frame is hidden
  int cursor_col = 0;
  bool bell = false;    // ring the bell with this update
};

// What the terminal shows, as far as it is known.
struct RendererState {
  int rows = 0;
  int columns = 0;
  uint16_t shown[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS] = {};  // character | attribute << 8
  bool row_known[RENDER_MAX_ROWS] = {};
  // Per shown row: a fingerprint of its cells (to find a scroll by
  // comparing one number per row) and its weight (1 + cells not blank).
  uint64_t row_hash[RENDER_MAX_ROWS] = {};
  uint16_t row_weight[RENDER_MAX_ROWS] = {};
  // The frame being drawn, as cells like those of shown. Between updates
  // every known row of it equals shown, so an unchanged row of the next
  // frame needs neither converting nor copying.
  uint16_t next[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS] = {};
  int colour = -1;  // the colour mode the shown cells were made in; -1 none yet
  int cursor_row = -1;     // -1: unknown
  int cursor_col = -1;     // == columns: at the right edge, a wrap pending
  int pen = -1;            // attribute in force; -1 unknown
  int region_bottom = -1;  // last row of the scroll region; -1 unknown
  int cursor_visible = -1; // -1 unknown
};

// A terminal of this size whose content, cursor, attributes and scroll
// region are unknown (start, resize, return from a shell).
void renderer_reset(RendererState& state, int rows, int columns);
// Takes over the screen: scrolls the user's lines_in_use top lines into
// the terminal's scrollback (all rows when lines_in_use is not known,
// < 0) so that nothing of theirs is overwritten. With none in use the
// cursor must stand at the top left.
void renderer_take_over(RendererState& state, int lines_in_use, ByteSink& sink);
// Sends the difference between what the terminal shows and the frame;
// afterwards the terminal shows the frame. Returns the bytes sent.
size_t render_update(RendererState& state, const Frame& frame, const TerminalCaps& caps,
                     ByteSink& sink);
// Puts the terminal's own settings back: full-screen scroll region (with
// the cursor where it was), default attributes, visible cursor.
void render_leave(RendererState& state, ByteSink& sink);
