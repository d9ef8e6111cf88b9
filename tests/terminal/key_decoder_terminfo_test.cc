// Our own reader of compiled terminfo entries, on the system's real
// entries (ncurses-base and ncurses-term) and on entries made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

namespace {

bool system_has(const char* term) {
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::string path = std::string(dir) + "/" + term[0] + "/" + term;
    if (access(path.c_str(), R_OK) == 0) return true;
  }
  return false;
}

// Runs with TERMINFO, TERMINFO_DIRS and HOME under the test's control.
class Terminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* v = getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
      unsetenv(name);
    }
    char dir_template[] = "/tmp/kovra-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  // Writes an entry under dir_/sub in the layout given ("x" or "78").
  void write_entry(const std::string& sub, const std::string& layout, const std::string& name,
                   const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + sub;
    mkdir(path.c_str(), 0700);
    path += "/" + layout;
    mkdir(path.c_str(), 0700);
    std::ofstream(path + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  std::string dir_;
};

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A compiled entry with one boolean, one number and kbs set to `kbs`
// (nullptr: kbs absent), in the legacy or the extended number format.
std::vector<uint8_t> make_entry(const char* kbs, bool extended) {
  const std::string names = "test|made by the test";
  std::string table;
  if (kbs) table = std::string(kbs) + '\0';
  std::vector<uint8_t> out;
  put16(out, extended ? 01036 : 0432);
  put16(out, static_cast<int>(names.size() + 1));
  put16(out, 1);   // booleans
  put16(out, 1);   // numbers
  put16(out, 56);  // strings, up to and with kbs
  put16(out, static_cast<int>(table.size()));
  out.insert(out.end(), names.begin(), names.end());
  out.push_back(0);
  out.push_back(1);                      // the boolean
  if (out.size() % 2) out.push_back(0);  // numbers start on an even byte
  for (int i = 0; i < (extended ? 4 : 2); ++i) out.push_back(0x50);
  for (int i = 0; i < 55; ++i) put16(out, -1);
  put16(out, kbs ? 0 : -1);
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// The bytes of an entry read straight from memory, as the file reader
// reads what it found; bytes after the string table do not matter.
TEST(TerminfoBytes, ParsedFromABuffer) {
  struct Case {
    const char* kbs;
    bool extended;
    size_t cut;    // bytes taken off the end
    size_t extra;  // bytes added at the end
    bool found;
    bool ctrl_h;
  };
  const Case cases[] = {
      {"\x08", false, 0, 0, true, true},   {"\x08", true, 0, 0, true, true},
      {"\x7f", false, 0, 0, true, false},  {nullptr, true, 0, 0, true, false},
      {"\x08", false, 0, 9, true, true},   {"\x08", true, 1, 0, false, false},
      {"\x08", false, 200, 0, false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = make_entry(c.kbs, c.extended);
    bytes.resize(bytes.size() > c.cut ? bytes.size() - c.cut : 0);
    bytes.insert(bytes.end(), c.extra, 0x08);
    TerminfoFacts facts = parse_terminfo(bytes.data(), bytes.size());
    std::string name = std::string(c.extended ? "extended" : "legacy") + " cut " + std::to_string(c.cut) +
                       " extra " + std::to_string(c.extra);
    EXPECT_EQ(facts.found, c.found) << name;
    EXPECT_EQ(facts.backspace_is_ctrl_h, c.ctrl_h) << name;
    EXPECT_EQ(facts.colours, 0) << name;
  }
}

TEST_F(Terminfo, SystemEntries) {
  struct Case {
    const char* term;
    bool ctrl_h;
  };
  const Case cases[] = {
      {"xterm", false},         {"xterm-256color", false}, {"linux", false}, {"screen", false},
      {"tmux-256color", false}, {"rxvt-unicode", false},   {"vt220", true},  {"vt100", true},
      {"ansi", true},           {"cons25", true},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (!system_has(c.term)) continue;
    EXPECT_EQ(terminfo_backspace_is_ctrl_h(c.term), c.ctrl_h) << c.term;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no terminfo entries installed";
}

// The same read gives the colours, which decide between colour and
// monochrome text; the 256-colour entry is in the extended number format.
TEST_F(Terminfo, SystemEntriesGiveTheirColours) {
  struct Case {
    const char* term;
    int colours;
  };
  const Case cases[] = {{"xterm", 8}, {"xterm-256color", 256}, {"linux", 8}, {"vt220", 0}, {"vt100", 0}};
  int checked = 0;
  for (const Case& c : cases) {
    if (!system_has(c.term)) continue;
    EXPECT_EQ(terminfo_colours(c.term), c.colours) << c.term;
    TerminfoFacts facts = read_terminfo(c.term);
    EXPECT_TRUE(facts.found) << c.term;
    EXPECT_EQ(facts.colours, c.colours) << c.term;
    EXPECT_EQ(facts.backspace_is_ctrl_h, terminfo_backspace_is_ctrl_h(c.term)) << c.term;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no terminfo entries installed";
}

// The scroll sequences (indn and rin, CSI n S and CSI n T) are used only
// where the entry has them: the Linux console's does not. (kitty's entry
// is left out: it has them in some versions and not in others.)
TEST_F(Terminfo, SystemEntriesSayWhetherTheyScrollByN) {
  struct Case {
    const char* term;
    bool scroll_sequences;
  };
  const Case cases[] = {{"xterm", true}, {"xterm-256color", true}, {"screen", true}, {"tmux-256color", true},
                        {"rxvt-unicode", true}, {"linux", false}, {"vt220", false}};
  int checked = 0;
  for (const Case& c : cases) {
    if (!system_has(c.term)) continue;
    EXPECT_EQ(read_terminfo(c.term).scroll_sequences, c.scroll_sequences) << c.term;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no terminfo entries installed";
}

TEST_F(Terminfo, NamesThatAreNoEntry) {
  for (const char* term : {"", "no-such-terminal", "../v/vt220", "v/vt220", ".vt220"}) {
    EXPECT_FALSE(terminfo_backspace_is_ctrl_h(term)) << term;
    EXPECT_EQ(terminfo_colours(term), -1) << term;
  }
  EXPECT_FALSE(terminfo_backspace_is_ctrl_h(nullptr));
  EXPECT_EQ(terminfo_colours(nullptr), -1);
}

TEST_F(Terminfo, MadeEntriesInBothFormatsAndLayouts) {
  struct Case {
    const char* layout;
    const char* kbs;
    bool extended;
    bool ctrl_h;
  };
  const Case cases[] = {
      {"t", "\x08", false, true},   {"t", "\x08", true, true},   {"74", "\x08", false, true},
      {"74", "\x08", true, true},   {"t", "\x7f", false, false}, {"t", "\x1b[3~", true, false},
      {"t", nullptr, false, false},
  };
  for (const Case& c : cases) {
    std::string sub =
        std::string("case") + c.layout + (c.extended ? "x" : "l") + (c.kbs ? c.kbs : "-");
    sub.erase(std::remove_if(sub.begin(), sub.end(),
                             [](char ch) { return ch < 0x20 || ch == '~' || ch == '['; }),
              sub.end());
    write_entry(sub, c.layout, "test", make_entry(c.kbs, c.extended));
    setenv("TERMINFO", (dir_ + "/" + sub).c_str(), 1);
    EXPECT_EQ(terminfo_backspace_is_ctrl_h("test"), c.ctrl_h) << sub;
  }
}

TEST_F(Terminfo, SearchOrder) {
  write_entry("first", "t", "test", make_entry("\x08", false));
  write_entry("second", "t", "test", make_entry("\x7f", false));
  mkdir((dir_ + "/home").c_str(), 0700);
  write_entry("home/.terminfo", "t", "test", make_entry("\x7f", true));
  // TERMINFO_DIRS is read in order; an empty element is the system's own.
  setenv("TERMINFO_DIRS", (dir_ + "/missing:" + dir_ + "/first:" + dir_ + "/second").c_str(), 1);
  EXPECT_TRUE(terminfo_backspace_is_ctrl_h("test"));
  // ~/.terminfo comes before TERMINFO_DIRS, TERMINFO before both.
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  EXPECT_FALSE(terminfo_backspace_is_ctrl_h("test"));
  setenv("TERMINFO", (dir_ + "/first").c_str(), 1);
  EXPECT_TRUE(terminfo_backspace_is_ctrl_h("test"));
  if (system_has("vt220")) {
    setenv("TERMINFO_DIRS", (dir_ + "/second:").c_str(), 1);
    EXPECT_TRUE(terminfo_backspace_is_ctrl_h("vt220"));
  }
}

TEST_F(Terminfo, BrokenEntriesAreSkipped) {
  std::vector<uint8_t> entry = make_entry("\x08", false);
  const size_t sizes[] = {0, 5, 12, 40, entry.size() - 1};
  for (size_t size : sizes) {
    std::vector<uint8_t> cut(entry.begin(), entry.begin() + static_cast<long>(size));
    write_entry("broken", "t", "test", cut);
    setenv("TERMINFO", (dir_ + "/broken").c_str(), 1);
    EXPECT_FALSE(terminfo_backspace_is_ctrl_h("test")) << size;
  }
  // A broken entry in TERMINFO does not hide the system's good one.
  if (system_has("vt220")) {
    write_entry("broken", "v", "vt220", std::vector<uint8_t>(entry.begin(), entry.begin() + 20));
    EXPECT_TRUE(terminfo_backspace_is_ctrl_h("vt220"));
  }
  std::vector<uint8_t> bad_magic = entry;
  bad_magic[0] = 0x1B;
  write_entry("broken", "t", "test", bad_magic);
  EXPECT_FALSE(terminfo_backspace_is_ctrl_h("test"));
}

}  // namespace
