#include "tests/harness/special_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

TempDir::TempDir() {
  char name[] = "/tmp/kovra-files-XXXXXX";
  if (mkdtemp(name) != nullptr) path = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

struct stat stat_of(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

bool make_fifo(const std::string& path) {
  bool made = mkfifo(path.c_str(), 0644) == 0;
  if (!made) ADD_FAILURE() << "mkfifo " << path << ": " << std::strerror(errno);
  return made;
}

BoundSocket::BoundSocket(const std::string& path) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    ADD_FAILURE() << "socket path too long: " << path;
    return;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!bound_) ADD_FAILURE() << "bind " << path << ": " << std::strerror(errno);
}

BoundSocket::~BoundSocket() {
  if (fd_ >= 0) close(fd_);
}

PipeWriter::PipeWriter(const std::string& path, const std::string& bytes) : bytes_(bytes) {
  // The pipe is held open for reading first, so that the writer is in
  // place before the editor opens it and no write ever meets a pipe
  // without a reader.
  hold_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int fd = hold_ < 0 ? -1 : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || fcntl(fd, F_SETFL, 0) != 0) {
    ADD_FAILURE() << "cannot write into " << path << ": " << std::strerror(errno);
    if (fd >= 0) close(fd);
    finished_ = true;
    return;
  }
  thread_ = std::thread([this, fd] {
    size_t done = 0;
    while (done < bytes_.size()) {
      ssize_t n = write(fd, bytes_.data() + done, bytes_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    finished_ = true;
  });
}

PipeWriter::~PipeWriter() {
  // What the editor left unread goes, so that the writer can finish; only
  // while it is still writing, since the same pipe may by now carry what a
  // test saves into it, for a reader of the test's own.
  char discard[4096];
  while (hold_ >= 0 && !finished_) {
    if (read(hold_, discard, sizeof discard) <= 0) usleep(1000);
  }
  finish();
}

void PipeWriter::finish() {
  if (thread_.joinable()) thread_.join();
  if (hold_ >= 0) close(hold_);
  hold_ = -1;
}
