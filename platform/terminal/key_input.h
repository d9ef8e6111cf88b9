// The terminal's input as key words: bytes in, the BIOS key queue out.
// Pure: the host reads the bytes and passes in the clock, so the queue,
// paste and Esc-timing rules can be tested by table without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/bios.h"
#include "platform/terminal/key_decoder.h"
#include "platform/shared/paste.h"

constexpr int KEY_QUEUE_SIZE = 15;  // as the BIOS buffer: 16 entries, one kept free
constexpr size_t KEY_INPUT_SIZE = 4096;
constexpr int DEFAULT_ESC_TIMEOUT_MS = 30;
constexpr int PASTE_IDLE_MS = 2000;

struct KeyInput {
  DecoderConfig decoder;
  DecoderState decoder_state;  // a sequence too long to hold, still being dropped
  int esc_timeout_ms = DEFAULT_ESC_TIMEOUT_MS;

  // Bytes read and not yet decoded, and the key words.
  uint8_t input[KEY_INPUT_SIZE] = {};
  size_t input_length = 0;
  long long last_input_ms = 0;
  KeyCode queue[KEY_QUEUE_SIZE] = {};
  int queue_head = 0;
  int queue_count = 0;
  bool resize_pending = false;  // KEY_RESIZE to be queued

  // Bracketed paste.
  PasteCollector paste;
  uint8_t* paste_text = nullptr;  // paste_capacity bytes, given once
  uint32_t paste_capacity = 0;
  bool paste_active = false;  // collecting
  bool paste_ready = false;   // collected, KEY_PASTE not yet queued
  bool paste_in_use = false;  // collecting, KEY_PASTE queued, or the editor has its text
  bool paste_handed = false;  // the editor has read that KEY_PASTE
  uint32_t paste_length = 0;  // of the text kept
  bool paste_too_long = false;
  long long paste_last_ms = 0;

  // Replies to the start-up queries, and what the host is to act on.
  bool awaiting_position = false;  // the cursor position reply is taken as a reply
  int lines_in_use = -1;           // from that reply; -1: not known
  bool replies_done = false;       // the device attributes came
  bool kitty_answered = false;
  bool synchronized_output = false;
  bool bell = false;  // a character the PC cannot type came
};

// A fresh input with the paste text kept in text[0..capacity).
void key_input_begin(KeyInput& in, uint8_t* paste_text, uint32_t paste_capacity);
// Room in the input buffer, at in.input + in.input_length.
size_t key_input_room(const KeyInput& in);
// Bytes read into that room at now_ms.
void key_input_received(KeyInput& in, size_t count, long long now_ms);
// Copies as many bytes as there is room for; returns how many.
size_t key_input_receive(KeyInput& in, const uint8_t* bytes, size_t length, long long now_ms);

// Decodes what has been read into key words, as far as the queue has
// room; the rest waits, unread, so that no key is lost. more_waiting
// (may be null) tells whether the terminal holds bytes not yet read: an
// Esc stands alone only when nothing followed within the timeout.
void key_input_decode(KeyInput& in, long long now_ms, bool (*more_waiting)());
// How long the host may sleep before deciding again: until a pending Esc
// becomes a key or a paste that went quiet is ended; -1: until more comes.
int key_input_wait_limit_ms(const KeyInput& in, long long now_ms);
// Nothing came in a wait: ends a paste that has been quiet too long.
void key_input_idle(KeyInput& in, long long now_ms);

// The screen changed size: one KEY_RESIZE waiting is enough.
void key_input_note_resize(KeyInput& in);
// The editor asks for a key: it is done with the last paste's text.
void key_input_reading(KeyInput& in);
// The next key word; the queue must not be empty.
KeyCode key_input_pop(KeyInput& in);
// The text of the last KEY_PASTE.
PastedText key_input_paste(const KeyInput& in);
