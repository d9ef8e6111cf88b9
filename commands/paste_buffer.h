// The paste buffer, global to all buffers: text removed by Cut.
#pragma once
#include "platform/types.h"

struct PasteBuffer {
  uint8_t* block = nullptr;  // 64 KB, reserved at start-up
  uint16_t paste_length = 0;
};
extern PasteBuffer paste;
