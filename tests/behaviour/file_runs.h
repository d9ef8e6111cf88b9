// Runs on one file, t.txt, for the tests that look at where the cursor
// and the window end up, and where the lines of a text start.
#pragma once
#include <cstddef>
#include <string>

#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

// hook: whether the host can report a lone Alt press (and Ctrl-Up/Down).
RunResult run_on_file(const std::string& text, const std::string& keys, bool hook = true);
// "line1" CR LF ... "lineN" CR LF: line k (from 1) is named k.
std::string numbered_lines(int count, const std::string& body = "line");
// Offset of the start of line k (from 1) in a text.
size_t line_offset(const std::string& text, int k);
