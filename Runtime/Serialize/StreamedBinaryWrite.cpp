/*
 * Writes raw byte blocks as a count followed by the bytes and padding, in two calls that must come
 * in that order.
 */
#include "Runtime/Serialize/StreamedBinaryWrite.h"

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags)
{
    std::int32_t count = *byteSize;
    TransferBasicData(count);
    *dataPosition = m_Cache.GetPosition();
}

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer,
                                                      int metaFlags)
{
    // Unlike the reader, this leaves the cursor after the padding, where the next field goes.
    m_Cache.SetPosition(dataPosition + offset);
    if (buffer != nullptr && byteSize > 0)
        m_Cache.Write(buffer, byteSize);
    m_Cache.Align4Write();
}

template class StreamedBinaryWrite<false>;
template class StreamedBinaryWrite<true>;
