// The DOS file services on POSIX: error codes as the editor tells them
// apart, attributes, exclusive creation, and the injected faults.
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/posix/dos_files.h"
#include "platform/posix/faults.h"
#include "platform/virtual/virtual_host.h"

namespace {

// Callback for nftw. Returning 0 keeps the walk going even when one entry could not be removed.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

// Gives each test a temporary directory of its own and removes it afterwards, along with open
// handles and pending faults.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kovra-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    clear_faults();
  }
  void TearDown() override {
    clear_faults();
    // Handles a failed test left open are closed here, so that the counts in later tests start
    // from zero.
    dos_close_all_handles();
    chmod(dir.c_str(), 0700);
    // FTW_DEPTH visits the contents before their directory, which can only be removed once empty.
    // FTW_PHYS does not follow symbolic links, so the links themselves are removed and not what
    // they point to.
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // The temporary stream is closed at the end of its statement, before chmod runs. chmod then sets
  // the exact mode, which creation alone would leave subject to the umask.
  void make(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    std::ofstream(path(name), std::ios::binary) << content;
    chmod(path(name).c_str(), mode);
  }
  // Gives an empty string for a file that cannot be opened, so it does not tell a missing file
  // from an empty one.
  std::string content(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir;
};

// ENOENT is not in the table because its code depends on whether the directory in the name exists,
// which needs real paths; the next test covers it.
TEST(DosErrorCodes, EachErrnoMapsToTheCodeTheEditorTellsApart) {
  struct Case {
    int error;
    uint16_t code;
  } cases[] = {
      {ENOTDIR, DOS_PATH_NOT_FOUND}, {EACCES, DOS_ACCESS_DENIED}, {EPERM, DOS_ACCESS_DENIED},
      {EROFS, DOS_ACCESS_DENIED},    {EISDIR, DOS_ACCESS_DENIED}, {EMFILE, DOS_NO_HANDLE},
      {ENFILE, DOS_NO_HANDLE},       {ENOMEM, DOS_NOT_ENOUGH_MEMORY}, {EIO, DOS_GENERAL_FAILURE},
      {ENAMETOOLONG, DOS_GENERAL_FAILURE}, {ELOOP, DOS_GENERAL_FAILURE},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_error_for(c.error, "x"), c.code) << std::strerror(c.error);
}

TEST_F(DosFiles, MissingFileIsFileNotFoundOnlyWhereItsDirectoryExists) {
  mkdir(path("sub").c_str(), 0755);
  make("plain", "x");
  struct Case {
    std::string name;
    uint16_t code;
  } cases[] = {
      {path("missing"), DOS_FILE_NOT_FOUND},
      {path("sub/missing"), DOS_FILE_NOT_FOUND},
      {path("nodir/missing"), DOS_PATH_NOT_FOUND},
      {path("nodir/deeper/missing"), DOS_PATH_NOT_FOUND},
      {path("plain/missing"), DOS_PATH_NOT_FOUND},  // a file where a directory should be
  };
  // Opening and reading attributes must agree on the code for the same name.
  for (const Case& c : cases) {
    int handle = 99;
    EXPECT_EQ(dos_open(c.name.c_str(), OPEN_READ, &handle), c.code) << c.name;
    uint8_t attributes = 0xFF;
    EXPECT_EQ(dos_get_attributes(c.name.c_str(), &attributes), c.code) << c.name;
  }
}

TEST_F(DosFiles, RelativeNameInTheCurrentDirectoryIsFileNotFound) {
  // With a null buffer getcwd allocates the string itself, hence the free at the end.
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int handle;
  EXPECT_EQ(dos_open("missing.txt", OPEN_READ, &handle), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_open("nodir/missing.txt", OPEN_READ, &handle), DOS_PATH_NOT_FOUND);
  // The current directory belongs to the whole process, so it is put back before TearDown removes
  // the one being left.
  EXPECT_EQ(chdir(previous), 0);
  std::free(previous);
}

// POSIX lets a directory be opened for reading, so the refusal in that mode has to come from the
// service itself. The handle count shows that no descriptor stays behind.
TEST_F(DosFiles, DirectoryOpensAsAccessDeniedInEitherMode) {
  mkdir(path("sub").c_str(), 0755);
  for (uint8_t mode : {OPEN_READ, OPEN_READ_WRITE}) {
    int handle = 99;
    EXPECT_EQ(dos_open(path("sub").c_str(), mode, &handle), DOS_ACCESS_DENIED);
  }
  EXPECT_EQ(dos_handles_open(), 0);
}

// Permission checks let root write to any file, so the attribute is taken from the mode bits. One
// write bit is enough to clear it: 0464 has only the group's and is not read-only.
TEST_F(DosFiles, ReadOnlyMeansNoWriteBitWhoeverRuns) {
  struct Case {
    mode_t mode;
    bool read_only;
  } cases[] = {{0644, false}, {0444, true}, {0400, true}, {0200, false}, {0000, true}, {0464, false}};
  for (const Case& c : cases) {
    // From the third case on, an ordinary user can no longer rewrite the file, as 0444 was just
    // set; the chmod inside make() still applies the new mode.
    make("f", "x", c.mode);
    uint8_t attributes = 0;
    ASSERT_EQ(dos_get_attributes(path("f").c_str(), &attributes), DOS_OK);
    EXPECT_EQ((attributes & ATTR_READ_ONLY) != 0, c.read_only) << std::oct << c.mode;
    EXPECT_EQ(attributes & (ATTR_HIDDEN | ATTR_SYSTEM), 0);
  }
}

// The file has 11 bytes: the first read takes 5, the second asks for 60 and gets the remaining 6.
// At the end a read succeeds with a count of 0.
TEST_F(DosFiles, ReadFillsTheRequestAndReportsTheEndByAShortCount) {
  make("f", "hello world");
  int handle;
  ASSERT_EQ(dos_open(path("f").c_str(), OPEN_READ, &handle), DOS_OK);
  char area[64] = {};
  uint16_t done = 0;
  EXPECT_EQ(dos_read(handle, area, 5, &done), DOS_OK);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(dos_read(handle, area + 5, 60, &done), DOS_OK);
  EXPECT_EQ(done, 6);
  EXPECT_STREQ(area, "hello world");
  EXPECT_EQ(dos_read(handle, area, 60, &done), DOS_OK);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos_close(handle), DOS_OK);
}

TEST_F(DosFiles, SeekEndThenWriteAppends) {
  make("f", "abc");
  int handle;
  ASSERT_EQ(dos_open(path("f").c_str(), OPEN_READ_WRITE, &handle), DOS_OK);
  // A file opens at offset 0, so without this step the write would give "dec" and not "abcde".
  EXPECT_EQ(dos_seek_end(handle), DOS_OK);
  uint16_t done = 0;
  EXPECT_EQ(dos_write(handle, "de", 2, &done), DOS_OK);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(dos_close(handle), DOS_OK);
  EXPECT_EQ(content("f"), "abcde");
}

TEST_F(DosFiles, CreateNewMakesAnOwnerOnlyFile) {
  int handle;
  ASSERT_EQ(dos_create_new(path("new").c_str(), &handle), DOS_OK);
  uint16_t done;
  EXPECT_EQ(dos_write(handle, "text", 4, &done), DOS_OK);
  EXPECT_EQ(dos_close(handle), DOS_OK);
  struct stat info;
  ASSERT_EQ(stat(path("new").c_str(), &info), 0);
  // Group and others get no access at all, whatever the umask is.
  EXPECT_EQ(info.st_mode & 077, 0u);
  EXPECT_EQ(content("new"), "text");
}

// An existing file, a directory and both kinds of link count as taken. Following the dangling link
// would create its target, which the lstat below rules out.
TEST_F(DosFiles, CreateNewRefusesWhateverStandsUnderTheName) {
  make("old", "keep");
  mkdir(path("sub").c_str(), 0755);
  ASSERT_EQ(symlink(path("target").c_str(), path("dangling").c_str()), 0);
  ASSERT_EQ(symlink(path("old").c_str(), path("link").c_str()), 0);
  for (const char* name : {"old", "sub", "dangling", "link"}) {
    int handle = 99;
    EXPECT_EQ(dos_create_new(path(name).c_str(), &handle), DOS_ACCESS_DENIED) << name;
  }
  EXPECT_EQ(content("old"), "keep");
  struct stat info;
  EXPECT_NE(lstat(path("target").c_str(), &info), 0) << "a link was followed";
  int handle;
  EXPECT_EQ(dos_create_new(path("nodir/new").c_str(), &handle), DOS_PATH_NOT_FOUND);
}

TEST_F(DosFiles, DeleteReportsMissingFilesAndDirectories) {
  make("f", "x");
  mkdir(path("sub").c_str(), 0755);
  EXPECT_EQ(dos_delete(path("f").c_str()), DOS_OK);
  EXPECT_EQ(dos_delete(path("f").c_str()), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_delete(path("nodir/f").c_str()), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_delete(path("sub").c_str()), DOS_ACCESS_DENIED);
}

TEST_F(DosFiles, InjectedOpenReadAndDeleteFaultsFailWithoutActing) {
  make("f", "abc");
  int handle = 99;
  inject_fault(FAULT_OPEN);
  EXPECT_NE(dos_open(path("f").c_str(), OPEN_READ, &handle), DOS_OK);
  EXPECT_EQ(dos_handles_open(), 0);
  inject_fault(FAULT_OPEN);
  // FAULT_OPEN covers creation as well, and it must strike before a file appears on disk.
  EXPECT_NE(dos_create_new(path("g").c_str(), &handle), DOS_OK);
  EXPECT_EQ(access(path("g").c_str(), F_OK), -1);

  ASSERT_EQ(dos_open(path("f").c_str(), OPEN_READ, &handle), DOS_OK);
  char area[8];
  // A value other than 0, so that the check below proves the failing read set the count.
  uint16_t done = 7;
  inject_fault(FAULT_READ);
  EXPECT_NE(dos_read(handle, area, 8, &done), DOS_OK);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos_read(handle, area, 8, &done), DOS_OK) << "a fault fires once";
  // All three bytes arrive, so the failed read did not move the file position.
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos_close(handle), DOS_OK);

  inject_fault(FAULT_DELETE);
  EXPECT_NE(dos_delete(path("f").c_str()), DOS_OK);
  EXPECT_EQ(content("f"), "abc");
}

// A failed write stores nothing. A short write still returns DOS_OK, so callers have to compare
// the count: 3 of 6 bytes here. The file ends up as "abcdef" and then "ghi".
TEST_F(DosFiles, WriteFaultsFailOutrightOrWriteHalf) {
  int handle;
  ASSERT_EQ(dos_create_new(path("f").c_str(), &handle), DOS_OK);
  uint16_t done = 9;
  inject_fault(FAULT_WRITE_ERROR);
  EXPECT_NE(dos_write(handle, "abcdef", 6, &done), DOS_OK);
  EXPECT_EQ(done, 0);
  inject_fault(FAULT_WRITE_SHORT, 2);  // the second write from now
  EXPECT_EQ(dos_write(handle, "abcdef", 6, &done), DOS_OK);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(dos_write(handle, "ghijkl", 6, &done), DOS_OK);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos_close(handle), DOS_OK);
  EXPECT_EQ(content("f"), "abcdefghi");
}

TEST_F(DosFiles, FailedCloseStillReleasesTheHandle) {
  make("f", "abc");
  int handle;
  ASSERT_EQ(dos_open(path("f").c_str(), OPEN_READ, &handle), DOS_OK);
  EXPECT_EQ(dos_handles_open(), 1);
  inject_fault(FAULT_CLOSE);
  EXPECT_NE(dos_close(handle), DOS_OK);
  EXPECT_EQ(dos_handles_open(), 0);
  // The handle is the POSIX descriptor itself, so fcntl can confirm that it was closed.
  EXPECT_EQ(fcntl(handle, F_GETFD), -1) << "the descriptor leaked";
}

TEST(DosBlocks, BlocksAreWhole64KBAndARefusalGivesNone) {
  clear_faults();
  // Counts are compared with this starting value, since the block counter is shared by the whole
  // process.
  int before = dos_blocks_in_use();
  uint8_t* block = dos_allocate_block();
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  block[65535] = 2;  // the sanitizer build catches a smaller block
  EXPECT_EQ(dos_blocks_in_use(), before + 1);
  inject_fault(FAULT_ALLOCATE);
  EXPECT_EQ(dos_allocate_block(), nullptr);
  EXPECT_EQ(dos_blocks_in_use(), before + 1);
  dos_free_block(block);
  dos_free_block(nullptr);
  EXPECT_EQ(dos_blocks_in_use(), before);
}

// A new environment takes effect only through virtual_host_begin, so it is called again for each
// value. An empty or relative HOME is treated like a missing one.
TEST(DosHome, HomeComesFromTheEnvironmentWhenItIsAPath) {
  VirtualConfig config;
  config.env = {{"HOME", "/some/where"}};
  virtual_host_begin(config);
  ASSERT_NE(dos_home_directory(), nullptr);
  EXPECT_STREQ(dos_home_directory(), "/some/where");
  for (const char* value : {"", "relative/dir"}) {
    config.env = {{"HOME", value}};
    virtual_host_begin(config);
    EXPECT_EQ(dos_home_directory(), nullptr) << value;
  }
  // Puts the default host back, so that later tests do not inherit this HOME.
  virtual_host_begin(VirtualConfig{});
}

}  // namespace
