// Filling a ragged paragraph at /W40 in the real program, as a new user
// would: the lines on the screen, then on the disk, for a DOS file (CR LF)
// and a Linux file (LF).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

struct DiskCase {
  const char* what;
  const char* line_end;
};

TEST(Fill, ARaggedParagraphAtW40ReachesTheDisk) {
  for (const DiskCase& c : {DiskCase{"DOS", "\r\n"}, DiskCase{"Linux", "\n"}}) {
    SCOPED_TRACE(c.what);
    const std::string e = c.line_end;
    TempDir dir;
    dir.write("notes.txt", "The quick brown" + e + "fox jumps over the lazy dog and" + e + "runs" + e +
                               "far away into the hills." + e + e + "Next paragraph." + e);
    PtyTerminal t(open_in(dir, {"/W40", "notes.txt"}));
    ASSERT_TRUE(t.wait_for_row(0, "The quick brown")) << where(t);
    // Alt-F1 twice reaches the set whose F3 is Fill.
    t.press_function(1, VTERM_MOD_ALT);
    t.press_function(1, VTERM_MOD_ALT);
    ASSERT_TRUE(t.wait_for_text("3Fill")) << where(t);
    t.press_function(3);
    // The cursor ends where the paragraph does.
    ASSERT_TRUE(wait_for_screen(t, {1, 37},
                                {{0, "The quick brown fox jumps over the lazy  "},
                                 {1, "dog and runs far away into the hills.   "},
                                 {2, "    "},
                                 {3, "Next paragraph."}}))
        << where(t);
    t.press_function(1, VTERM_MOD_ALT);  // back to the set with Exit
    ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
    exit_and_wait(t);
    EXPECT_EQ(dir.read("notes.txt"), "The quick brown fox jumps over the lazy " + e +
                                         "dog and runs far away into the hills." + e + e +
                                         "Next paragraph." + e);
  }
}

}  // namespace
