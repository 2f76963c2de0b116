/*
 * Asks the running system for facts about the machine, afresh on each call. A failed query gives a
 * default value instead of an error.
 */
#include "Runtime/Input/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace systeminfo
{
int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widening before the multiplication avoids overflow where long has 32 bits: 4194304 pages of
    // 4096 bytes come to 16384 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

std::string GetProcessorType()
{
    // Files under /proc report no length, so they are read as streams.
    std::ifstream file("/proc/cpuinfo");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string cpuInfo = contents.str();
    {
        // The first match is enough, as the entry repeats per processor. Comparing with the line's
        // end keeps the value from being taken from a later line; without a final newline, end is
        // npos and the rest of the text is used.
        const size_t line = cpuInfo.find("model name");
        if (line != std::string::npos)
        {
            const size_t colon = cpuInfo.find(':', line);
            const size_t end = cpuInfo.find('\n', line);
            if (colon != std::string::npos && colon < end)
            {
                const size_t first = cpuInfo.find_first_not_of(" \t", colon + 1);
                if (first != std::string::npos && first < end)
                    return cpuInfo.substr(first, end - first);
            }
        }
    }
    struct utsname system;
    return uname(&system) == 0 ? std::string(system.machine) : std::string();
}

std::string GetOperatingSystem()
{
    struct utsname system;
    if (uname(&system) != 0)
        return "Linux";
    return std::string(system.sysname) + " " + system.release;
}
} // namespace systeminfo
