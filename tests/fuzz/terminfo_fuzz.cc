// Arbitrary bytes as the content of a compiled terminfo file. Checked: no
// crash or read outside the bytes, a colour count within its bounds, and
// that bytes after a well-formed entry change nothing of what it says.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/terminfo.h"

namespace {

constexpr size_t MAX_FILE = 32768;  // what the file reader takes of a file

void check(bool ok) {
  if (!ok) abort();
}

// Parses a copy of exactly these bytes, so a read past them is caught.
TerminfoFacts parse_copy(const uint8_t* data, size_t size, size_t extra) {
  uint8_t* bytes = static_cast<uint8_t*>(malloc(size + extra + 1));
  memcpy(bytes, data, size);
  memset(bytes + size, 0x08, extra);
  TerminfoFacts facts = parse_terminfo(bytes, size + extra);
  free(bytes);
  return facts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MAX_FILE) return 0;
  TerminfoFacts facts = parse_copy(data, size, 0);
  check(facts.colours >= 0 && facts.colours <= 1 << 24);
  if (!facts.found) {
    check(!facts.backspace_is_ctrl_h && facts.colours == 0);
    return 0;
  }
  TerminfoFacts longer = parse_copy(data, size, 64);
  check(longer.found && longer.backspace_is_ctrl_h == facts.backspace_is_ctrl_h &&
        longer.colours == facts.colours);
  return 0;
}
