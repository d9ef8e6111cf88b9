// A terminal in memory (libvterm) that stands for the user's terminal,
// and what each cell of a frame must look like on it. Shared by the
// renderer's tests and its fuzz target.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>

struct Emulator {
  VTerm* vt;
  VTermScreen* screen;
  int rows;
  int columns;
  bool cursor_visible = true;
  int bells = 0;
  int lines_pushed = 0;  // into the scrollback

  Emulator(int r, int c);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
  void feed(const char* bytes, size_t length) { vterm_input_write(vt, bytes, length); }
  VTermScreenCell cell(int row, int col) const;
  VTermPos cursor() const;
};

// What a cell must look like, straight from the attribute rules.
struct Look {
  uint32_t glyph;
  int fg;  // -1 default, else the palette index
  int bg;
  bool reverse, blink, bold, underline;
};

Look expected_look(uint8_t ch, uint8_t attr, bool colour);
Look seen_look(const Emulator& emu, int row, int col);
bool same_look(const Look& a, const Look& b);
std::string describe(const Look& l);

// Empty when the emulator shows exactly these cells (character,
// attribute pairs) and this cursor (hidden when outside the screen);
// else what differs first.
std::string screen_difference(const Emulator& emu, const uint8_t* cells, int rows, int columns,
                              int cursor_row, int cursor_col, bool colour);
