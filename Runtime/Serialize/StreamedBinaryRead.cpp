/*
 * Reads raw byte blocks in two steps: the first call notes size and position and skips the block,
 * a later one fetches bytes from it.
 */
#include "Runtime/Serialize/StreamedBinaryRead.h"

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags)
{
    // A count that fails validation comes back as 0, so nothing is skipped.
    const int count = ReadCount(1);
    *byteSize = count;
    *dataPosition = m_Cache.GetPosition();
    m_Cache.SetPosition(*dataPosition + count);
    m_Cache.Align4Read();
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer,
                                                     int metaFlags)
{
    if (byteSize == 0 || buffer == nullptr)
        return;
    // Fetching must not disturb the fields still to be read, so the cursor returns here.
    const int resume = m_Cache.GetPosition();
    m_Cache.SetPosition(dataPosition + offset);
    m_Cache.Read(buffer, byteSize);
    m_Cache.SetPosition(resume);
}

template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
