// A hang-up (or a termination) with edits not saved: each modified
// buffer's text is written beside its file as NAME.save, never over
// anything, and its name reported on standard error; the files the user
// named stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <string>

#include "files/buffers.h"
#include "platform/dos.h"
#include "platform/posix/faults.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"

namespace {

const std::string kHangUp = "<HangUp>";

RunSpec spec_for(const std::string& keys) {
  RunSpec spec;
  spec.args = {"notes.txt", "other.txt"};
  spec.files = {{"notes.txt", "old\r\n"}, {"other.txt", "other"}};
  spec.keys = keys;
  return spec;
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(EmergencySave, AModifiedBufferIsWrittenBesideItsFile) {
  RunResult r = run_editor(spec_for("new " + kHangUp));
  EXPECT_TRUE(r.hung_up);
  EXPECT_EQ(r.file("notes.txt.save"), "new old\r\n");
  EXPECT_EQ(mode_of(r.dir + "/notes.txt.save") & 0777, 0600u);
  EXPECT_EQ(r.file("notes.txt"), "old\r\n");
  // The unmodified buffer gets no copy.
  EXPECT_FALSE(r.exists("other.txt.save"));
  EXPECT_NE(r.err.find("notes.txt.save"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("other.txt"), std::string::npos) << r.err;
  EXPECT_EQ(r.handles_open, 0);
}

TEST(EmergencySave, NothingModifiedWritesNothing) {
  RunResult r = run_editor(spec_for("x<BS>" + kHangUp));
  EXPECT_TRUE(r.hung_up);
  EXPECT_FALSE(r.exists("notes.txt.save"));
  EXPECT_EQ(r.err, "");
}

TEST(EmergencySave, ATakenNameGetsTheNextNumber) {
  RunSpec spec = spec_for("new " + kHangUp);
  spec.files.push_back({"notes.txt.save", "earlier"});
  spec.files.push_back({"notes.txt.save.1", "earlier 1"});
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.file("notes.txt.save"), "earlier");
  EXPECT_EQ(r.file("notes.txt.save.1"), "earlier 1");
  EXPECT_EQ(r.file("notes.txt.save.2"), "new old\r\n");
  EXPECT_NE(r.err.find("notes.txt.save.2"), std::string::npos) << r.err;
}

// Types, then hangs up with the first call at the point failing, which
// the rescue beside the file meets: the copy goes to the home directory,
// and nothing is left or named beside the file.
void expect_the_copy_at_home_when_failing(FaultPoint point) {
  char home[] = "/tmp/kovra-home-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  RunSpec spec = spec_for("new " + kHangUp);
  spec.env = {{"HOME", home}};
  bool armed = false;
  spec.at_key_read = [&] {
    if (!armed && virtual_host_keys_left() == 1) {
      armed = true;
      inject_fault(point, 1);
    }
  };
  RunResult r = run_editor(spec);
  const std::string copy = std::string(home) + "/notes.txt.save";
  EXPECT_FALSE(r.exists("notes.txt.save"));
  EXPECT_EQ(r.file(copy), "new old\r\n");
  EXPECT_NE(r.err.find(copy), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("written to notes.txt.save"), std::string::npos) << r.err;
  unlink(copy.c_str());
  rmdir(home);
}

TEST(EmergencySave, ADirectoryThatCannotBeWrittenSendsTheCopyHome) {
  // The create beside the file fails with nothing standing there.
  expect_the_copy_at_home_when_failing(FAULT_OPEN);
}

// A copy is on the disk before its name is given: one whose flush fails
// is taken back, and the next place gets the copy.
TEST(EmergencySave, ACopyThatCannotBeFlushedIsNoCopy) { expect_the_copy_at_home_when_failing(FAULT_FSYNC); }

TEST(EmergencySave, AFileInAnotherDirectoryGetsItsCopyThere) {
  RunSpec spec;
  spec.args = {"sub/notes.txt"};
  spec.files = {{"sub/notes.txt", "old"}};
  spec.keys = "new " + kHangUp;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.file("sub/notes.txt.save"), "new old");
  EXPECT_EQ(r.file("sub/notes.txt"), "old");
  EXPECT_FALSE(r.exists("notes.txt.save"));
}

TEST(EmergencySave, ATextDeletedEntirelyIsSavedAsAnEmptyFile) {
  RunSpec spec = spec_for("<Del><Del><Del><Del><Del>" + kHangUp);
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.exists("notes.txt.save"));
  EXPECT_EQ(r.file("notes.txt.save"), "");
}

TEST(EmergencySave, EveryModifiedBufferIsSavedAndNamedOnALineOfItsOwn) {
  RunSpec spec = spec_for("new " + kHangUp);
  bool changed = false;
  spec.at_key_read = [&] {
    // The second buffer changed as editing it after a switch would.
    if (!changed && buffers.slots[1].text_block != nullptr) {
      changed = true;
      buffers.slots[1].text_block[0] = 'O';
    }
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.file("notes.txt.save"), "new old\r\n");
  EXPECT_EQ(r.file("other.txt.save"), "Other");
  size_t lines = 0;
  for (char c : r.err) lines += c == '\n';
  EXPECT_EQ(lines, 2u) << r.err;
}

// The rescue copies of a file whose name is at the file system's limit
// stand beside it under shortened names, numbered when taken, and the
// message names them.
TEST(EmergencySave, AFileNameAtTheLimitGetsAShortenedCopyBesideIt) {
  const std::string long_names[] = {
      std::string(255, 'n'),
      "." + std::string(254, 'd'),
      std::string(251, 't') + ".txt",
  };
  for (const std::string& name : long_names) {
    for (bool taken : {false, true}) {
      SCOPED_TRACE(name.substr(0, 4) + (taken ? ", the first name taken" : ""));
      char first[256], second[256];
      ASSERT_TRUE(dos_derived_file_part(name.c_str(), name.size(), ".save", first, sizeof(first)));
      ASSERT_TRUE(
          dos_derived_file_part(name.c_str(), name.size(), ".save.1", second, sizeof(second)));
      RunSpec spec;
      spec.args = {name};
      spec.files = {{name, "old\r\n"}};
      if (taken) spec.files.push_back({first, "earlier"});
      spec.keys = "new " + kHangUp;
      RunResult r = run_editor(spec);
      EXPECT_TRUE(r.hung_up);
      const std::string rescue = taken ? second : first;
      EXPECT_LE(rescue.size(), 255u);
      EXPECT_EQ(rescue.substr(0, 200), name.substr(0, 200));
      EXPECT_EQ(r.file(rescue), "new old\r\n");
      EXPECT_EQ(mode_of(r.dir + "/" + rescue) & 0777, 0600u);
      EXPECT_EQ(r.file(name), "old\r\n");
      if (taken) {
        EXPECT_EQ(r.file(first), "earlier");
      }
      EXPECT_NE(r.err.find(rescue), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("could not"), std::string::npos) << r.err;
    }
  }
}

TEST(EmergencySave, WhenNeitherBesideNorHomeTakesItTmpDoes) {
  RunSpec spec;
  // A name unlikely to stand in /tmp already.
  const std::string name = "kovra-emergency-" + std::to_string(getpid()) + ".txt";
  spec.args = {name};
  spec.files = {{name, "old"}};
  spec.env = {{"HOME", "/nonexistent-kovra-home"}};
  spec.keys = "new " + kHangUp;
  bool armed = false;
  spec.at_key_read = [&] {
    if (!armed && virtual_host_keys_left() == 1) {
      armed = true;
      inject_fault(FAULT_OPEN, 1);  // beside the file
    }
  };
  RunResult r = run_editor(spec);
  const std::string copy = "/tmp/" + name + ".save";
  EXPECT_EQ(r.file(copy), "new old");
  EXPECT_FALSE(r.exists(name + ".save"));
  EXPECT_NE(r.err.find(copy), std::string::npos) << r.err;
  unlink(copy.c_str());
}

// A name made of escape sequences is reported in a visible form: nothing
// of it reaches the terminal as a control, neither the name nor the copy's.
TEST(EmergencySave, TheReportShowsControlBytesEscaped) {
  const std::string name = "\x1b]0;owned\x07\x1b[31m.txt";
  RunSpec spec;
  spec.args = {name};
  spec.files = {{name, "old"}};
  spec.keys = "new " + kHangUp;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.file(name + ".save"), "new old");
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kovra: \\033]0;owned\\007\\033[31m.txt: unsaved edits written to "
                       "\\033]0;owned\\007\\033[31m.txt.save"),
            std::string::npos)
      << r.err;
}

}  // namespace
