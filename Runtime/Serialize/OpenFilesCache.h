#pragma once

#include <string>

class File;

// Keeps at most kMaxOpenFiles files open across every file cache, closing the
// least recently used one when another must be opened. Many serialized files
// can then stay open as caches while few descriptors are in use. A cache calls
// OpenCached before each read; a file closed here is reopened on its next use.
class OpenFilesCache
{
public:
    enum
    {
        kMaxOpenFiles = 5
    };

    // Marks the file as just used, opening it for reading (in the least
    // recently used slot) when it is not open. A failed open is not reported
    // here: the read that follows reports it.
    void OpenCached(File* file, const std::string& path);
    // Closes the file and clears its slot, when it has one.
    void ForgetFile(File* file);

    bool IsCached(const File* file) const;

private:
    // Zero-initialised as a global, and trivially destructible, so caches
    // destroyed during static destruction can still use it.
    File* m_Files[kMaxOpenFiles];
    int m_TimeStamps[kMaxOpenFiles];
    int m_Counter;
};

extern OpenFilesCache gOpenFilesCache;
