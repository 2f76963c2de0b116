#pragma once

#include <string>
#include <vector>

// Runs a program to its end and collects what it printed, for the tests that
// drive the built programs from outside.
struct ProcessResult
{
    // The exit status; -1 when it did not exit normally (signal, timeout).
    int exitStatus = -1;
    bool timedOut = false;
    std::string output; // standard output
    std::string errors; // standard error
};

// `arguments[0]` is the program's path; `environment` holds "NAME=value"
// entries set for the program on top of this process's environment
// ("NAME=" alone removes NAME). A run that outlives the timeout is killed.
ProcessResult RunProcess(const std::vector<std::string>& arguments, double timeoutSeconds,
                         const std::vector<std::string>& environment = std::vector<std::string>());

// The same, but once `marker` has appeared in the program's standard output
// the program is sent SIGTERM (a run that never prints it is killed at the
// timeout).
ProcessResult RunProcessAndTerminate(const std::vector<std::string>& arguments, const std::string& marker,
                                     double timeoutSeconds,
                                     const std::vector<std::string>& environment = std::vector<std::string>());
