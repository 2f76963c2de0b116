#include "Tests/TestSupport/NamedPipe.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

bool MakeNamedPipe(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool RunWithoutWaitingOnPipe(const std::string& path, const std::function<void()>& action)
{
    std::future<void> done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
    {
        done.get();
        return true;
    }
    // A writer that comes and goes releases a reader waiting in open, and its
    // reads then see the end of the pipe.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0)
            ::close(descriptor);
    }
    done.get();
    return false;
}
