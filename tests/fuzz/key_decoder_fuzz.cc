// Arbitrary bytes through decode_key, read the way the terminal host
// reads them. The first byte picks the configuration and the second the
// place where the input is split into two reads. Checked: no crash or
// out-of-bounds read, progress on every final decode, every key word one
// a PC keyboard can produce, and the same events whether the input came
// in one read or two.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

struct Event {
  DecodedKind kind;
  KeyCode key;
  int value;
  int value2;
  bool operator==(const Event&) const = default;
};

void check(bool ok) {
  if (!ok) abort();
}

// Decodes what it can of pending (all of it when final) into events,
// carrying the state each step leaves to the next.
void drain(const DecoderConfig& config, DecoderState& state, std::vector<uint8_t>& pending,
           bool final, std::vector<Event>& events) {
  size_t at = 0;
  while (at < pending.size()) {
    // A copy of exactly the bytes left, so a read past them is caught.
    size_t left = pending.size() - at;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(left));
    memcpy(bytes, pending.data() + at, left);
    DecodeStep step = decode_key(config, state, bytes, left, final);
    free(bytes);
    check(step.consumed <= left);
    check(step.count >= 0 && step.count <= MAX_EVENTS_PER_SEQUENCE);
    if (step.consumed == 0) {
      check(!final && step.count == 0);
      break;
    }
    for (int i = 0; i < step.count; ++i) {
      const DecodedEvent& e = step.events[i];
      if (e.kind == DecodedKind::KEY) check(e.key != 0 && is_pc_key_word(e.key));
      events.push_back(
          {e.kind, e.kind == DecodedKind::KEY ? e.key : KeyCode{0}, e.value, e.value2});
    }
    at += step.consumed;
    state = step.state;
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
}

std::vector<Event> decode_in_reads(const DecoderConfig& config, const uint8_t* data, size_t size,
                                   size_t split) {
  std::vector<Event> events;
  DecoderState state;
  std::vector<uint8_t> pending(data, data + split);
  drain(config, state, pending, false, events);
  pending.insert(pending.end(), data + split, data + size);
  drain(config, state, pending, false, events);
  drain(config, state, pending, true, events);
  check(pending.empty());
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  DecoderConfig config;
  config.backspace_sends_ctrl_h = data[0] & 1;
  config.kitty_keyboard = data[0] & 2;
  config.keyboard_hook = data[0] & 4;
  const uint8_t* text = data + 2;
  size_t length = size - 2;
  size_t split = length ? data[1] % (length + 1) : 0;
  std::vector<Event> whole = decode_in_reads(config, text, length, length);
  std::vector<Event> in_two = decode_in_reads(config, text, length, split);
  check(whole == in_two);
  return 0;
}
