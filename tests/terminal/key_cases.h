// Tables of key cases for the decoder's terminal families. Each case goes
// through the host's read loop in miniature (key_decoder_common_test.cc),
// whole and split after every byte.
#pragma once
#include <cstddef>
#include <string>

#include "platform/terminal/key_decoder.h"

struct KeyCase {
  const char* name;
  const char* bytes;  // ^[ is ESC
  const char* expected;
};

// Case bytes are written with ^[ for ESC, so tables stay readable.
std::string key_bytes(const char* text);
// Everything the bytes decode to in two reads split at `split` (npos: one
// read), as a line such as "3B00 flags=1 beep".
std::string decode_key_text(const DecoderConfig& config, const std::string& bytes, size_t split);
// The same read `piece` bytes at a time; the most bytes left undecoded
// after a read (what the host's input must hold) go to *most_held.
std::string decode_in_pieces(const DecoderConfig& config, const std::string& bytes, size_t piece,
                             size_t* most_held);
void check_key_case(const DecoderConfig& config, const char* name, const std::string& bytes,
                    const std::string& expected);
void check_table(const DecoderConfig& config, const KeyCase* cases, size_t count);
