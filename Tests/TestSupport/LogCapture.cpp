/*
 * Collects log messages and standard output so that tests can inspect them. The log hook is a
 * static function and reaches its object through gActiveCapture; nested captures form a chain, and
 * only the innermost records. They must end in reverse order of creation, as scoped objects do,
 * for the chain and the previous hook to be restored.
 */
#include "Tests/TestSupport/LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static LogCapture* gActiveCapture = nullptr;

LogCapture::LogCapture()
    : m_Previous(GetLogToConsoleFunc())
    , m_Outer(gActiveCapture)
{
    gActiveCapture = this;
    SetLogToConsoleFunc(&LogCapture::Hook);
}

LogCapture::~LogCapture()
{
    gActiveCapture = m_Outer;
    SetLogToConsoleFunc(m_Previous);
}

void LogCapture::Hook(const std::string& message, int errorNum, const char* file, int line, int mode,
                      const Object* context, int identifier)
{
    if (gActiveCapture != nullptr)
        gActiveCapture->m_Entries.push_back(
            Entry{message, errorNum, file ? file : "", line, mode, context, identifier});
}

int LogCapture::CountExact(const std::string& message, int mode) const
{
    int count = 0;
    for (const Entry& e : m_Entries)
        if (e.message == message && e.mode == mode)
            count++;
    return count;
}

bool LogCapture::Contains(const std::string& fragment) const
{
    for (const Entry& e : m_Entries)
        if (e.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string LogCapture::Dump() const
{
    std::string out;
    for (const Entry& e : m_Entries)
        out += "[mode " + std::to_string(e.mode) + "] " + e.message + "\n";
    return out;
}

StdoutCapture::StdoutCapture()
    : m_SavedFd(-1)
    , m_TempFd(-1)
    , m_Active(false)
{
    // Text buffered earlier must reach the real output first, or it would end up in the capture.
    fflush(stdout);
    char path[] = "/tmp/torvu-stdout-XXXXXX";
    m_TempFd = mkstemp(path);
    if (m_TempFd < 0)
        return;
    // The name goes at once, but the file lives on until m_TempFd is closed, so nothing is left in
    // /tmp.
    unlink(path);
    m_SavedFd = dup(STDOUT_FILENO);
    dup2(m_TempFd, STDOUT_FILENO);
    m_Active = true;
}

StdoutCapture::~StdoutCapture()
{
    Stop();
    if (m_TempFd >= 0)
        close(m_TempFd);
}

std::string StdoutCapture::Stop()
{
    if (!m_Active)
        return std::string();
    // Pushes buffered text into the file while stdout still points there. A second Stop() returns
    // an empty string.
    fflush(stdout);
    dup2(m_SavedFd, STDOUT_FILENO);
    close(m_SavedFd);
    m_Active = false;

    std::string text;
    off_t length = lseek(m_TempFd, 0, SEEK_END);
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length));
        ssize_t got = pread(m_TempFd, &text[0], text.size(), 0);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return text;
}
