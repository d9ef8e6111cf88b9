// Exit and Backup ask before they write over a file that another program
// changed or replaced since the editor read or wrote it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/buffers.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

constexpr int kStatusRow = 23;
const char kChanged[] = " File was changed on disk since it was read, save anyway (Y or N)?";
const std::string kExit = "<F10>";
const std::string kBackup = "<F8>";

void write_file(const char* name, const std::string& text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

// What another program does to notes.txt while the editor waits for its
// first key (the run's directory is the working directory).
struct Meddling {
  const char* what;
  std::function<void()> act;
  bool asks;
};

const std::vector<Meddling>& meddlings() {
  static const std::vector<Meddling> all = {
      {"nothing", [] {}, false},
      {"rewrites it in place", [] { write_file("notes.txt", "theirs, longer\r\n"); }, true},
      {"replaces it by a rename", [] {
         write_file("other.tmp", "old\r\n");  // the same size, another file
         rename("other.tmp", "notes.txt");
       }, true},
      {"deletes it", [] { unlink("notes.txt"); }, false},
  };
  return all;
}

RunResult run(const std::string& keys, const std::function<void()>& act,
              std::vector<std::string> args = {"notes.txt"}) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.files = {{"notes.txt", "old\r\n"}, {"a.txt", "aaa\r\n"}};
  spec.keys = keys;
  bool done = false;
  spec.at_key_read = [&done, act] {
    if (!done) act();
    done = true;
  };
  return run_editor(spec);
}

TEST(DiskChange, ExitAsksOnlyWhenAnotherFileStandsUnderTheName) {
  for (const Meddling& m : meddlings()) {
    SCOPED_TRACE(m.what);
    RunResult r = run("x" + kExit, m.act);
    EXPECT_EQ(r.ended, !m.asks);
    if (m.asks) {
      EXPECT_EQ(trimmed(r.row_text(kStatusRow)), kChanged);
      EXPECT_EQ(r.cursor_row, kStatusRow);
      EXPECT_EQ(r.cursor_col, 66);
    } else {
      EXPECT_EQ(r.file("notes.txt"), "xold\r\n");
    }
  }
}

TEST(DiskChange, TheAnswers) {
  struct Case {
    const char* what;
    std::string keys;
    bool ended;
    bool written;
  } cases[] = {
      {"Y writes and ends", "y", true, true},
      {"N cancels and stays", "n", false, false},
      {"Esc cancels and stays", "<Esc>", false, false},
      {"other keys are ignored", "q<Enter>y", true, true},
  };
  const Meddling& rewrite = meddlings()[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run("x" + kExit + c.keys, rewrite.act);
    EXPECT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.file("notes.txt"), c.written ? "xold\r\n" : "theirs, longer\r\n");
    if (!c.ended) {
      EXPECT_EQ(r.row_text(kStatusRow).rfind(" Buffer: notes.txt", 0), 0u);
    }
  }
}

// What the editor wrote itself is the file it remembers: Backup twice
// asks nothing, and after a Y the next save does not ask again.
TEST(DiskChange, TheFileWrittenIsTheOneRemembered) {
  RunResult twice = run("x" + kBackup + "y" + kBackup, [] {});
  EXPECT_EQ(twice.file("notes.txt"), "xyold\r\n");
  EXPECT_EQ(trimmed(twice.row_text(kStatusRow)).rfind(" Buffer: notes.txt", 0), 0u);

  RunResult after_yes = run("x" + kBackup + "y" + "z" + kExit, meddlings()[1].act);
  EXPECT_TRUE(after_yes.ended);
  EXPECT_EQ(after_yes.file("notes.txt"), "xzold\r\n");
}

// A name that had no file when it was opened, where one has appeared
// since, is another program's file too.
TEST(DiskChange, AFileThatAppearedUnderANewName) {
  RunResult r = run("x" + kExit, [] { write_file("new.txt", "theirs\n"); }, {"new.txt"});
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(trimmed(r.row_text(kStatusRow)), kChanged);
  EXPECT_EQ(r.file("new.txt"), "theirs\n");
}

// With several buffers, N stops the walk: buffers written before stay
// written, the rest are not asked about.
TEST(DiskChange, NoStopsTheWalkOverTheBuffers) {
  // a.txt is current; notes.txt, the second buffer, is changed in memory
  // (no command switches buffers yet) and on disk by another program.
  RunResult r = run("x" + kExit + "y" + "n", [] {
    buffers.slots[1].text_block[0] = 'O';
    write_file("notes.txt", "theirs, longer\r\n");
  }, {"a.txt", "notes.txt"});
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.file("a.txt"), "xaaa\r\n");
  EXPECT_EQ(r.file("notes.txt"), "theirs, longer\r\n");
}

}  // namespace
