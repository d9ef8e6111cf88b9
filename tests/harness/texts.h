// Texts and key scripts the tests and benchmarks build, and screen rows
// as they compare them.
#pragma once
#include <cstddef>
#include <string>

// The keys `n` times over.
std::string repeat(const std::string& keys, int n);
// Lines of 79 characters with CR LF, cut to exactly `size` bytes.
std::string filler(size_t size);
// A screen row without its trailing blanks.
std::string trimmed(const std::string& row);
// The text blank-padded (or cut) to `width` columns, as a whole row reads.
std::string padded(std::string text, size_t width = 80);
