// Programs the terminal host starts: found on PATH as a shell would find
// them (but never in the working directory by an empty entry), started
// with the editor's ignored and blocked signals back at their defaults,
// and always reaped.
#include "platform/terminal/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Gives each test a scratch directory and saves PATH and the working directory, which belong to
// the whole process and would otherwise leak from one test into the next.
class ChildProcess : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kovra-child-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // With a null buffer getcwd allocates the result itself, hence the free below; freeing null
    // after a failure does nothing.
    char* cwd = getcwd(nullptr, 0);
    saved_cwd_ = cwd ? cwd : "/";
    std::free(cwd);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    // Leaves the scratch directory before it is removed, since a test may have made it the working
    // directory.
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Writes a script of just a shebang line and returns its full path. Only the last parent
  // directory is created; for a plain name that is dir_ itself, and the failing mkdir is ignored.
  std::string make(const std::string& name, mode_t mode) {
    std::string path = dir_ + "/" + name;
    size_t slash = path.rfind('/');
    mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path) << "#!/bin/sh\n";
    // Set after creation because the mode of a new file is narrowed by the umask, while chmod
    // applies the bits exactly.
    chmod(path.c_str(), mode);
    return path;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir_;
  std::string saved_path_;
  std::string saved_cwd_;
};

TEST_F(ChildProcess, FindsTheFirstExecutableFileOnPath) {
  make("a/tool", 0644);  // not executable
  mkdir((dir_ + "/b/tool").c_str(), 0755);  // a directory
  std::string wanted = make("c/tool", 0755);
  make("d/tool", 0755);
  // An empty entry would mean the working directory: skipped.
  make("tool", 0755);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // The empty entries stand before a and between b and c, both ahead of c, so searching the
  // working directory for either would give its own executable tool instead of the wanted one.
  setenv("PATH", (":" + dir_ + "/a:" + dir_ + "/b::" + dir_ + "/c:" + dir_ + "/d").c_str(), 1);
  char found[4096];
  ASSERT_TRUE(find_program("tool", found, sizeof found));
  EXPECT_EQ(std::string(found), wanted);
  setenv("PATH", (dir_ + "/a").c_str(), 1);
  EXPECT_FALSE(find_program("tool", found, sizeof found));
  // A name with a '/' is taken as it is.
  ASSERT_TRUE(find_program("./x/y", found, sizeof found));
  EXPECT_EQ(std::string(found), "./x/y");
  EXPECT_FALSE(find_program("", found, sizeof found));
  // The name takes 13 bytes with its NUL, so it must be refused, not cut to 8.
  char small[8];
  EXPECT_FALSE(find_program("/a/long/name", small, sizeof small));
}

TEST_F(ChildProcess, TheProgramStartsWithDefaultSignalsAndNoneBlocked) {
  // Ignored signals and the blocked mask both survive an exec, so without a reset in start_child
  // the child would inherit what is set here.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before_pipe, before_int;
  sigaction(SIGPIPE, &ignore, &before_pipe);
  sigaction(SIGINT, &ignore, &before_int);
  sigset_t block, before_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &before_mask);

  std::string out = dir_ + "/status";
  // /proc/self is grep's own entry; grep inherits its masks from the shell, and the kernel lists
  // SigBlk before SigIgn, the order the parsing below relies on.
  std::string script = "grep -E '^Sig(Blk|Ign)' /proc/self/status > '" + out + "'";
  char sh[] = "/bin/sh", c[] = "-c";
  char* argv[] = {sh, c, script.data(), nullptr};
  pid_t pid = -1;
  int error = start_child("/bin/sh", argv, -1, true, &pid);

  // Restored before the first ASSERT, which returns from the test on failure and would leave the
  // test process with changed signals.
  sigprocmask(SIG_SETMASK, &before_mask, nullptr);
  sigaction(SIGPIPE, &before_pipe, nullptr);
  sigaction(SIGINT, &before_int, nullptr);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(finish_child(pid, 5000));
  // The masks as the kernel shows them, bit n - 1 for signal n.
  std::istringstream lines(read("status"));
  std::string label, blocked_hex, ignored_hex;
  lines >> label >> blocked_hex >> label >> ignored_hex;
  unsigned long long blocked = std::stoull(blocked_hex, nullptr, 16);
  unsigned long long ignored = std::stoull(ignored_hex, nullptr, 16);
  EXPECT_EQ(blocked, 0u) << blocked_hex;
  // SIGPIPE is 13, so its mask is 0x1000; SIGINT is 2, so its mask is 0x2.
  for (int sig : {SIGPIPE, SIGINT})
    EXPECT_EQ(ignored & (1ull << (sig - 1)), 0u) << sig << " " << ignored_hex;
}

TEST_F(ChildProcess, AFailingStartIsSeenByTheCaller) {
  char name[] = "missing";
  char* argv[] = {name, nullptr};
  pid_t pid = -1;
  // The failed exec must come back as the return value, not as a child that starts and then exits.
  EXPECT_EQ(start_child((dir_ + "/missing").c_str(), argv, -1, true, &pid), ENOENT);
  std::string plain = make("plain", 0644);
  EXPECT_EQ(start_child(plain.c_str(), argv, -1, true, &pid), EACCES);
}

// A shell script, the time finish_child is given for it, and the result finish_child must return.
struct Ending {
  const char* name;
  const char* script;
  int timeout_ms;
  bool ok;
};

class ChildEnds : public ChildProcess, public testing::WithParamInterface<Ending> {};

TEST_P(ChildEnds, IsReapedWithItsStatus) {
  char sh[] = "/bin/sh", c[] = "-c";
  std::string script = GetParam().script;
  char* argv[] = {sh, c, script.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(start_child("/bin/sh", argv, -1, true, &pid), 0);
  EXPECT_EQ(finish_child(pid, GetParam().timeout_ms), GetParam().ok);
  // Signal 0 only probes the pid. It still succeeds on a zombie, so ESRCH shows that the child was
  // reaped, even after a failure or a kill.
  EXPECT_EQ(kill(pid, 0), -1) << "no zombie left";
  EXPECT_EQ(errno, ESRCH);
}

// The exec makes sleep take over the shell's pid, so killing that pid ends sleep itself. The names
// become test name suffixes and must stay unique.
INSTANTIATE_TEST_SUITE_P(Cases, ChildEnds,
                         testing::Values(Ending{"Success", "exit 0", 5000, true},
                                         Ending{"Failure", "exit 3", 5000, false},
                                         Ending{"KilledBySignal", "kill -TERM $$", 5000, false},
                                         Ending{"NeverEndingIsKilled", "exec sleep 60", 0, false}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
