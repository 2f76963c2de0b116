/*
 * Checks an address and passes it to an installed hook or to a child process. OpenURL runs
 * IsOpenableURL first, so both routes receive only addresses that passed. SpawnOpener records each
 * child in gOpeners and reaps finished ones before starting another, so they don't pile up as
 * zombies across calls.
 */
#include "Runtime/Input/OpenURL.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

extern char** environ;

namespace
{
const size_t kMaxURLLength = 8192;

std::string gOpenerProgram = "xdg-open";
std::vector<pid_t> gOpeners;

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; i++)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool SpawnOpener(const std::string& url)
{
    ReapURLOpeners(false);
    // argv needs writable strings, so local copies supply them for the duration of the spawn.
    std::string program = gOpenerProgram;
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
    {
        ErrorString("Can't open the URL: starting '" + program + "' failed (" + std::strerror(error) + ").");
        return false;
    }
    gOpeners.push_back(pid);
    return true;
}
} // namespace

bool IsOpenableURL(const std::string& url)
{
    if (url.empty() || url.size() > kMaxURLLength)
        return false;
    // Read as unsigned, bytes from 0x80 up stay above the blank and pass.
    for (unsigned char c : url)
    {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    if (StartsWithNoCase(url, "http://"))
        return url.size() > std::strlen("http://") && url[std::strlen("http://")] != '/';
    if (StartsWithNoCase(url, "https://"))
        return url.size() > std::strlen("https://") && url[std::strlen("https://")] != '/';
    if (StartsWithNoCase(url, "mailto:"))
        return url.size() > std::strlen("mailto:");
    return false;
}

bool OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
    {
        WarningString("OpenURL only opens http, https and mailto addresses; the address was not opened.");
        return false;
    }
    if (URLOpenerFunction* openURL = GetHook(&URLOpenerHooks::openURL))
        return openURL(url);
    return SpawnOpener(url);
}

void SetURLOpenerProgram(const std::string& program)
{
    gOpenerProgram = program.empty() ? std::string("xdg-open") : program;
}

const std::string& GetURLOpenerProgram()
{
    return gOpenerProgram;
}

int ReapURLOpeners(bool wait)
{
    // The index advances only past a kept entry, since erasing moves the next one into its place.
    for (size_t i = 0; i < gOpeners.size();)
    {
        int status = 0;
        pid_t result;
        // With WNOHANG a child that is still running gives 0 and stays listed; an interrupted wait
        // is repeated.
        do
            result = waitpid(gOpeners[i], &status, wait ? 0 : WNOHANG);
        while (result < 0 && errno == EINTR);
        // Someone else may have collected it already (ECHILD): it is gone either way.
        if (result == gOpeners[i] || result < 0)
            gOpeners.erase(gOpeners.begin() + static_cast<std::ptrdiff_t>(i));
        else
            i++;
    }
    return static_cast<int>(gOpeners.size());
}
