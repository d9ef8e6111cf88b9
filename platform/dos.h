// What the editor core asks of DOS: files, memory blocks, the command line,
// the environment, printing a string and ending the program.
#pragma once
#include "platform/types.h"

// DOS error codes the editor tells apart; 0 is success.
constexpr uint16_t DOS_OK = 0;
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_NO_HANDLE = 4;
constexpr uint16_t DOS_ACCESS_DENIED = 5;
constexpr uint16_t DOS_NOT_ENOUGH_MEMORY = 8;
constexpr uint16_t DOS_GENERAL_FAILURE = 0x1F;

// File attributes.
constexpr uint8_t ATTR_READ_ONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_ARCHIVE = 0x20;

constexpr uint8_t OPEN_READ = 0x00;
constexpr uint8_t OPEN_READ_WRITE = 0x02;

// Longest host path the editor keeps, without its terminator.
constexpr int HOST_PATH_MAX = 4095;
// Longest file part (what follows the last '/') the host's file systems
// take: NAME_MAX of the common Linux ones.
constexpr int HOST_FILE_PART_MAX = 255;
// Width of the mark that stands for the cut end of a shortened file part:
// '~' and eight hex digits.
constexpr int DERIVED_MARK_WIDTH = 9;

// The file part of a file made beside another one (a scratch file, a
// backup, a rescue copy): the first keep bytes of part (the other file's
// whole file part; a keep beyond its end takes all of it), then extension.
// Where that would be longer than HOST_FILE_PART_MAX, as much of the front
// as fits (never half a UTF-8 character) is followed by '~' and eight hex
// digits of a hash of all of part, then extension, so that two long names
// with the same beginning still get different names. A pure function that
// allocates nothing (it serves signal handlers too); false when out's size
// bytes cannot hold the result.
[[nodiscard]] bool dos_derived_file_part(const char* part, size_t keep, const char* extension,
                                         char* out, size_t size);

[[nodiscard]] uint16_t dos_open(const char* name, uint8_t mode, int* handle);
[[nodiscard]] uint16_t dos_read(int handle, void* area, uint16_t count, uint16_t* done);
[[nodiscard]] uint16_t dos_write(int handle, const void* area, uint16_t count, uint16_t* done);
[[nodiscard]] uint16_t dos_close(int handle);
// Puts what was written to the handle's file on the disk itself (fsync).
[[nodiscard]] uint16_t dos_flush(int handle);
[[nodiscard]] uint16_t dos_seek_end(int handle);
[[nodiscard]] uint16_t dos_get_attributes(const char* name, uint8_t* attributes);
[[nodiscard]] uint16_t dos_delete(const char* name);

// Which file stands under a name and the state of its bytes, so that a
// change made by another program can be told. kind FILE_NONE: no file.
constexpr uint8_t FILE_NONE = 0;
constexpr uint8_t FILE_REGULAR = 1;
constexpr uint8_t FILE_OTHER = 2;  // a pipe, a device: only its identity counts
struct FileStamp {
  uint8_t kind;
  uint64_t device;
  uint64_t inode;
  uint64_t size;
  int64_t modified_seconds;
  uint32_t modified_nanoseconds;
};
// The stamp of the file a name leads to (links followed); FILE_NONE and
// the DOS error when there is none.
[[nodiscard]] uint16_t dos_file_stamp(const char* name, FileStamp* stamp);
// The stamp of an open file.
[[nodiscard]] uint16_t dos_handle_stamp(int handle, FileStamp* stamp);

// 64 KB memory blocks; nullptr when memory is refused.
[[nodiscard]] uint8_t* dos_allocate_block();
void dos_free_block(uint8_t* block);

// The program's arguments (without the program name) and environment.
int dos_argument_count();
const char* dos_argument(int index);
// A variable's value as stored in the environment, changeable in place so
// that a spawned shell inherits the change; nullptr when unset.
char* dos_environment_value(const char* name);

// Runs the command processor: the program at path (looked up on PATH
// when it holds no '/'), with no arguments, the editor's environment and
// working directory, and the terminal handed to it as the user had it
// before start-up; waits until it ends, then takes the terminal again
// with the whole screen to be drawn anew (a changed size comes as
// KEY_RESIZE). The editor's working directory is the same afterwards.
// DOS_OK once it ran; DOS_NOT_ENOUGH_MEMORY when the system had no room
// to start it; DOS_FILE_NOT_FOUND for every other failure to start.
[[nodiscard]] uint16_t dos_execute(const char* path);

// Text to the terminal at the cursor (after the screen is brought up to
// date), to standard output, or to standard error.
void dos_print_string(const char* text);
void dos_print_stdout(const char* text);
void dos_print_stderr(const char* text);

// The routine run on every way out (the terminate address).
void dos_set_terminate_handler(void (*handler)());
// Ends the program: runs the terminate handler, then exits with the code.
[[noreturn]] void dos_terminate(int return_code);
// Ends the program at once on a fault in the editor itself: the emergency
// handler secures the buffers, the terminate handler gives the screen
// back, the message goes to standard error, and the program aborts (a
// core, when the shell keeps them). A test host may only report and abort.
[[noreturn]] void dos_abort(const char* message);

// Creates a new file exclusively and owner-only, following no link; fails
// (DOS_ACCESS_DENIED) when anything already stands under the name.
[[nodiscard]] uint16_t dos_create_new(const char* name, int* handle);
// The user's home directory, or nullptr.
const char* dos_home_directory();

// The routine that secures every modified buffer when the terminal hangs
// up, the program is told to end, or it crashes. It must use only the
// file services above. Names it reports through dos_print_stderr reach
// standard error after the terminal is restored.
void dos_set_emergency_handler(void (*handler)());

// Saving a file without risk to its old text. The three calls run in this
// order for one file; the size given first is what the writes will add up
// to. A call that fails reports the step that failed and has already put
// the disk back as the failure leaves it (no scratch file is left over),
// so the save simply ends there.
constexpr uint8_t SAVE_OK = 0;
constexpr uint8_t SAVE_READ_ONLY = 1;       // the old file has no write permission
constexpr uint8_t SAVE_CREATE_FAILED = 2;   // the scratch file could not be made
constexpr uint8_t SAVE_WRITE_FAILED = 3;
constexpr uint8_t SAVE_DISK_FULL = 4;       // fewer bytes written than asked
constexpr uint8_t SAVE_CLOSE_FAILED = 5;    // the flush or the close
constexpr uint8_t SAVE_BACKUP_FAILED = 6;   // keeping the old text as the backup
constexpr uint8_t SAVE_RENAME_FAILED = 7;   // giving the new text the file's name
// A rewrite in place failed and the old text could not be put back into
// the file: it stays in the copy dos_save_kept_copy names, which no later
// save removes.
constexpr uint8_t SAVE_OLD_TEXT_KEPT = 8;
[[nodiscard]] uint8_t dos_save_begin(const char* name, bool keep_backup, uint32_t size);
[[nodiscard]] uint8_t dos_save_write(const void* area, uint32_t count);
[[nodiscard]] uint8_t dos_save_commit();
// After SAVE_OLD_TEXT_KEPT: the name of the copy holding the old text.
const char* dos_save_kept_copy();
// A copy of the old text of the file under name, left by a rewrite in
// place that did not finish (a crash, or SAVE_OLD_TEXT_KEPT): true with
// the copy's name in out (size bytes).
bool dos_find_kept_copy(const char* name, char* out, size_t size);

// Adding to the end of an existing file so that a failure leaves it as it
// was. The begin opens the file for writing at its end without waiting (a
// pipe nobody reads fails at once), reserves room for size more bytes and
// flushes, so that a full disk or a file-size limit fails before anything
// is added; the writes add up to size bytes. A write or a commit that
// fails cuts the file back to the length it had. The steps are those of
// saving above (SAVE_READ_ONLY, SAVE_CREATE_FAILED: it could not be
// opened).
[[nodiscard]] uint8_t dos_append_begin(const char* name, uint32_t size);
[[nodiscard]] uint8_t dos_append_write(const void* area, uint32_t count);
[[nodiscard]] uint8_t dos_append_commit();
