#include "PlatformDependent/LinuxPlayer/TerminationSignals.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t gTerminationHandled = 0;
volatile std::sig_atomic_t gTerminationRequested = 0;

void EndWithSignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void OnTerminationSignal(int signalNumber)
{
    if (!gTerminationHandled || gTerminationRequested)
    {
        EndWithSignal(signalNumber);
        return;
    }
    gTerminationRequested = 1;
}

void Install(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A call the signal interrupted goes on: in the loop the request is read
    // between frames, and during start-up the process has already ended.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}
} // namespace

void InstallTerminationHandlers()
{
    gTerminationHandled = 0;
    gTerminationRequested = 0;
    Install(SIGTERM);
    Install(SIGINT);
}

void BeginHandlingTermination()
{
    gTerminationHandled = 1;
}

bool IsTerminationRequested()
{
    return gTerminationRequested != 0;
}
