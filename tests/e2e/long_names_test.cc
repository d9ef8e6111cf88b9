// A file whose name is as long as the file system allows, in a real
// terminal (tmux): Exit saves it, and a hang-up rescues its edits beside
// it under a shortened name.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

// 255 bytes, the longest file part: with ".save" or ".$$$" added it is
// too long, so every name made from it must be shortened.
const std::string LONG_NAME = std::string(251, 'L') + "name";
const char OLD_TEXT[] = "old text\r\n";

// The files in dir the test did not make itself (tmux keeps its settings
// file there, the pane's shell its notes).
std::vector<std::string> made_by_editor(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    bool ours = name == LONG_NAME || name == "kovra.pid" || name == "err.txt" ||
                name == "status.tmp" || name == "status.txt" || name.rfind(".tmux-", 0) == 0;
    if (!ours) names.push_back(name);
  }
  return names;
}

// The editor on LONG_NAME, its pid in kovra.pid, standard error in
// err.txt; after it ends, its status in status.txt.
TmuxOptions editing_long_name(const TempDir& dir) {
  dir.write(LONG_NAME, OLD_TEXT);
  TmuxOptions options;
  options.dir = dir.path();
  options.command = std::string("sh -c 'echo $$ > kovra.pid; exec \"$0\" \"$1\"' '") +
                    kovra_binary() + "' " + LONG_NAME +
                    " 2> err.txt; echo $? > status.tmp; mv status.tmp status.txt; exec sleep 600";
  return options;
}

// The editor started on LONG_NAME, with "new " typed into it.
class LongNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    tmux = std::make_unique<TmuxSession>(editing_long_name(dir));
    ASSERT_TRUE(tmux->started());
    ASSERT_TRUE(tmux->wait_for_text("10Exit")) << tmux->capture();
    tmux->send_text("new ");
    ASSERT_TRUE(tmux->wait_for_text("new old text")) << tmux->capture();
  }

  bool ended() {
    return tmux->wait_until(
        [&](const std::vector<std::string>&) { return dir.exists("status.txt"); });
  }

  TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(LongNames, ExitSavesAFileWhoseNameIsAtTheLimit) {
  tmux->send_keys({"F10"});
  ASSERT_TRUE(ended()) << tmux->capture();
  EXPECT_EQ(dir.read("status.txt"), "0\n") << dir.read("err.txt");
  EXPECT_EQ(dir.read(LONG_NAME), "new old text\r\n");
  EXPECT_EQ(made_by_editor(dir), std::vector<std::string>{});  // no scratch file left
}

TEST_F(LongNames, AHangUpRescuesTheEditsBesideTheFile) {
  pid_t pid = static_cast<pid_t>(std::atoi(dir.read("kovra.pid").c_str()));
  ASSERT_GT(pid, 0);
  kill(pid, SIGHUP);
  ASSERT_TRUE(ended()) << tmux->capture();
  EXPECT_EQ(dir.read(LONG_NAME), OLD_TEXT);
  std::vector<std::string> made = made_by_editor(dir);
  ASSERT_EQ(made.size(), 1u);
  const std::string& rescue = made[0];
  EXPECT_LE(rescue.size(), 255u);
  EXPECT_EQ(rescue.substr(0, 200), LONG_NAME.substr(0, 200));
  EXPECT_EQ(rescue.substr(rescue.size() - 5), ".save");
  EXPECT_EQ(dir.read(rescue), "new old text\r\n");
  EXPECT_TRUE(contains(dir.read("err.txt"), rescue)) << dir.read("err.txt");
}

}  // namespace
