// Plain PC-sized types shared by the core and the hosts.
#pragma once
#include <cstddef>
#include <cstdint>

using KeyCode = uint16_t;    // BIOS key word: scan code high, character low
using ScreenPos = uint16_t;  // row high, column low
using Offset = uint16_t;     // offset into a text block

constexpr uint8_t pos_row(ScreenPos p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t pos_col(ScreenPos p) { return static_cast<uint8_t>(p & 0xFF); }
constexpr ScreenPos make_pos(uint8_t row, uint8_t col) {
  return static_cast<ScreenPos>((row << 8) | col);
}
constexpr uint8_t key_scan(KeyCode k) { return static_cast<uint8_t>(k >> 8); }
constexpr uint8_t key_char(KeyCode k) { return static_cast<uint8_t>(k & 0xFF); }

// A routine that can fail: success, or failure with the message to show.
struct [[nodiscard]] Result {
  bool ok;
  const char* message;  // nullptr on success
};
constexpr Result success() { return {true, nullptr}; }
constexpr Result failure(const char* message) { return {false, message}; }
