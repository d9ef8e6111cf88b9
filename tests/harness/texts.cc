/*
 * Small stateless string helpers that build and return new strings, leaving the caller's own
 * untouched.
 */
#include "tests/harness/texts.h"

std::string repeat(const std::string& keys, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

std::string filler(size_t size) {
  std::string s;
  while (s.size() < size) s += std::string(79, 'x') + "\r\n";
  // Cuts within a line where needed: size 80 ends in a bare CR.
  s.resize(size);
  return s;
}

std::string trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}
