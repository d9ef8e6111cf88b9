// The host side of saving (dos_save_begin, dos_save_write and
// dos_save_commit in platform/dos.h), and what tests may ask of it.
#pragma once
#include <cstddef>
#include <cstdint>

// A process stopped by FAULT_CRASH inside a save ends with this status.
constexpr int SAVE_CRASH_STATUS = 86;

enum class SaveWay : uint8_t {
  NONE,      // no save has run
  REPLACE,   // a scratch file renamed over the old one
  IN_PLACE,  // the old file rewritten, a copy of its text kept meanwhile
};
// How the last save that got past its first step went about it.
SaveWay last_save_way();

// The scratch name beside a file: the file part (after the last '/') up to
// its first '.' (a leading '.' belongs to the name) followed by the
// extension, e.g. ".$$$" or ".BAK"; a file part too long for the file
// system is shortened by dos_derived_file_part. False when the result does
// not fit.
bool side_name(const char* path, const char* extension, char* out, size_t size);
// The scratch name for saving path: never path itself (false when there
// is none).
bool scratch_name(const char* path, char* out, size_t size);
