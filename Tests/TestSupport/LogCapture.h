#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

// Records every report that reaches the console hook while it is alive, so a
// test can assert the exact message, mode and line of what was reported.
// Installing the hook keeps standard output as it was, except for mode bit 0x8
// (such messages then go to the hook alone, as with any hook).
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int errorNum;
        std::string file;
        int line;
        int mode;
        const Object* context;
        int identifier;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_Entries; }
    size_t Count() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

    // Number of entries whose message equals `message` exactly and whose mode is `mode`.
    int CountExact(const std::string& message, int mode) const;
    // True when some entry's message contains `fragment`.
    bool Contains(const std::string& fragment) const;
    // All messages, one per line, for failure output.
    std::string Dump() const;

private:
    static void Hook(const std::string& message, int errorNum, const char* file, int line, int mode,
                     const Object* context, int identifier);

    std::vector<Entry> m_Entries;
    LogToConsoleFunc m_Previous;
    LogCapture* m_Outer;
};

// Captures what the process writes to standard output (file descriptor 1)
// between construction and Stop().
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string Stop();

private:
    int m_SavedFd;
    int m_TempFd;
    bool m_Active;
};
