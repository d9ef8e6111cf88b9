// The smallest screen the editor is laid out on, and what a host shows
// instead on a smaller one. The host alone keeps this rule: below the
// minimum it shows the notice rather than video memory and holds keys
// back until the screen is large enough again; the editor lays out at
// whatever size it is given.
#pragma once
#include <cstdint>

constexpr int MIN_SCREEN_ROWS = 24;
constexpr int MIN_SCREEN_COLUMNS = 80;
extern const char SCREEN_TOO_SMALL_NOTICE[];

bool screen_too_small(int rows, int columns);
// rows x columns cells (character, attribute): blank, with the notice on
// the first row as far as it fits.
void compose_size_notice(uint8_t* cells, int rows, int columns);
