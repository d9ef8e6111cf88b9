// Saving against what a real system does: symbolic links and chains of
// them, kept permission bits, owners and extended attributes (ACLs among
// them), hard links, a directory the user may not write, a disk that fills up, and a process that dies at any step
// of a save. Failures that need process-wide settings (a file-size limit,
// another user, a crash) run in a child process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "files/buffers.h"
#include "platform/posix/faults.h"
#include "platform/posix/save_file.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/child_process.h"
#include "tests/harness/harness.h"
#include "tests/harness/special_files.h"
#include "tests/harness/texts.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStatusRow = 23;
constexpr uid_t kNobody = 65534;
const std::string kExit = "<F10>";
const std::string kOld = "old text\r\n";
const std::string kNew = "new old text\r\n";
const char kDiskFull[] = " Unable to write modified file.  The disk is full.";

// An extended attribute's value; "(none)" where the file lacks it.
std::string attribute_of(const std::string& path, const char* name) {
  char value[4096];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof(value));
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

bool set_attribute(const std::string& path, const char* name, const std::string& value) {
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// Runs setfacl with the arguments on path; false where the tool or the
// file system's ACLs are missing.
bool set_acl(const std::string& arguments, const std::string& path) {
  std::string command = "setfacl " + arguments + " '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

constexpr char kAcl[] = "system.posix_acl_access";

std::string status_message(const RunResult& r) { return trimmed(r.row_text(kStatusRow)); }

using Faults = std::vector<std::pair<FaultPoint, int>>;
using Env = std::vector<std::pair<std::string, std::string>>;

// Types the keys and exits; the faults are armed just before Exit is read.
RunResult edit_and_exit(std::vector<std::string> args, const std::string& keys,
                        const Faults& faults, Env env = {}) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.env = std::move(env);
  spec.keys = keys + kExit;
  bool armed = false;
  spec.at_key_read = [&] {
    if (!armed && virtual_host_keys_left() == 1) {
      armed = true;
      for (const auto& [point, nth] : faults) inject_fault(point, nth);
    }
  };
  return run_editor(spec);
}

// Types "new " at the start of the file and exits.
RunResult save_through_editor(std::vector<std::string> args, FaultPoint point = FAULT_POINT_COUNT,
                              int nth = 0, Env env = {}) {
  Faults faults;
  if (point != FAULT_POINT_COUNT) faults.push_back({point, nth});
  return edit_and_exit(std::move(args), "new ", faults, std::move(env));
}

TEST(SaveHost, ASymbolicLinkStaysALinkAndItsTargetGetsTheText) {
  struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, points to
    std::string name;                                         // the name edited
    std::string target;
    std::string backup;
  } cases[] = {
      {"one link", {{"link.txt", "real.txt"}}, "link.txt", "real.txt", "real.BAK"},
      {"a chain of two", {{"a.txt", "b.txt"}, {"b.txt", "real.txt"}}, "a.txt", "real.txt",
       "real.BAK"},
      {"into another directory", {{"ln", "sub/deep.txt"}}, "ln", "sub/deep.txt", "sub/deep.BAK"},
      {"a chain through another directory",
       {{"top", "sub/mid"}, {"sub/mid", "deep.txt"}}, "top", "sub/deep.txt", "sub/deep.BAK"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "sub");
    write_file(dir / c.target, kOld);
    for (const auto& [name, to] : c.links) ASSERT_EQ(symlink(to.c_str(), (dir / name).c_str()), 0);
    RunResult r = save_through_editor({"-b", dir / c.name});
    EXPECT_TRUE(r.ended);
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(S_ISLNK(stat_of(dir / name).st_mode)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name).string(), to);
    }
    EXPECT_EQ(read_file(dir / c.target), kNew);
    EXPECT_EQ(read_file(dir / c.backup), kOld);
    EXPECT_FALSE(exists(dir / (c.name + ".$$$")));
    EXPECT_FALSE(exists(dir / "real.$$$"));
    EXPECT_FALSE(exists(dir / "sub/deep.$$$"));
    EXPECT_EQ(r.handles_open, 0);
  }
}

TEST(SaveHost, ADanglingLinkGetsItsTargetCreated) {
  TempDir dir;
  ASSERT_EQ(symlink("missing.txt", (dir / "link.txt").c_str()), 0);
  RunSpec spec;
  spec.args = {dir / "link.txt"};
  spec.keys = "hello" + kExit;
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(S_ISLNK(stat_of(dir / "link.txt").st_mode));
  EXPECT_EQ(read_file(dir / "missing.txt"), "hello");
}

TEST(SaveHost, PermissionBitsAndOwnerAreKept) {
  const mode_t modes[] = {0640, 0600, 0664, 0755};
  for (mode_t mode : modes) {
    SCOPED_TRACE(mode);
    TempDir dir;
    write_file(dir / "notes.txt", kOld);
    ASSERT_EQ(chmod((dir / "notes.txt").c_str(), mode), 0);
    bool other_owner = geteuid() == 0;
    if (other_owner) {
      ASSERT_EQ(chown((dir / "notes.txt").c_str(), kNobody, kNobody), 0);
    }
    struct stat before = stat_of(dir / "notes.txt");
    RunResult r = save_through_editor({dir / "notes.txt"});
    EXPECT_TRUE(r.ended);
    struct stat after = stat_of(dir / "notes.txt");
    EXPECT_EQ(read_file(dir / "notes.txt"), kNew);
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten
    EXPECT_EQ(last_save_way(), SaveWay::REPLACE);
  }
}

TEST(SaveHost, AFileWithTwoHardLinksIsRewrittenInPlace) {
  for (bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "with /B" : "without /B");
    TempDir dir;
    write_file(dir / "a.txt", kOld);
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    struct stat before = stat_of(dir / "a.txt");
    std::vector<std::string> args = {dir / "a.txt"};
    if (backup) args.insert(args.begin(), "-b");
    RunResult r = save_through_editor(args);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(last_save_way(), SaveWay::IN_PLACE);
    EXPECT_EQ(read_file(dir / "a.txt"), kNew);
    EXPECT_EQ(read_file(dir / "b.txt"), kNew);
    EXPECT_EQ(stat_of(dir / "a.txt").st_ino, before.st_ino);
    EXPECT_EQ(stat_of(dir / "a.txt").st_nlink, 2u);
    EXPECT_FALSE(exists(dir / "a.txt.kept"));
    EXPECT_EQ(exists(dir / "a.BAK"), backup);
    if (backup) {
      EXPECT_EQ(read_file(dir / "a.BAK"), kOld);
      EXPECT_NE(stat_of(dir / "a.BAK").st_ino, before.st_ino);  // a copy, not a link
    }
  }
}

TEST(SaveHost, AShorterTextInPlaceLeavesNoTail) {
  TempDir dir;
  write_file(dir / "a.txt", std::string(5000, 'x'));
  ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
  RunSpec spec;
  spec.args = {dir / "a.txt"};
  spec.keys = "<C-PgDn><End><C-PgUp>";
  for (int i = 0; i < 10; ++i) spec.keys += "<Del>";
  spec.keys += kExit;
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(read_file(dir / "b.txt") == std::string(4990, 'x'))
      << read_file(dir / "b.txt").size() << " bytes";
}

TEST(SaveHost, InPlaceFailuresPutTheOldTextBack) {
  const std::pair<FaultPoint, int> faults[] = {
      {FAULT_WRITE_ERROR, 1}, {FAULT_WRITE_SHORT, 1}, {FAULT_FSYNC, 1}, {FAULT_CLOSE, 1}};
  for (const auto& [point, nth] : faults) {
    SCOPED_TRACE(point);
    TempDir dir;
    write_file(dir / "a.txt", kOld);
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    RunResult r = save_through_editor({dir / "a.txt"}, point, nth);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.beeps, 1);
    EXPECT_EQ(read_file(dir / "b.txt"), kOld);
    EXPECT_FALSE(exists(dir / "a.txt.kept"));
  }
}

TEST(SaveHost, LinksRefusedForTheBackupGiveACopy) {
  TempDir dir;
  write_file(dir / "notes.txt", kOld);
  chmod((dir / "notes.txt").c_str(), 0640);
  RunResult r = save_through_editor({"-b", dir / "notes.txt"}, FAULT_LINK, 1);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(read_file(dir / "notes.txt"), kNew);
  EXPECT_EQ(read_file(dir / "notes.BAK"), kOld);
  EXPECT_EQ(stat_of(dir / "notes.BAK").st_mode & 0777, 0640u);
}

// User attributes of every shape: text, bytes with a zero among them,
// an empty value.
const std::pair<const char*, std::string> kAttributes[] = {
    {"user.kovra.note", "kept"},
    {"user.kovra.bytes", std::string("a\0b\xff", 4)},
    {"user.kovra.empty", ""},
};

// False (and the file system has no user attributes) where one cannot be set.
bool give_attributes(const std::string& path) {
  for (const auto& [name, value] : kAttributes) {
    if (!set_attribute(path, name, value)) return false;
  }
  return true;
}

void expect_attributes(const std::string& path) {
  for (const auto& [name, value] : kAttributes) EXPECT_EQ(attribute_of(path, name), value) << name;
}

// User attributes survive the replace; where the system refuses one to the
// scratch file, the file is rewritten in place and so keeps them all.
TEST(SaveHost, UserAttributesSurviveASave) {
  struct AttributeCase {
    bool backup;
    bool refused;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.backup ? "with /B" : "without /B");
    SCOPED_TRACE(c.refused ? "one refused" : "none refused");
    TempDir dir;
    write_file(dir / "notes.txt", kOld);
    if (!give_attributes(dir / "notes.txt")) GTEST_SKIP() << "no user attributes on /tmp";
    ino_t inode = stat_of(dir / "notes.txt").st_ino;
    std::vector<std::string> args = {dir / "notes.txt"};
    if (c.backup) args.insert(args.begin(), "-b");
    RunResult r = save_through_editor(args, c.refused ? FAULT_ATTRIBUTE : FAULT_POINT_COUNT, 2);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(last_save_way(), c.refused ? SaveWay::IN_PLACE : SaveWay::REPLACE);
    EXPECT_EQ(stat_of(dir / "notes.txt").st_ino == inode, c.refused);
    EXPECT_EQ(read_file(dir / "notes.txt"), kNew);
    expect_attributes(dir / "notes.txt");
    EXPECT_EQ(exists(dir / "notes.BAK"), c.backup);
    if (c.backup) {
      EXPECT_EQ(read_file(dir / "notes.BAK"), kOld);
      if (!c.refused) expect_attributes(dir / "notes.BAK");  // the old file itself, linked
    }
    EXPECT_FALSE(exists(dir / "notes.$$$"));
    EXPECT_EQ(r.handles_open, 0);
  }
}

// The ACL comes over byte for byte and the mode's group bits stay, also
// where the ACL's mask is narrower than a named user's entry.
TEST(SaveHost, AnAclSurvivesTheReplace) {
  const char* const modes_after_acl[] = {"", "0640"};
  for (const char* mode : modes_after_acl) {
    SCOPED_TRACE(mode);
    TempDir dir;
    write_file(dir / "notes.txt", kOld);
    if (!set_acl("-m u:65534:rw", dir / "notes.txt")) GTEST_SKIP() << "no setfacl or no ACLs";
    if (mode[0] != 0) chmod((dir / "notes.txt").c_str(), std::strtoul(mode, nullptr, 8));
    std::string acl = attribute_of(dir / "notes.txt", kAcl);
    struct stat before = stat_of(dir / "notes.txt");
    RunResult r = save_through_editor({dir / "notes.txt"});
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(last_save_way(), SaveWay::REPLACE);
    struct stat after = stat_of(dir / "notes.txt");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(dir / "notes.txt"), kNew);
    EXPECT_NE(acl, "(none)");
    EXPECT_EQ(attribute_of(dir / "notes.txt", kAcl), acl);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  }
}

// A directory's default ACL would give the new file an ACL the old one
// never had: the saved file stays without one.
TEST(SaveHost, ADirectorysDefaultAclIsNotAddedToTheFile) {
  TempDir dir;
  write_file(dir / "notes.txt", kOld);
  chmod((dir / "notes.txt").c_str(), 0640);
  if (!set_acl("-d -m u:65534:rwx", dir.path)) GTEST_SKIP() << "no setfacl or no ACLs";
  RunResult r = save_through_editor({dir / "notes.txt"});
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(last_save_way(), SaveWay::REPLACE);
  EXPECT_EQ(read_file(dir / "notes.txt"), kNew);
  EXPECT_EQ(attribute_of(dir / "notes.txt", kAcl), "(none)");
  EXPECT_EQ(stat_of(dir / "notes.txt").st_mode & 07777, 0640u);
}


std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A file part at the file system's limit: its scratch name and backup are
// shortened beside it, by either way of saving, and nothing is left over.
TEST(SaveHost, AFileNameAtTheLimitIsSavedWithShortenedScratchAndBackupNames) {
  const std::string long_names[] = {
      std::string(255, 'n'),
      "." + std::string(254, 'd'),
      std::string(250, 'r') + "\xc3\xa9.md",  // the stem is 252 bytes
  };
  for (const std::string& name : long_names) {
    for (bool in_place : {false, true}) {
      for (bool backup : {false, true}) {
        SCOPED_TRACE(name.substr(0, 4) + (in_place ? " in place" : " replaced") +
                     (backup ? " with /B" : ""));
        TempDir dir;
        write_file(dir / name, kOld);
        if (in_place) {
          ASSERT_EQ(link((dir / name).c_str(), (dir / "b").c_str()), 0);
        }
        std::vector<std::string> args = {dir / name};
        if (backup) args.insert(args.begin(), "-b");
        RunResult r = save_through_editor(args);
        EXPECT_TRUE(r.ended) << status_message(r);
        EXPECT_EQ(last_save_way(), in_place ? SaveWay::IN_PLACE : SaveWay::REPLACE);
        EXPECT_EQ(read_file(dir / name), kNew);
        std::vector<std::string> backups;
        for (const std::string& file : names_in(dir.path)) {
          if (file == name || file == "b") continue;
          EXPECT_TRUE(ends_with(file, ".BAK")) << "left over: " << file;
          backups.push_back(file);
        }
        ASSERT_EQ(backups.size(), backup ? 1u : 0u);
        if (backup) {
          EXPECT_LE(backups[0].size(), 255u);
          EXPECT_EQ(backups[0].substr(0, 200), name.substr(0, 200));
          EXPECT_EQ(read_file(dir / backups[0]), kOld);
        }
      }
    }
  }
}

TEST(SaveHost, ADeviceIsWrittenInPlaceNeverReplaced) {
  RunSpec spec;
  spec.args = {"/dev/null"};
  spec.keys = "text" + kExit;
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
  EXPECT_FALSE(exists("/dev/null.$$$"));
  EXPECT_EQ(last_save_way(), SaveWay::IN_PLACE);
}

const char kWriteError[] = " An error ocurred while writing the file.";

// Whether buffer 0 was modified when the keys ran out.
std::function<void()> watch_modified(bool* modified) {
  return [modified] {
    store_edit_state();
    *modified = buffer_modified(0);
  };
}

TEST(SaveHost, APipeNobodyReadsGivesTheWriteError) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  RunSpec spec;
  spec.args = {dir / "p"};
  spec.keys = "new " + kExit;
  bool modified = false;
  spec.at_key_read = watch_modified(&modified);
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(status_message(r), kWriteError);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_TRUE(modified);
  EXPECT_TRUE(S_ISFIFO(stat_of(dir / "p").st_mode));
}

constexpr int kPipeRoom = 4096;

// Loads the pipe from a writer giving `text`; once the editor waits for
// its first key, opens the pipe's reading end with one page of room and
// hands it to reading, then types "x" and Exit. The reader is closed
// after the run.
RunResult save_into_pipe(const std::string& pipe, const std::string& text, bool* modified,
                         const std::function<void(int)>& reading) {
  int reader = -1;
  RunResult r;
  {
    PipeWriter writer(pipe, text);
    RunSpec spec;
    spec.args = {pipe};
    spec.keys = "x" + kExit;
    auto watch = watch_modified(modified);
    spec.at_key_read = [&] {
      if (reader < 0) {
        writer.finish();  // the text is loaded
        reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0 && fcntl(reader, F_SETPIPE_SZ, kPipeRoom) == kPipeRoom) reading(reader);
      }
      watch();
    };
    r = run_editor(spec);
  }
  if (reader >= 0) close(reader);
  return r;
}

TEST(SaveHost, APipeWhoseReaderStopsGivesTheWriteErrorAfterAWhile) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  bool modified = false;
  bool reading = false;
  RunResult r = save_into_pipe(dir / "p", filler(3 * kPipeRoom), &modified,
                               [&](int) { reading = true; });
  ASSERT_TRUE(reading);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(status_message(r), kWriteError);
  EXPECT_TRUE(modified);
}

// The reader starts only once the pipe is full, so the save has to wait
// for room, and then gets it.
TEST(SaveHost, APipeWhoseReaderIsSlowGetsTheWholeText) {
  TempDir dir;
  ASSERT_TRUE(make_fifo(dir / "p"));
  const std::string text = filler(3 * kPipeRoom);
  std::string received;
  std::thread drain;
  bool modified = true;
  RunResult r = save_into_pipe(dir / "p", text, &modified, [&](int pipe_end) {
    // Its own handle: the pipe is read to its end after the run too.
    int reader = dup(pipe_end);
    drain = std::thread([reader, &received] {
      int waiting = 0;
      for (int tries = 0; tries < 10000 && waiting < kPipeRoom; ++tries) {
        if (ioctl(reader, FIONREAD, &waiting) != 0 || waiting < kPipeRoom) usleep(1000);
      }
      char area[1024];
      for (;;) {
        ssize_t n = read(reader, area, sizeof area);
        if (n > 0) {
          received.append(area, static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
          struct pollfd more = {reader, POLLIN, 0};
          poll(&more, 1, -1);
        } else if (n == 0 || errno != EINTR) {
          break;
        }
      }
      close(reader);
    });
  });
  if (drain.joinable()) drain.join();
  EXPECT_TRUE(r.ended) << status_message(r);
  EXPECT_EQ(received.size(), text.size() + 1);
  EXPECT_TRUE(received == "x" + text);
}

// A group the user does not belong to cannot be given to a new file: the
// file is rewritten in place so that it keeps its group.
TEST(SaveHost, AGroupThatCannotBeGivenBackMeansInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up another user's file";
  TempDir dir, runs;
  chown(dir.path.c_str(), kNobody, kNobody);
  chown(runs.path.c_str(), kNobody, kNobody);
  write_file(dir / "g.txt", kOld);
  chown((dir / "g.txt").c_str(), kNobody, 0);
  chmod((dir / "g.txt").c_str(), 0664);
  ino_t inode = stat_of(dir / "g.txt").st_ino;
  int status = in_child([&] {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      return failed("could not become nobody");
    }
    setenv("TMPDIR", runs.path.c_str(), 1);
    RunResult r = save_through_editor({dir / "g.txt"});
    if (!r.ended) return failed(status_message(r).c_str());
    if (last_save_way() != SaveWay::IN_PLACE) return failed("not saved in place");
    return 0;
  });
  EXPECT_EQ(status, 0);
  struct stat after = stat_of(dir / "g.txt");
  EXPECT_EQ(read_file(dir / "g.txt"), kNew);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_FALSE(exists(dir / "g.$$$"));
}

// The disk fills up: a file-size limit makes the write come up short.
TEST(SaveHost, AFullDiskLeavesTheOldFileAndNoScratchFile) {
  for (bool hard_link : {false, true}) {
    SCOPED_TRACE(hard_link ? "in place" : "replaced");
    TempDir dir;
    write_file(dir / "notes.txt", kOld);
    if (hard_link) link((dir / "notes.txt").c_str(), (dir / "other.txt").c_str());
    int status = in_child([&] {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {20, 20};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return failed("setrlimit");
      RunSpec spec;
      spec.args = {dir / "notes.txt"};
      spec.keys = std::string(40, 'x') + kExit;
      RunResult r = run_editor(spec);
      if (r.ended) return failed("the editor ended");
      if (status_message(r) != kDiskFull) return failed(status_message(r).c_str());
      if (r.beeps != 1) return failed("not one beep");
      return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir / "notes.txt"), kOld);
    EXPECT_EQ(stat_of(dir / "notes.txt").st_size, static_cast<off_t>(kOld.size()));
    EXPECT_FALSE(exists(dir / "notes.$$$"));
    EXPECT_FALSE(exists(dir / "notes.txt.kept"));
  }
}

// A writable file in a directory the user may not write: saved in place,
// with the copy of the old text kept in the home directory meanwhile.
class ReadOnlyDirectory : public ::testing::Test {
 protected:
  TempDir dir, home, runs;
  std::string file;

  void SetUp() override {
    file = dir / "f.txt";
    write_file(file, kOld);
    if (geteuid() == 0) {
      chmod(dir.path.c_str(), 0755);
      chown(file.c_str(), kNobody, kNobody);
      chown(home.path.c_str(), kNobody, kNobody);
      chown(runs.path.c_str(), kNobody, kNobody);
    } else {
      chmod(dir.path.c_str(), 0555);
    }
  }
  void TearDown() override { chmod(dir.path.c_str(), 0755); }

  // In a child, as an unprivileged user when running as root.
  int save_as_user(int crash_at) {
    return in_child([&] {
      if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
          return failed("could not become nobody");
        }
      }
      setenv("TMPDIR", runs.path.c_str(), 1);
      RunResult r = save_through_editor({file}, crash_at > 0 ? FAULT_CRASH : FAULT_POINT_COUNT,
                                        crash_at, {{"HOME", home.path}});
      if (!r.ended) return failed(status_message(r).c_str());
      if (last_save_way() != SaveWay::IN_PLACE) return failed("not saved in place");
      return 0;
    });
  }
};

TEST_F(ReadOnlyDirectory, TheFileIsSavedInPlaceAndTheCopyGoesAfterwards) {
  ino_t inode = stat_of(file).st_ino;
  EXPECT_EQ(save_as_user(0), 0);
  EXPECT_EQ(read_file(file), kNew);
  EXPECT_EQ(stat_of(file).st_ino, inode);
  EXPECT_FALSE(exists(dir / "f.txt.kept"));
  EXPECT_FALSE(exists(home / "f.txt.kept"));
}

TEST_F(ReadOnlyDirectory, ACrashAtAnyStepLeavesTheOldTextSomewhere) {
  bool completed = false;
  int mid_rewrite = 0;
  for (int nth = 1; nth < 200 && !completed; ++nth) {
    SCOPED_TRACE(nth);
    write_file(file, kOld);
    if (geteuid() == 0) chown(file.c_str(), kNobody, kNobody);
    std::error_code ignored;
    fs::remove(home / "f.txt.kept", ignored);
    int status = save_as_user(nth);
    ASSERT_TRUE(status == 0 || status == SAVE_CRASH_STATUS) << status;
    completed = status == 0;
    std::string now = read_file(file);
    if (completed) {
      EXPECT_EQ(now, kNew);
    } else if (now != kOld) {
      // Mid-rewrite: the flushed copy of the old text stands in the home
      // directory until the new text is on disk.
      EXPECT_EQ(read_file(home / "f.txt.kept"), kOld) << "file holds " << now;
      ++mid_rewrite;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(mid_rewrite, 0);  // the window was reached
}

constexpr int kEndedInPlace = 3;

// The usual way: from the moment the name exists it holds the old text or
// the new one, whichever step the process dies after, and either carries
// the file's attributes.
TEST(SaveHost, ACrashAtAnyStepLeavesTheOldOrTheNewText) {
  const std::pair<bool, bool> cases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& [backup, attributes] : cases) {
    SCOPED_TRACE(backup ? "with /B" : "without /B");
    SCOPED_TRACE(attributes ? "with attributes" : "without attributes");
    TempDir dir, runs;
    bool completed = false;
    bool ended_in_place = false;
    int crashes = 0;
    for (int nth = 1; nth < 100 && !completed; ++nth) {
      SCOPED_TRACE(nth);
      write_file(dir / "notes.txt", kOld);
      write_file(dir / "notes.BAK", "older");
      if (attributes && !give_attributes(dir / "notes.txt")) {
        GTEST_SKIP() << "no user attributes on /tmp";
      }
      int status = in_child([&] {
        setenv("TMPDIR", runs.path.c_str(), 1);
        std::vector<std::string> args = {dir / "notes.txt"};
        if (backup) args.insert(args.begin(), "-b");
        RunResult r = save_through_editor(args, FAULT_CRASH, nth);
        if (!r.ended) return failed(status_message(r).c_str());
        return last_save_way() == SaveWay::IN_PLACE ? kEndedInPlace : 0;
      });
      ASSERT_TRUE(status == 0 || status == kEndedInPlace || status == SAVE_CRASH_STATUS) << status;
      completed = status == 0 || status == kEndedInPlace;
      ended_in_place = status == kEndedInPlace;
      crashes += status == SAVE_CRASH_STATUS;
      std::string now = read_file(dir / "notes.txt");
      EXPECT_TRUE(now == kOld || now == kNew) << now;
      if (attributes) expect_attributes(dir / "notes.txt");
      if (completed) {
        EXPECT_EQ(now, kNew);
      }
      std::string kept = read_file(dir / "notes.BAK");
      EXPECT_TRUE(kept == "older" || (backup && kept == kOld)) << kept;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(crashes, 4);
    // A crash just after the backup's link leaves that link: the file then
    // has two, and a save that rewrites it in place neither makes nor clears
    // the scratch name, which another file's save may be using.
    if (!ended_in_place) {
      EXPECT_FALSE(exists(dir / "notes.$$$"));
    }
    EXPECT_FALSE(exists(dir / "notes.BAK.$$$"));
  }
}


// ---- another program under the same scratch name ----

const std::string kTxtOld = "notes.txt, old\n";
const std::string kTxtNew = "notes.txt, new text\n";
const std::string kOtherText = "notes.md's text\n";

// Saves text under path through the host's three calls, as the editor does.
uint8_t save_directly(const std::string& path, bool backup, const std::string& text) {
  uint32_t size = static_cast<uint32_t>(text.size());
  uint8_t step = dos_save_begin(path.c_str(), backup, size);
  if (step == SAVE_OK) step = dos_save_write(text.data(), size);
  if (step == SAVE_OK) step = dos_save_commit();
  return step;
}

// Another editor saving notes.md at the same moment, under the same
// derived name: it begins by clearing the name and making its own file
// there, and ends by renaming that file, if the name still leads to it.
struct OtherSave {
  std::string name;
  bool took_ours = false;  // the save under test had its file there
  ino_t inode = 0;
};

void other_save_begins(void* context) {
  OtherSave& other = *static_cast<OtherSave*>(context);
  other.took_ours = exists(other.name);
  unlink(other.name.c_str());
  write_file(other.name, kOtherText);
  other.inode = stat_of(other.name).st_ino;
}

void other_save_ends(const OtherSave& other, const std::string& to) {
  if (exists(other.name) && stat_of(other.name).st_ino == other.inode) {
    rename(other.name.c_str(), to.c_str());
  }
}

TEST(SaveHost, AnotherSaveTakingTheScratchNameNeverTradesTexts) {
  struct SharedName {
    const char* what;
    bool backup;
    std::string name;    // the derived name both saves use
    std::string others;  // where the other save renames its file
    uint8_t failure;     // what the save under test reports once its file is taken
  } cases[] = {
      {"the scratch file", false, "notes.$$$", "notes.md", SAVE_RENAME_FAILED},
      {"the backup's scratch file", true, "notes.BAK.$$$", "notes.BAK", SAVE_BACKUP_FAILED},
  };
  for (const SharedName& c : cases) {
    SCOPED_TRACE(c.what);
    int taken = 0;
    bool completed = false;
    for (int nth = 1; nth < 100 && !completed; ++nth) {
      SCOPED_TRACE(nth);
      TempDir dir;
      write_file(dir / "notes.txt", kTxtOld);
      OtherSave other{dir / c.name};
      inject_action(nth, other_save_begins, &other);
      uint8_t step = save_directly(dir / "notes.txt", c.backup, kTxtNew);
      clear_faults();
      completed = other.inode == 0;  // every step ran before the other save began
      EXPECT_EQ(read_file(dir / "notes.txt"), step == SAVE_OK ? kTxtNew : kTxtOld);
      if (c.backup && step == SAVE_OK) {
        EXPECT_EQ(read_file(dir / "notes.BAK"), kTxtOld);
      }
      if (other.took_ours) {
        ++taken;
        EXPECT_EQ(step, c.failure);
      }
      other_save_ends(other, dir / c.others);
      // The other save's file was left alone, so its save ends well.
      if (other.took_ours) {
        EXPECT_EQ(read_file(dir / c.others), kOtherText);
      }
      EXPECT_FALSE(exists(dir / "notes.$$$"));
      EXPECT_FALSE(exists(dir / c.name));
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(taken, 0);  // the window was reached
  }
}

// ---- the copy of the old text kept by a rewrite in place ----

const char kNoticeLead[] = " A copy of the old text was kept in ";

std::string first_message(const std::string& file, Env env = {}) {
  RunSpec spec;
  spec.args = {file};
  spec.env = std::move(env);
  return status_message(run_editor(spec));
}

TEST(SaveHost, AFailedRestoreNamesTheKeptCopyAndNoLaterSaveRemovesIt) {
  TempDir dir;
  write_file(dir / "a.txt", kOld);
  ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
  RunResult failed_save =
      edit_and_exit({dir / "a.txt"}, "new ", {{FAULT_WRITE_ERROR, 1}, {FAULT_RESTORE, 1}});
  EXPECT_FALSE(failed_save.ended);
  std::string expected = " Save failed. The old text is kept in " + (dir / "a.txt.kept") + ".";
  EXPECT_EQ(status_message(failed_save), expected);
  EXPECT_EQ(read_file(dir / "a.txt.kept"), kOld);
  // Saved again, in place (and so with a copy of its own) and replaced.
  for (bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "replaced");
    if (!in_place) unlink((dir / "b.txt").c_str());
    RunResult r = save_through_editor({dir / "a.txt"});
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(last_save_way(), in_place ? SaveWay::IN_PLACE : SaveWay::REPLACE);
    EXPECT_EQ(read_file(dir / "a.txt.kept"), kOld);
    EXPECT_FALSE(exists(dir / "a.txt.kept.1"));
  }
  EXPECT_EQ(first_message(dir / "a.txt"), kNoticeLead + (dir / "a.txt.kept") + ".");
}

TEST(SaveHost, TheNextLoadTellsWhereTheKeptCopyIs) {
  TempDir dir, home;
  const std::string deep = dir / std::string(60, 'd');
  fs::create_directory(deep);
  const std::string deep_copy = deep + "/c.txt.kept";
  // 79 columns: the lead, "...", the end of the name and the full stop.
  const size_t name_room = 79 - (sizeof(kNoticeLead) - 1) - 3 - 1;
  struct NoticeCase {
    const char* what;
    std::string file;
    std::string copy;
    std::string message;
  } cases[] = {
      {"beside the file", dir / "a.txt", dir / "a.txt.kept",
       kNoticeLead + (dir / "a.txt.kept") + "."},
      {"in the home directory", dir / "b.txt", home / "b.txt.kept",
       kNoticeLead + (home / "b.txt.kept") + "."},
      {"under a later number", dir / "c.txt", dir / "c.txt.kept.3",
       kNoticeLead + (dir / "c.txt.kept.3") + "."},
      {"too long for the row: its end stays", deep + "/c.txt", deep_copy,
       kNoticeLead + std::string("...") + deep_copy.substr(deep_copy.size() - name_room) + "."},
      {"none", dir / "d.txt", "", " Press Alt key for other editing functions."},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.file, kNew);
    if (!c.copy.empty()) write_file(c.copy, kOld);
    std::string shown = first_message(c.file, {{"HOME", home.path}});
    EXPECT_EQ(shown, c.message);
    EXPECT_LE(shown.size(), 79u);
  }
}


std::string notice_for(const std::string& copy) { return kNoticeLead + copy + "."; }

std::string numbered_lf_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// A file with two hard links, killed at every step of its rewrite: it holds
// the old text or the new one in full, or the kept copy holds the whole old
// text and the next load says so. The file holds a mix for at most one
// step, and only where the new text is shorter and the file is cut first.
TEST(SaveHost, ACrashAtAnyStepOfARewriteInPlaceLeavesAWholeTextOrTellsOfTheCopy) {
  const std::string lines = numbered_lf_lines(300);
  struct RewriteCase {
    const char* what;
    std::string old_text;
    std::string keys;
    std::string new_text;
    bool backup;
    Faults faults;
    int most_mixed;
  } cases[] = {
      {"a longer text", kOld, "new ", kNew, false, {}, 0},
      {"a shorter text", kOld, "<Del><Del><Del><Del>", "text\r\n", false, {}, 1},
      {"a file of many lines", lines, "new ", "new " + lines, false, {}, 0},
      {"with /B", kOld, "new ", kNew, true, {}, 0},
      {"where no room can be reserved", kOld, "new ", kNew, false, {{FAULT_RESERVE, 1}}, 0},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool completed = false;
    int mixed = 0;
    int told = 0;
    for (int nth = 1; nth < 100 && !completed; ++nth) {
      SCOPED_TRACE(nth);
      TempDir dir, runs;
      write_file(dir / "a.txt", c.old_text);
      ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
      int status = in_child([&] {
        setenv("TMPDIR", runs.path.c_str(), 1);
        std::vector<std::string> args = {dir / "a.txt"};
        if (c.backup) args.insert(args.begin(), "-b");
        Faults faults = c.faults;
        faults.push_back({FAULT_CRASH, nth});
        RunResult r = edit_and_exit(args, c.keys, faults);
        if (!r.ended) return failed(status_message(r).c_str());
        return last_save_way() == SaveWay::IN_PLACE ? 0 : failed("not saved in place");
      });
      ASSERT_TRUE(status == 0 || status == SAVE_CRASH_STATUS) << status;
      completed = status == 0;
      std::string now = read_file(dir / "a.txt");
      bool kept = exists(dir / "a.txt.kept");
      if (completed) {
        EXPECT_EQ(now, c.new_text);
        EXPECT_FALSE(kept);
        if (c.backup) {
          EXPECT_EQ(read_file(dir / "a.BAK"), c.old_text);
        }
      } else if (now != c.old_text && now != c.new_text) {
        ++mixed;
        EXPECT_TRUE(kept) << "the file holds " << now.size() << " bytes of neither text";
      }
      if (kept) {
        ++told;
        EXPECT_EQ(read_file(dir / "a.txt.kept"), c.old_text);
        EXPECT_EQ(first_message(dir / "a.txt"), notice_for(dir / "a.txt.kept"));
      }
    }
    EXPECT_TRUE(completed);
    EXPECT_LE(mixed, c.most_mixed);
    EXPECT_GT(told, 0);  // the copy's window was reached
  }
}

// The same with real kills at moments nobody chose, while a child saves
// two texts in turn into a file with two hard links as fast as it can.
TEST(SaveHost, KillsDuringRewritesInPlaceLeaveAWholeTextOrTheCopy) {
  const std::string texts[] = {std::string(40000, 'a') + "\n", std::string(30000, 'b') + "\n"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  for (int kill_number = 0; kill_number < 50; ++kill_number) {
    SCOPED_TRACE(kill_number);
    TempDir dir;
    write_file(dir / "a.txt", texts[0]);
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      for (int turn = 1;; ++turn) save_directly(dir / "a.txt", false, texts[turn % 2]);
    }
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string now = read_file(dir / "a.txt");
    bool whole = now == texts[0] || now == texts[1];
    bool kept = exists(dir / "a.txt.kept");
    if (!whole) {
      EXPECT_TRUE(kept) << "the file holds " << now.size() << " bytes of neither text";
    }
    if (kept) {
      std::string copy = read_file(dir / "a.txt.kept");
      EXPECT_TRUE(copy == texts[0] || copy == texts[1]) << copy.size() << " bytes";
      EXPECT_EQ(first_message(dir / "a.txt"), notice_for(dir / "a.txt.kept"));
    }
  }
}

}  // namespace
