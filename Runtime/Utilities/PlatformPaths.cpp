/*
 * Keeps one application path for the process: the one that was set or, failing that, the
 * executable's folder, looked up on the first request. The application folder is derived from it
 * anew on each call.
 */
#include "Runtime/Utilities/PlatformPaths.h"

#include <climits>
#include <unistd.h>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct ApplicationPathCache
{
    std::string path;
    // Kept apart from the path because an empty path is a possible result: a failed lookup is
    // remembered too, not repeated.
    bool resolved = false;
};

ApplicationPathCache& GetApplicationPathCache()
{
    static ApplicationPathCache cache;
    return cache;
}

std::string GetExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A result that fills the buffer may have been cut: no path beats a wrong one.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return std::string();
    // readlink writes no terminating null, so the length must be passed along.
    return DeleteLastPathNameComponent(std::string(buffer, static_cast<size_t>(length)));
}
} // namespace

void SetApplicationPath(const std::string& path)
{
    ApplicationPathCache& cache = GetApplicationPathCache();
    cache.path = path;
    cache.resolved = true;
}

std::string GetApplicationPath()
{
    ApplicationPathCache& cache = GetApplicationPathCache();
    if (!cache.resolved)
    {
        cache.path = GetExecutableFolder();
        cache.resolved = true;
    }
    return cache.path;
}

std::string GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}
