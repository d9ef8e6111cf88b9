// The printer and the command processor of platform/bios.h and dos.h on
// this host: the system's spooler, `lpr` found on PATH, takes the print
// job on its standard input; the command processor is run with the
// terminal handed to it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/terminal/child_process.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty.h"

namespace {

// A spooler that takes nothing, or does not end, for this long is given
// up as a printer that timed out.
constexpr int PRINTER_PATIENCE_MS = 5000;
constexpr size_t PROGRAM_PATH_SIZE = HOST_PATH_MAX + 1;

struct PrintJob {
  pid_t pid = -1;
  int pipe_fd = -1;  // the spooler's standard input
  bool failed = false;  // a write failed: nothing more is sent
  bool stuck = false;   // it stopped taking bytes
};

PrintJob job;

char program_path[PROGRAM_PATH_SIZE];

enum class WriteResult : uint8_t { WRITTEN, FAILED, STUCK };

// Writes all of it to the spooler, waiting at most the patience for each
// piece it takes. An ending signal gives the job up: the editor ends.
WriteResult write_to_spooler(const uint8_t* bytes, uint32_t count) {
  while (count > 0) {
    ssize_t n = write(job.pipe_fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return WriteResult::FAILED;  // EPIPE: the spooler stopped reading
    struct pollfd fds[2] = {{job.pipe_fd, POLLOUT, 0}, {tty_wake_fd(), POLLIN, 0}};
    int ready = poll(fds, 2, PRINTER_PATIENCE_MS);
    if (ready == 0 || tty_end_signal()) return WriteResult::STUCK;
    if (fds[1].revents & POLLIN) tty_drain_wake();
  }
  return WriteResult::WRITTEN;
}

}  // namespace

uint8_t bios_printer_open() {
  terminal_flush_screen();
  job = PrintJob{};
  char lpr[] = "lpr";
  if (!find_program(lpr, program_path, sizeof program_path)) return 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  char* argv[] = {lpr, nullptr};
  pid_t pid = -1;
  if (start_child(program_path, argv, fds[0], true, &pid) != 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  close(fds[0]);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  job.pid = pid;
  job.pipe_fd = fds[1];
  return PRINTER_NOT_BUSY;
}

uint8_t bios_printer_send(const uint8_t* bytes, uint32_t count) {
  if (job.pipe_fd < 0 || job.failed) return PRINTER_NOT_BUSY | PRINTER_TIME_OUT;
  WriteResult result = write_to_spooler(bytes, count);
  job.failed = result != WriteResult::WRITTEN;
  job.stuck = result == WriteResult::STUCK;
  return job.failed ? PRINTER_NOT_BUSY | PRINTER_TIME_OUT : PRINTER_NOT_BUSY;
}

// The job's end is the spooler's: its status says whether it took the
// job. One that stopped taking bytes is not waited for.
uint8_t bios_printer_close() {
  if (job.pid < 0) return PRINTER_NOT_BUSY | PRINTER_TIME_OUT;
  close(job.pipe_fd);
  bool ok = finish_child(job.pid, job.stuck ? 0 : PRINTER_PATIENCE_MS);
  job = PrintJob{};
  return ok ? PRINTER_NOT_BUSY : PRINTER_NOT_BUSY | PRINTER_TIME_OUT;
}

uint16_t dos_execute(const char* path) {
  if (!find_program(path, program_path, sizeof program_path)) return DOS_FILE_NOT_FOUND;
  // The same directory afterwards, even if it was renamed meanwhile.
  int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  terminal_release();
  // The program starts below the editor's texts, on rows of its own.
  terminal_write(STDOUT_FILENO, "\x1b[J", 3);
  tty_hold_interrupts(true);
  char* argv[] = {program_path, nullptr};
  pid_t pid = -1;
  int error = start_child(program_path, argv, -1, false, &pid);
  bool ended = error != 0 || tty_wait_for_child(pid);
  tty_hold_interrupts(false);
  if (!ended) tty_end_for_signal(tty_end_signal());
  tty_take_foreground();
  if (directory >= 0) {
    // A directory removed meanwhile can still be returned to: the editor
    // then finds no files there, as the user would expect.
    [[maybe_unused]] int ignored = fchdir(directory);
    close(directory);
  }
  terminal_resume();
  if (error == 0) return DOS_OK;
  return error == ENOMEM || error == EAGAIN ? DOS_NOT_ENOUGH_MEMORY : DOS_FILE_NOT_FOUND;
}
