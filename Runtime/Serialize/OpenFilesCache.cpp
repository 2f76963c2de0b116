/*
 * Finds the least recently used slot by comparing stamps taken from a counter that goes up on each
 * OpenCached call. Free slots hold stamp 0, below that of a used slot, so they fill before a file
 * is closed.
 */
#include "Runtime/Serialize/OpenFilesCache.h"

#include "Runtime/Utilities/File.h"

OpenFilesCache gOpenFilesCache;

void OpenFilesCache::OpenCached(File* file, const std::string& path)
{
    m_Counter++;

    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        if (m_Files[i] == file)
        {
            m_TimeStamps[i] = m_Counter;
            return;
        }
    }

    int oldest = 0;
    for (int i = 1; i < kMaxOpenFiles; i++)
    {
        if (m_TimeStamps[i] < m_TimeStamps[oldest])
            oldest = i;
    }

    if (m_Files[oldest] != nullptr)
        m_Files[oldest]->Close();

    m_Files[oldest] = file;
    m_TimeStamps[oldest] = m_Counter;
    file->Open(path, File::kReadPermission);
}

void OpenFilesCache::ForgetFile(File* file)
{
    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        if (m_Files[i] == file)
        {
            file->Close();
            m_Files[i] = nullptr;
            // Stamp 0 puts the freed slot ahead of occupied ones in OpenCached's search.
            m_TimeStamps[i] = 0;
        }
    }
}

bool OpenFilesCache::IsCached(const File* file) const
{
    for (int i = 0; i < kMaxOpenFiles; i++)
    {
        if (m_Files[i] == file)
            return true;
    }
    return false;
}
