// The table of eight buffer slots, switching between them, and the
// fingerprint that decides whether a buffer is modified.
#include "files/buffers.h"

#include "files/load_file.h"
#include "screen/display.h"
#include "screen/status_line.h"

// Keeps the open texts as records, where a null text_block marks a free slot. The current buffer
// is worked on in the global edit, so its record goes stale until store_edit_state copies edit
// back. select_slot copies the other way and overwrites edit, so a store must come first wherever
// edit holds changes to keep. Opening a buffer stores, picks a slot, resets its record, selects it
// and loads, and goes back to the previous slot when loading fails.
BufferTable buffers;

int next_slot(int k) { return (k + 1) % MAX_BUFFERS; }

void store_edit_state() { buffers.slots[buffers.current_slot] = edit; }

void select_slot(int k) {
  buffers.current_slot = k;
  edit = buffers.slots[k];
  set_status_name(edit.file_name);
}

// Each buffer that needs adjusting is made current for a moment, adjusted through edit and stored
// back. The store at the start keeps the real current buffer's changes, which the last select_slot
// brings back.
void keep_other_buffers_within(uint8_t limit) {
  int current = buffers.current_slot;
  store_edit_state();
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    if (k == current || buffers.slots[k].text_block == nullptr) continue;
    if (pos_row(buffers.slots[k].cursor_pos) <= limit &&
        pos_col(buffers.slots[k].cursor_pos) < display.screen_columns) {
      continue;
    }
    select_slot(k);
    keep_cursor_line_within(limit);
    store_edit_state();
  }
  select_slot(current);
}

static bool slot_in_use(int k) { return buffers.slots[k].text_block != nullptr; }

// Slots 1..7 then 0, never the current one: a new buffer goes after the
// ones already open.
template <typename Wanted>
static int first_other_slot(Wanted wanted) {
  for (int step = 1; step <= MAX_BUFFERS; ++step) {
    int k = step % MAX_BUFFERS;
    if (k != buffers.current_slot && wanted(k)) return k;
  }
  return NO_SLOT;
}

int find_free_slot() {
  return first_other_slot([](int k) { return !slot_in_use(k); });
}

// An empty text has the fingerprint 0, 0, so a buffer emptied by editing normally still differs
// from its saved fingerprint and is passed over.
int find_reusable_slot() {
  return first_other_slot([](int k) {
    return slot_in_use(k) && buffers.slots[k].text_end == 0 && !buffer_modified(k);
  });
}

// Clears the block pointer in the table only. If k is current, edit still holds the old pointer,
// so select another slot next, without storing first.
void release_slot(int k) {
  if (k == 0) return;  // slot 0 keeps the block reserved at start-up
  FileBuffer& slot = buffers.slots[k];
  if (slot.text_block != nullptr) dos_free_block(slot.text_block);
  slot.text_block = nullptr;
}

// A case-sensitive prefix test: "no" matches "notes.txt" but not "a/notes.txt".
bool name_matches(const char* typed, int k) {
  if (typed == nullptr || typed[0] == '\0') return false;
  const char* name = buffers.slots[k].file_name;
  for (int i = 0; typed[i] != '\0'; ++i) {
    if (name[i] != typed[i]) return false;  // also stops at the end of name
  }
  return true;
}

// With slot 6 current the order is 7, 0, 1 and so on to 6, so repeating a name steps through its
// matches.
int find_matching_slot(const char* typed) {
  int k = buffers.current_slot;
  for (int step = 0; step < MAX_BUFFERS; ++step) {
    k = next_slot(k);
    if (slot_in_use(k) && name_matches(typed, k)) return k;
  }
  return NO_SLOT;
}

LineCount count_lines(const uint8_t* text, Offset length, Offset offset) {
  if (text == nullptr || length == 0) return {0, 1};
  uint16_t crs = 0, before = 0;
  for (uint32_t p = 0; p < length; ++p) {
    if (text[p] != CR) continue;
    ++crs;
    if (p + 1 < offset) ++before;
  }
  uint16_t total = text[length - 1] == CR ? crs : static_cast<uint16_t>(crs + 1);
  return {total, static_cast<uint16_t>(before + 1)};
}

static uint16_t rotate_right(uint16_t value, unsigned bits) {
  if (bits == 0) return value;
  return static_cast<uint16_t>((value >> bits) | (value << (16 - bits)));
}

Fingerprint fingerprint_of(const uint8_t* text, uint16_t length) {
  uint16_t a = 0, sum = 0, mix = 0;
  if (text == nullptr) return {0, 0};
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t left = static_cast<uint16_t>(length - i);  // bytes from here to the end
    // Only the low byte is replaced; the high byte carries over from the previous rotation. For
    // the single byte 41h, a becomes 42h, mix 4201h, and rotating by 3 makes sum 4008h.
    a = static_cast<uint16_t>((a & 0xFF00) | text[i]);
    a = static_cast<uint16_t>(a + left);
    mix = static_cast<uint16_t>(mix + (((a & 0xFF) << 8) | (left & 0xFF)));
    a = rotate_right(a, ((left & 0xFF) + (a & 0xFF)) & 7);
    sum = static_cast<uint16_t>(sum + a);
  }
  return {sum, mix};
}

Fingerprint text_fingerprint(int k) {
  const FileBuffer& slot = buffers.slots[k];
  return fingerprint_of(slot.text_block, slot.text_end);
}

// Reads the record, so for the current slot call store_edit_state first.
bool buffer_modified(int k) {
  Fingerprint now = text_fingerprint(k);
  const FileBuffer& slot = buffers.slots[k];
  return now.sum != slot.fingerprint_sum || now.mix != slot.fingerprint_mix;
}

static const char MSG_NO_MEMORY[] = " Not enough memory to open another buffer.";
static const char MSG_ALL_USED[] = " All availiable buffers are being used.";

// The slot a new buffer goes into: a free one with a fresh block, or else
// one that is open but empty and unmodified (it keeps its block).
static Result choose_new_slot(int* chosen) {
  int k = find_free_slot();
  if (k != NO_SLOT) {
    uint8_t* block = dos_allocate_block();
    if (block != nullptr) {
      buffers.slots[k].text_block = block;
      *chosen = k;
      return success();
    }
    k = find_reusable_slot();
    if (k == NO_SLOT) return failure(MSG_NO_MEMORY);
  } else {
    k = find_reusable_slot();
    if (k == NO_SLOT) return failure(MSG_ALL_USED);
  }
  *chosen = k;
  return success();
}

static void fill_fresh_record(int k, const char* name) {
  static const FileBuffer fresh;
  FileBuffer& slot = buffers.slots[k];
  // Held aside because assigning fresh overwrites the pointer to the block.
  uint8_t* block = slot.text_block;
  slot = fresh;
  slot.text_block = block;
  slot.wrap_width = display.screen_columns;
  copy_file_name(slot.file_name, name);
}

Result open_new_buffer(const char* name) {
  if (!file_name_fits(name)) return failure(MSG_INVALID_NAME);
  int previous_slot = buffers.current_slot;
  store_edit_state();
  int k = NO_SLOT;
  Result chosen = choose_new_slot(&k);
  if (!chosen.ok) return chosen;
  fill_fresh_record(k, name);
  select_slot(k);
  Result loaded = load_file();
  if (!loaded.ok) {
    release_slot(k);
    select_slot(previous_slot);
  }
  return loaded;
}
