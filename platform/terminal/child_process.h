// Other programs the terminal host starts: the printer spooler and the
// command processor. Run directly, never through a shell, so no byte of
// the text or the environment can become a command.
#pragma once
#include <sys/types.h>

#include <cstddef>

// The program a name stands for: the name itself when it holds a '/',
// else the first executable file of that name in a directory of PATH
// (the system's default path when PATH is unset; empty entries, which
// would mean the working directory, are skipped). False when none.
bool find_program(const char* name, char* out, size_t size);

// Starts the program at path with argv and the editor's environment,
// with every signal at its default and none blocked. stdin_fd, when not
// -1, becomes its standard input; quiet sends its standard output and
// error to /dev/null. 0 with the child's id, or the errno of the start
// (a failing exec included).
int start_child(const char* path, char* const argv[], int stdin_fd, bool quiet, pid_t* pid);

// Reaps the child; when it has not ended by itself within timeout_ms
// (or at once, with timeout_ms 0), kills it first. True when it ended by
// itself with status 0.
bool finish_child(pid_t pid, int timeout_ms);
