// Real files that are not regular files, for the tests that load and save
// them: a directory of the test's own to hold them, named pipes, a unix
// socket, and a program writing into a pipe.
#pragma once
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>

// A temporary directory, removed with all it holds at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A whole file's bytes ("" where it cannot be read), and a file made to
// hold exactly the bytes given.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
// Whether anything (a link included) stands under path, and what (lstat).
bool exists(const std::string& path);
struct stat stat_of(const std::string& path);

// A named pipe at path; false (and a test failure) when it cannot be made.
bool make_fifo(const std::string& path);

// A unix socket bound at path, kept open until the end of the test.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path);
  ~BoundSocket();
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

// Another program writing into a named pipe, as `printf ... > p &` does:
// it has the pipe open before the editor opens it, writes the bytes and
// closes.
class PipeWriter {
 public:
  PipeWriter(const std::string& path, const std::string& bytes);
  ~PipeWriter();
  // Once the editor has read the pipe to its end: the writer is done, and
  // the reading end held here goes, so that it takes nothing written into
  // the pipe later (a save into it) away from that write's own reader.
  void finish();
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

 private:
  std::string bytes_;
  int hold_ = -1;
  std::atomic<bool> finished_{false};  // every byte written and the pipe closed
  std::thread thread_;
};
