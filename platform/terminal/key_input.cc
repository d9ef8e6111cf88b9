#include "platform/terminal/key_input.h"

#include <cstring>

#include "platform/key_codes.h"

namespace {

// A number in a reply beyond this is no row or column; reading stops
// growing it there.
constexpr int REPLY_NUMBER_LIMIT = 99999;

int queue_room(const KeyInput& in) { return KEY_QUEUE_SIZE - in.queue_count; }

void enqueue(KeyInput& in, KeyCode key) {
  in.queue[(in.queue_head + in.queue_count) % KEY_QUEUE_SIZE] = key;
  ++in.queue_count;
}

void drop_input(KeyInput& in, size_t count) {
  std::memmove(in.input, in.input + count, in.input_length - count);
  in.input_length -= count;
}

// The digits of the input from i on (i is left after them), as a number
// that stops growing at REPLY_NUMBER_LIMIT however many digits there are.
int reply_number(const KeyInput& in, size_t& i) {
  int value = 0;
  for (; i < in.input_length && in.input[i] >= '0' && in.input[i] <= '9'; ++i) {
    value = value * 10 + (in.input[i] - '0');
    if (value > REPLY_NUMBER_LIMIT) value = REPLY_NUMBER_LIMIT;
  }
  return value;
}

// The reply to the cursor position query, ESC [ row ; col R, taken here
// because as a key it would read as F3 with modifiers.
bool take_position_reply(KeyInput& in) {
  if (in.input_length < 2 || in.input[0] != 0x1B || in.input[1] != '[') return false;
  size_t i = 2;
  int row = reply_number(in, i);
  if (i >= in.input_length || in.input[i] != ';') return false;
  ++i;
  int col = reply_number(in, i);
  if (i >= in.input_length || in.input[i] != 'R') return false;
  // A cursor at the start of a row stands on a line not yet in use.
  in.lines_in_use = col <= 1 ? row - 1 : row;
  in.awaiting_position = false;
  drop_input(in, i + 1);
  return true;
}

void finish_paste(KeyInput& in) {
  in.paste_active = false;
  in.paste_ready = true;
  // The collector counts past its capacity; only what it kept is handed on.
  in.paste_too_long = in.paste.length > in.paste.capacity;
  in.paste_length = in.paste_too_long ? in.paste.capacity : in.paste.length;
}

void act_on(KeyInput& in, const DecodedEvent& ev, long long now_ms) {
  switch (ev.kind) {
    case DecodedKind::KEY:
      // A made-up key that finds the buffer full is dropped.
      if (queue_room(in) > 0) enqueue(in, ev.key);
      break;
    case DecodedKind::BEEP:
      in.bell = true;
      break;
    case DecodedKind::PASTE_START:
      paste_begin(in.paste, in.paste_text, in.paste_capacity);
      in.paste_active = true;
      in.paste_in_use = true;
      in.paste_last_ms = now_ms;
      break;
    case DecodedKind::KITTY_FLAGS:
      in.kitty_answered = true;
      break;
    case DecodedKind::MODE_REPORT:
      if (ev.value == 2026 && (ev.value2 == 1 || ev.value2 == 2)) in.synchronized_output = true;
      break;
    case DecodedKind::DEVICE_ATTRIBUTES:
      in.replies_done = true;
      in.awaiting_position = false;
      break;
    case DecodedKind::WINDOW_SIZE:
    case DecodedKind::FOCUS:
      break;
  }
}

}  // namespace

void key_input_begin(KeyInput& in, uint8_t* paste_text, uint32_t paste_capacity) {
  in = KeyInput{};
  in.paste_text = paste_text;
  in.paste_capacity = paste_capacity;
  paste_begin(in.paste, paste_text, paste_capacity);
}

size_t key_input_room(const KeyInput& in) { return KEY_INPUT_SIZE - in.input_length; }

void key_input_received(KeyInput& in, size_t count, long long now_ms) {
  if (count == 0) return;
  in.input_length += count;
  in.last_input_ms = now_ms;
}

size_t key_input_receive(KeyInput& in, const uint8_t* bytes, size_t length, long long now_ms) {
  size_t count = length < key_input_room(in) ? length : key_input_room(in);
  std::memcpy(in.input + in.input_length, bytes, count);
  key_input_received(in, count, now_ms);
  return count;
}

void key_input_decode(KeyInput& in, long long now_ms, bool (*more_waiting)()) {
  while (true) {
    if (in.paste_active) {
      size_t used = paste_take(in.paste, in.input, in.input_length);
      drop_input(in, used);
      if (used > 0) in.paste_last_ms = now_ms;
      if (in.paste.done) finish_paste(in);
      if (in.paste_active) return;
    }
    if (in.paste_ready) {
      if (queue_room(in) == 0) return;
      enqueue(in, KEY_PASTE);
      in.paste_ready = false;
    }
    if (in.resize_pending) {
      if (queue_room(in) == 0) return;
      enqueue(in, KEY_RESIZE);
      in.resize_pending = false;
    }
    // Even with the queue full a step is decoded: replies are taken, and a
    // made-up key is dropped as the keyboard hook drops it; a real key
    // waits for room.
    if (in.input_length == 0) return;
    if (in.awaiting_position && take_position_reply(in)) continue;
    DecodeStep step = decode_key(in.decoder, in.decoder_state, in.input, in.input_length, false);
    if (step.consumed == 0) {
      // The start of a sequence: it stands alone (a lone Esc) only when
      // nothing followed within the timeout, not even unread in the terminal.
      bool full = in.input_length >= KEY_INPUT_SIZE;
      if (now_ms - in.last_input_ms < in.esc_timeout_ms || full || (more_waiting && more_waiting())) return;
      step = decode_key(in.decoder, in.decoder_state, in.input, in.input_length, true);
      if (step.consumed == 0) return;
    }
    int keys = 0;
    bool paste_starts = false;
    for (int i = 0; i < step.count; ++i) {
      if (step.events[i].kind == DecodedKind::KEY && step.events[i].key != KEY_ALT_ALONE) ++keys;
      if (step.events[i].kind == DecodedKind::PASTE_START) paste_starts = true;
    }
    if (keys > queue_room(in)) return;
    // One paste at a time: the editor takes the text of the last one.
    if (paste_starts && in.paste_in_use) return;
    drop_input(in, step.consumed);
    in.decoder_state = step.state;
    for (int i = 0; i < step.count; ++i) act_on(in, step.events[i], now_ms);
  }
}

int key_input_wait_limit_ms(const KeyInput& in, long long now_ms) {
  if (in.paste_active) {
    long long left = in.paste_last_ms + PASTE_IDLE_MS - now_ms;
    return left > 0 ? static_cast<int>(left) : 0;
  }
  if (in.input_length > 0 && queue_room(in) > 0) {
    long long left = in.last_input_ms + in.esc_timeout_ms - now_ms;
    return left > 0 ? static_cast<int>(left) : 0;
  }
  return -1;
}

void key_input_idle(KeyInput& in, long long now_ms) {
  if (in.paste_active && now_ms - in.paste_last_ms >= PASTE_IDLE_MS) {
    paste_end(in.paste);
    finish_paste(in);
  }
}

void key_input_note_resize(KeyInput& in) {
  if (in.resize_pending) return;
  for (int i = 0; i < in.queue_count; ++i)
    if (in.queue[(in.queue_head + i) % KEY_QUEUE_SIZE] == KEY_RESIZE) return;
  in.resize_pending = true;
}

void key_input_reading(KeyInput& in) {
  // Until the editor has read a paste's KEY_PASTE, its text must stay; once
  // it asks for the key after that, it is done with it.
  if (in.paste_handed) in.paste_in_use = false;
  in.paste_handed = false;
}

KeyCode key_input_pop(KeyInput& in) {
  KeyCode key = in.queue[in.queue_head];
  in.queue_head = (in.queue_head + 1) % KEY_QUEUE_SIZE;
  --in.queue_count;
  if (key == KEY_PASTE) in.paste_handed = true;
  return key;
}

PastedText key_input_paste(const KeyInput& in) {
  return {in.paste_text, in.paste_length, in.paste_too_long};
}
