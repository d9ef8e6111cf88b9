// Messages that name the copy of a file's old text which a rewrite in
// place keeps until the new text is on disk, where that copy outlived the
// save (the save failed and could not put the old text back, or the
// program died in the middle of it).
#pragma once

// " Save failed. The old text is kept in NAME." for the copy the host
// reported with SAVE_OLD_TEXT_KEPT.
const char* kept_copy_failure_message();
// " A copy of the old text was kept in NAME." where such a copy of the
// file under name exists; nullptr where none does.
const char* kept_copy_notice(const char* name);
