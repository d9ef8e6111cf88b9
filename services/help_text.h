// The help viewer's pages, in CP437.
#pragma once
#include "platform/types.h"

constexpr uint8_t HELP_PAGES = 9;
// Widest line and most lines of a page: a page fits the window of a
// 24-row screen with its lines from column 3, ending by column 74.
constexpr uint8_t HELP_LINE_WIDTH = 72;
constexpr uint8_t HELP_PAGE_LINES = 20;

// Where each page starts. A page is a run of NUL-terminated lines ended
// by an empty string; a blank line is stored as one blank, so no line
// inside a page is empty. Line 1 is the title line, lines 2 to 4 blank.
extern const char* const HELP_PAGE_STARTS[HELP_PAGES];
