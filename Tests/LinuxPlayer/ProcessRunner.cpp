/*
 * Starts a child program with its two output streams on pipes, gathers both until they close or
 * the deadline passes, then reaps the child and reports its status. Both public functions go
 * through Run and differ only in the marker they pass. Reading the two pipes in one poll loop
 * keeps the child from stalling on a full pipe while the parent waits on the other.
 */
#include "Tests/LinuxPlayer/ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The monotonic clock keeps deadlines right when the system's wall clock is changed.
double Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

ProcessResult Run(const std::vector<std::string>& arguments, double timeoutSeconds,
                  const std::vector<std::string>& environment, const std::string& terminateMarker)
{
    ProcessResult result;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return result;
    }

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0)
    {
        // dup2 clears close-on-exec on the copies, so the program keeps these two while the pipes'
        // original descriptors close at execv.
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const std::string& entry : environment)
        {
            // The first equals sign splits the entry, so "A=b=c" sets A to "b=c".
            const size_t equals = entry.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string name = entry.substr(0, equals);
            if (equals + 1 == entry.size())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), entry.c_str() + equals + 1, 1);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // End of file arrives only once no write end is open; a copy kept here would hold the loop
    // until the deadline.
    close(out[1]);
    close(err[1]);
    if (child < 0)
    {
        close(out[0]);
        close(err[0]);
        return result;
    }

    const double deadline = Now() + timeoutSeconds;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open = 2;
    bool terminated = false;
    while (open > 0)
    {
        const double left = deadline - Now();
        if (left <= 0.0)
        {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        // The added millisecond rounds up: with 0.0004 s left the wait is 1 ms, not a busy loop of
        // zero waits.
        const int ready = poll(fds, 2, static_cast<int>(left * 1000.0) + 1);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++)
        {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buffer[4096];
            const ssize_t count = read(fds[i].fd, buffer, sizeof(buffer));
            if (count > 0)
            {
                sinks[i]->append(buffer, static_cast<size_t>(count));
                // The whole output is searched because the marker may be split between two reads.
                if (!terminateMarker.empty() && !terminated && result.output.find(terminateMarker) != std::string::npos)
                {
                    kill(child, SIGTERM);
                    terminated = true;
                }
            }
            else if (count == 0 || errno != EINTR)
            {
                close(fds[i].fd);
                // poll ignores negative descriptors, which retires this stream while the other
                // goes on.
                fds[i].fd = -1;
                open--;
            }
        }
    }
    for (int i = 0; i < 2; i++)
    {
        if (fds[i].fd >= 0)
            close(fds[i].fd);
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!result.timedOut && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}
} // namespace

ProcessResult RunProcess(const std::vector<std::string>& arguments, double timeoutSeconds,
                         const std::vector<std::string>& environment)
{
    return Run(arguments, timeoutSeconds, environment, std::string());
}

ProcessResult RunProcessAndTerminate(const std::vector<std::string>& arguments, const std::string& marker,
                                     double timeoutSeconds, const std::vector<std::string>& environment)
{
    return Run(arguments, timeoutSeconds, environment, marker);
}
