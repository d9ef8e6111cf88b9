// BIOS key words the editor names.
#pragma once
#include "platform/bios.h"
#include "platform/types.h"

// Key words hold the scan code in the high byte and the character in the low one; dispatch looks
// up those with character 0 by scan code.
constexpr KeyCode KEY_ALT_ALONE = 0x4600;
constexpr KeyCode KEY_CTRL_UP = 0x7800;
constexpr KeyCode KEY_CTRL_DOWN = 0x7900;
constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_TAB = 0x0F09;
constexpr KeyCode KEY_BACKSPACE = 0x0E08;

constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INS = 0x52;
constexpr uint8_t SCAN_DEL = 0x53;
// Gives the key table's last index, 84h - 3Bh = 73; raising it without KEY_TABLE_SIZE (74) would
// let dispatch read past the table.
constexpr uint8_t SCAN_LAST_COMMAND = 0x84;
