// The three undelete stores: the last word, line end and line deleted.
// They belong to no buffer, so a piece deleted in one buffer can be put
// back in another.
#pragma once
#include "platform/types.h"

constexpr uint16_t UNDELETE_MAX = 256;

struct UndeleteStore {
  uint8_t text[UNDELETE_MAX] = {};
  uint16_t length = 0;  // 0: empty
};

extern UndeleteStore word_store;
extern UndeleteStore eol_store;
extern UndeleteStore line_store;

// How much of the piece [from, to) one deletion takes: at most
// UNDELETE_MAX bytes, and never the CR of a CR LF without its LF.
uint16_t deletion_length(const uint8_t* text, Offset from, Offset to);

// The six commands.
void delete_word();
void undelete_word();
void delete_to_eol();
void undelete_to_eol();
void delete_line();
void undelete_line();
