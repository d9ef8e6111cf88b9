// Running part of a test in a child process, for what needs process-wide
// settings (a file-size limit, another user, a crash).
#pragma once
#include <functional>

// Runs body in a child process and returns its exit status; a child that
// is killed gives 128 plus the signal.
int in_child(const std::function<int()>& body);
// In a child: prints what went wrong, since its test results stay there.
int failed(const char* what);
