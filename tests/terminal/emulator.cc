/*
 * Keeps a libvterm screen in memory and compares it with a frame of character and attribute pairs.
 * For each cell, screen_difference sets the Look derived from the pair against the Look read back
 * from libvterm, and stops at the first mismatch. The cursor is compared only once all cells
 * agree. Its visibility, the bells and the scrolled lines arrive through callbacks that write into
 * the Emulator while bytes are fed.
 */
#include "tests/terminal/emulator.h"

#include <cstdio>

#include "platform/shared/cp437.h"

namespace {

// PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so blue 1 becomes 4 and cyan 3
// becomes 6.
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int colour_index(const VTermColor& c, bool foreground) {
  // The default test comes first, as a default colour may also carry an index or RGB value. A
  // direct RGB colour gives -2, which no expected look contains, so it always shows as a
  // difference.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

}  // namespace

Emulator::Emulator(int r, int c) : rows(r), columns(c) {
  vt = vterm_new(r, c);
  vterm_set_utf8(vt, 1);
  screen = vterm_obtain_screen(vt);
  // Static because libvterm keeps the pointer, not a copy. The entries are positional and must
  // follow the order of VTermScreenCallbacks.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr,
      [](VTermProp prop, VTermValue* val, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursor_visible = val->boolean;
        return 1;
      },
      [](void* user) {
        ++static_cast<Emulator*>(user)->bells;
        return 1;
      },
      nullptr,
      [](int, const VTermScreenCell*, void* user) {
        ++static_cast<Emulator*>(user)->lines_pushed;
        return 1;
      },
      nullptr};
  vterm_screen_set_callbacks(screen, &callbacks, this);
  vterm_screen_reset(screen, 1);
}

Emulator::~Emulator() { vterm_free(vt); }

VTermScreenCell Emulator::cell(int row, int col) const {
  VTermScreenCell c;
  vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
  return c;
}

VTermPos Emulator::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos;
}

Look expected_look(uint8_t ch, uint8_t attr, bool colour) {
  Look l{ch == 0 ? 0x20u : cp437_to_unicode(ch), -1, -1, false, (attr & 0x80) != 0, false, false};
  uint8_t base = attr & 0x7F;
  if (!colour) {
    // Without colour, any background bit means reverse, and foreground 1 means underline unless
    // reversed: 0x09 is bold and underlined, 0x70 only reversed.
    l.reverse = (base & 0x70) != 0;
    l.bold = (base & 0x08) != 0;
    l.underline = !l.reverse && (base & 0x07) == 1;
    return l;
  }
  // Plain 0x07 and its inverse 0x70 keep the terminal's default colours; all others name palette
  // entries.
  if (base == 0x07) return l;
  if (base == 0x70) {
    l.reverse = true;
    return l;
  }
  // For 0x1E, foreground 6 maps to 3 and intensity adds 8, giving 11; background 1 maps to 4.
  l.fg = PC_TO_ANSI[base & 7] + ((base & 8) ? 8 : 0);
  l.bg = PC_TO_ANSI[(base >> 4) & 7];
  return l;
}

std::string describe(const Look& l) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "U+%04X fg %d bg %d rev %d blink %d bold %d ul %d", l.glyph, l.fg, l.bg,
                l.reverse, l.blink, l.bold, l.underline);
  return buf;
}

bool same_look(const Look& a, const Look& b) {
  return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse && a.blink == b.blink &&
         a.bold == b.bold && a.underline == b.underline;
}

Look seen_look(const Emulator& emu, int row, int col) {
  VTermScreenCell c = emu.cell(row, col);
  // libvterm reports a cell never written as character 0, which counts as a blank.
  return Look{c.chars[0] == 0 ? 0x20u : c.chars[0], colour_index(c.fg, true), colour_index(c.bg, false),
              c.attrs.reverse != 0, c.attrs.blink != 0, c.attrs.bold != 0, c.attrs.underline != 0};
}

std::string screen_difference(const Emulator& emu, const uint8_t* cells, int rows, int columns,
                              int cursor_row, int cursor_col, bool colour) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const uint8_t* cell = cells + 2 * (r * columns + c);
      Look want = expected_look(cell[0], cell[1], colour);
      Look got = seen_look(emu, r, c);
      if (!same_look(want, got))
        return "cell " + std::to_string(r) + "," + std::to_string(c) + ": want " + describe(want) + ", got " +
               describe(got);
    }
  // A cursor position outside the frame means that the cursor must be hidden.
  bool on_screen = cursor_row >= 0 && cursor_row < rows && cursor_col >= 0 && cursor_col < columns;
  if (emu.cursor_visible != on_screen) return "cursor visible " + std::to_string(emu.cursor_visible);
  if (on_screen) {
    VTermPos pos = emu.cursor();
    if (pos.row != cursor_row || pos.col != cursor_col)
      return "cursor at " + std::to_string(pos.row) + "," + std::to_string(pos.col) + ", want " +
             std::to_string(cursor_row) + "," + std::to_string(cursor_col);
  }
  return "";
}
