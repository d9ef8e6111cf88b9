// What the editor core asks of the PC: video memory, cursor, keyboard,
// timer and speaker. Two hosts implement it: the terminal host (the real
// program) and the virtual host (tests).
#pragma once
#include "platform/types.h"

// Largest screen either host lays out; rows and columns are 8-bit values.
constexpr int MAX_SCREEN_ROWS = 255;
constexpr int MAX_SCREEN_COLUMNS = 255;

constexpr uint8_t VIDEO_MODE_COLOUR = 0x03;
constexpr uint8_t VIDEO_MODE_MONO = 0x07;
constexpr uint8_t VIDEO_MODE_UNSUPPORTED = 0xFF;

// Made-up key words the hosts deliver besides the BIOS ones. Their
// character code is 0 and their scan code lies above the key table.
constexpr KeyCode KEY_PASTE = 0xFF00;   // bracketed paste: see bios_paste_text
constexpr KeyCode KEY_RESIZE = 0xFF01;  // the screen changed size

// Video memory: bios_screen_rows() x bios_screen_columns() cells, a
// character byte then an attribute byte each, row-major.
uint8_t* bios_video_memory();
uint8_t bios_screen_rows();
uint8_t bios_screen_columns();
// 03h colour text, 07h monochrome text, FFh: no usable display.
uint8_t bios_video_mode();
// Attribute of the cell under the cursor at start-up.
uint8_t bios_cursor_attribute();

void bios_set_cursor(ScreenPos pos);
// Blocking read of the next key word; the screen is brought up to date first.
KeyCode bios_read_key();
// Non-blocking test whether a key word is waiting.
bool bios_key_waiting();
// Timer ticks of about 55 ms: the count now. Reading it never waits.
uint16_t bios_tick_count();
// Waits until the tick count changes and gives the new count: at most one
// tick, and a whole one when called just after a tick began (as straight
// after another wait). The screen is brought up to date first, since the
// editor is idle meanwhile.
uint16_t bios_wait_tick();
// The speaker's short tone (the terminal bell).
void bios_sound_tone();

// The keyboard hook: true when the host can report a lone Alt press and
// Ctrl-Up/Ctrl-Down, and the hook is to be used.
bool bios_keyboard_hook_available();
void bios_install_keyboard_hook(bool on);

// "Rows": ask the display for this many rows; false when it cannot.
bool bios_request_rows(uint8_t rows);

// Most text a paste holds, in CP437 bytes after its line ends are CR LF.
// Of a longer paste the host keeps only the first MAX_PASTE_LENGTH bytes
// and says the rest was lost.
constexpr uint32_t MAX_PASTE_LENGTH = 256 * 1024;

// The text of the last KEY_PASTE, already in CP437 with CR LF line ends:
// `length` bytes at `text` (never more than MAX_PASTE_LENGTH; `text` is
// never null). `too_long` is set when the paste held more than was kept:
// the text is then only its start, and reading past `length` is an error.
struct PastedText {
  const uint8_t* text;
  uint32_t length;
  bool too_long;
};
PastedText bios_paste_text();

// ---- The first printer ----
// Status bits as the PC's printer port gives them.
constexpr uint8_t PRINTER_TIME_OUT = 0x01;
constexpr uint8_t PRINTER_OUT_OF_PAPER = 0x20;
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
// A print job: opened, sent in pieces, closed. Opening gives the
// printer's status (not busy and not out of paper: the job has begun; the
// screen is brought up to date first, since the editor waits). Sending
// gives PRINTER_TIME_OUT when the bytes could not all be taken; what was
// taken stays taken. Closing ends a job that began, whatever came
// before, waits for it, and gives PRINTER_TIME_OUT when it failed.
uint8_t bios_printer_open();
uint8_t bios_printer_send(const uint8_t* bytes, uint32_t count);
uint8_t bios_printer_close();
