/*
 * Runs the editor on the single file t.txt and computes line starts from the text alone, so that
 * tests can check offsets the editor reports against an independent count.
 */
#include "tests/behaviour/file_runs.h"

RunResult run_on_file(const std::string& text, const std::string& keys, bool hook) {
  RunSpec setup;
  setup.args = {"t.txt"};
  setup.files = {{"t.txt", text}};
  setup.keys = keys;
  setup.keyboard_hook = hook;
  return run_editor(setup);
}

std::string numbered_lines(int count, const std::string& body) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += body + std::to_string(i) + "\r\n";
  return s;
}

size_t line_offset(const std::string& text, int k) {
  size_t p = 0;
  for (int i = 1; i < k; ++i) {
    const size_t cr = text.find('\r', p);
    // A text with fewer than k lines gives its end.
    if (cr == std::string::npos) return text.size();
    p = cr + 1;
    // An LF belongs to a break just after a CR; alone it ends no line.
    if (p < text.size() && text[p] == '\n') ++p;
  }
  return p;
}
