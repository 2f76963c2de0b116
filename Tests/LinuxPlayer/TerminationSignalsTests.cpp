#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "PlatformDependent/LinuxPlayer/TerminationSignals.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

// Each case runs in a child process that installs the handlers, tells the
// test it is ready and then waits the way a stuck start-up waits: in the open
// of a named pipe that nobody writes to.
namespace
{
const int kReadyTimeoutMs = 10000;
const double kEndTimeoutSeconds = 10.0;

struct Child
{
    pid_t pid = -1;
    int ready = -1; // read end of the child's reports
};

enum ChildStage
{
    kStartingUp,  // handlers installed, start-up not finished
    kLoopRunning, // the loop runs; the child waits for a stop request first
};

void BlockOnPipe(const std::string& pipe)
{
    const int descriptor = open(pipe.c_str(), O_RDONLY);
    (void)descriptor;
}

Child StartChild(ChildStage stage, const std::string& pipe)
{
    Child child;
    int reports[2];
    if (pipe2(reports, O_CLOEXEC) != 0)
        return child;
    child.pid = fork();
    if (child.pid == 0)
    {
        close(reports[0]);
        InstallTerminationHandlers();
        if (stage == kLoopRunning)
            BeginHandlingTermination();
        (void)!write(reports[1], "r", 1);
        if (stage == kLoopRunning)
        {
            while (!IsTerminationRequested())
                usleep(1000);
            (void)!write(reports[1], "s", 1);
        }
        BlockOnPipe(pipe);
        _exit(3);
    }
    close(reports[1]);
    child.ready = reports[0];
    return child;
}

// The next report of the child, 0 when none came in time.
char ReadReport(const Child& child)
{
    struct pollfd fd = {child.ready, POLLIN, 0};
    char report = 0;
    if (poll(&fd, 1, kReadyTimeoutMs) == 1 && read(child.ready, &report, 1) == 1)
        return report;
    return 0;
}

// The child's wait status, or -1 when it had to be killed.
int WaitForEnd(const Child& child)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;)
    {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid)
        {
            close(child.ready);
            return status;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec + (now.tv_nsec - start.tv_nsec) * 1e-9 > kEndTimeoutSeconds)
        {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            close(child.ready);
            return -1;
        }
        usleep(2000);
    }
}
} // namespace

TEST(TerminationSignals, EndAStartUpThatIsStuckAtOnce)
{
    TempFolder temp("torvu-signals");
    const std::string pipe = temp / "pipe";
    ASSERT_TRUE(MakeNamedPipe(pipe));
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(signalNumber));
        const Child child = StartChild(kStartingUp, pipe);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ('r', ReadReport(child));
        kill(child.pid, signalNumber);
        const int status = WaitForEnd(child);
        ASSERT_NE(-1, status) << "the signal did not end the stuck start-up";
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(signalNumber, WTERMSIG(status));
    }
}

TEST(TerminationSignals, AskARunningLoopToStopAndEndOnTheSecond)
{
    TempFolder temp("torvu-signals");
    const std::string pipe = temp / "pipe";
    ASSERT_TRUE(MakeNamedPipe(pipe));
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(signalNumber));
        const Child child = StartChild(kLoopRunning, pipe);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ('r', ReadReport(child));
        kill(child.pid, signalNumber);
        // The first signal is only a request, which the loop sees.
        EXPECT_EQ('s', ReadReport(child));
        kill(child.pid, signalNumber);
        const int status = WaitForEnd(child);
        ASSERT_NE(-1, status) << "the second signal did not end the process";
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(signalNumber, WTERMSIG(status));
    }
}
