// Terminal input to BIOS key words: a pure function over bytes, so it can
// be tested by table and fuzzed. The Esc timeout and the key queue live
// in key_input, the read loop in the terminal host.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

struct DecoderConfig {
  bool backspace_sends_ctrl_h = false;  // the terminal's Backspace sends 08h (terminfo kbs)
  bool kitty_keyboard = false;          // the kitty keyboard protocol is switched on
  bool keyboard_hook = false;           // report lone Alt and Ctrl-Up/Ctrl-Down (direct mode)
};

enum class DecodedKind : uint8_t {
  KEY,            // key: a BIOS key word
  BEEP,           // a character the PC keyboard cannot type (no CP437 byte)
  PASTE_START,    // ESC [ 200 ~: the bytes up to ESC [ 201 ~ are pasted text
  KITTY_FLAGS,    // reply to CSI ? u: value = the flags in force
  MODE_REPORT,    // reply to DECRQM: value = mode, value2 = state
  DEVICE_ATTRIBUTES,  // reply to DA1 (the queries' sentinel)
  WINDOW_SIZE,    // reply to CSI 18 t: value = rows, value2 = columns
  FOCUS,          // focus in or out: ignored
};

// What one decode leaves to the next: the rest of a control sequence too
// long to hold is still coming, and is dropped as it arrives, to its end.
enum class Discarding : uint8_t { NOTHING, CSI, STRING };
struct DecoderState {
  Discarding discarding = Discarding::NOTHING;
};

struct DecodedEvent {
  DecodedKind kind;
  KeyCode key;
  int value;
  int value2;
};

constexpr int MAX_EVENTS_PER_SEQUENCE = 4;

struct DecodeStep {
  size_t consumed;  // 0: the bytes are an incomplete prefix; wait for more
  int count;        // events produced (0 for a swallowed sequence)
  DecodedEvent events[MAX_EVENTS_PER_SEQUENCE];
  DecoderState state;  // for the next decode, once these bytes are dropped
};

// Decodes the first sequence or character of bytes[0..length). With
// final set (no more bytes came within the Esc timeout), an incomplete
// prefix is decoded as far as it goes (a lone Esc, Alt with a key),
// so consumed is then never 0 for length > 0.
// `state` is what the previous step left (step.state); a sequence too
// long to hold is dropped up to where it stops holding the input, and its
// rest is dropped by the steps after, however long it runs.
DecodeStep decode_key(const DecoderConfig& config, const DecoderState& state, const uint8_t* bytes,
                      size_t length, bool final);
// The same with no sequence being dropped.
DecodeStep decode_key(const DecoderConfig& config, const uint8_t* bytes, size_t length,
                      bool final);

// True for key words a US PC keyboard through the BIOS can produce, plus
// the editor's made-up ones (lone Alt, Ctrl-Up, Ctrl-Down).
bool is_pc_key_word(KeyCode key);
