// What the hosts and the tests may ask of the file services beyond
// platform/dos.h: the blocks and handles a run still holds, so that a
// test can tell what the editor failed to give back and start the next
// run clean.
#pragma once

// A read that waits (a pipe read to its end) gives way to an ending
// signal: the host says here whether one has come. Such a read fails.
void dos_files_give_way_when(bool (*ending)());

// 64 KB blocks handed out and not yet freed.
int dos_blocks_in_use();
// Blocks handed out from now on belong to a test run (on) or not (off).
void dos_blocks_for_run(bool on);
// The run's blocks not yet freed, and freeing them (before the next run:
// until then a test may still look into the text the run left).
int dos_run_blocks_held();
void dos_free_run_blocks();

// Handles opened through dos_open or dos_create_new and not yet closed.
int dos_handles_open();
// Closes every such handle (the end of a test run).
void dos_close_all_handles();

// The DOS error code for a POSIX errno; name is the path the call was
// given, needed to tell file-not-found from path-not-found.
unsigned short dos_error_for(int error, const char* name);
