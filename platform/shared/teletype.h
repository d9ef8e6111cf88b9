// DOS's teletype output into video memory, as both hosts' print-string
// service writes it: CR, LF (scrolling the whole screen at the bottom),
// BS, BEL and tabs act; every other byte is shown, the cell keeping its
// attribute.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct TeletypeScreen {
  uint8_t* video;  // rows x columns cells, character then attribute
  int rows;
  int columns;
};

// Writes one byte at the cursor and moves it on; true when the byte rings
// the bell.
bool teletype(const TeletypeScreen& screen, ScreenPos& cursor, uint8_t ch);
