#pragma once

#include <functional>
#include <string>

// Makes a named pipe at `path` (mkfifo); false when it could not be made.
bool MakeNamedPipe(const std::string& path);

// Runs `action`, which may open the named pipe at `path` that nobody writes
// to. Code that opens such a pipe without care waits for a writer forever; so
// should the action still be running after a generous grace period, the pipe's
// write end is opened and closed until the action returns, and the result is
// false. A test then fails instead of hanging.
bool RunWithoutWaitingOnPipe(const std::string& path, const std::function<void()>& action);
