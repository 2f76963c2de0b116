// Feeds a native clip's stream description, largest packet size, packet table
// and compressed data, as a file would hold them, through the music track's
// checks, buffer sizing and packet reader. Input layout (little-endian):
//   40 bytes  stream description (sample rate as a double, then eight UInt32)
//    4 bytes  largest packet size
//    2 bytes  packet count (cut to the table bytes present)
//   16 bytes  per packet: start offset (SInt64), frames (UInt32), size (UInt32)
//   the rest  compressed data
// Whatever the bytes: sizing never yields a buffer too small for one packet,
// every read stays inside the buffer and the data, descriptions lie inside
// the bytes read, and a table the checks accept reads back completely.
//
// The seeds in fuzz/seeds/NativeClipFuzzer hold this layout: an MP3-like
// variable-bit-rate table, a linear PCM table, packets out of order, and
// tables with a packet past the data, a negative offset and a largest packet
// of 0.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Audio/MusicTrack.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template<class T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t count = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

// Reads the whole table buffer by buffer as the track does.
void ReadAll(const NativePacketSource& source, uint32_t bufferBytes, uint32_t packetsPerBuffer, bool mustSucceed)
{
    std::vector<uint8_t> buffer(bufferBytes);
    std::vector<AudioStreamPacketDescription> descriptions(packetsPerBuffer);
    int64_t next = 0;
    size_t total = 0;
    while (true)
    {
        uint32_t packets = packetsPerBuffer;
        uint32_t bytes = 0;
        const OSStatus status =
            ReadNativePackets(source, next, &packets, descriptions.data(), buffer.data(), bufferBytes, &bytes);
        if (status != 0)
        {
            Check(!mustSucceed);
            Check(packets == 0 && bytes == 0);
            return;
        }
        Check(packets <= packetsPerBuffer);
        Check(bytes <= bufferBytes);
        if (packets == 0)
            break;
        const int64_t base = source.packets[next].mStartOffset;
        Check(base >= 0 && static_cast<uint64_t>(base) + bytes <= source.dataSize);
        for (uint32_t i = 0; i < packets; i++)
        {
            const AudioStreamPacketDescription& d = descriptions[i];
            Check(d.mStartOffset >= 0);
            Check(static_cast<uint64_t>(d.mStartOffset) + d.mDataByteSize <= bytes);
            Check(d.mDataByteSize == source.packets[next + i].mDataByteSize);
            if (d.mDataByteSize > 0)
                Check(std::memcmp(buffer.data() + d.mStartOffset, source.data + base + d.mStartOffset,
                                  d.mDataByteSize) == 0);
        }
        next += packets;
        total += packets;
    }
    if (mustSucceed)
        Check(total == source.packetCount);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioStreamBasicDescription format = Take<AudioStreamBasicDescription>(data, size);
    const uint32_t maxPacketSize = Take<uint32_t>(data, size);
    size_t count = Take<uint16_t>(data, size);
    if (count > size / 16)
        count = size / 16;
    std::vector<AudioClip::TransferableAudioStreamPacketDescription> packets(count);
    for (auto& packet : packets)
    {
        packet.mStartOffset = Take<int64_t>(data, size);
        packet.mVariableFramesInPacket = Take<uint32_t>(data, size);
        packet.mDataByteSize = Take<uint32_t>(data, size);
    }
    NativePacketSource source;
    source.packets = packets.empty() ? nullptr : packets.data();
    source.packetCount = packets.size();
    source.data = size > 0 ? data : nullptr;
    source.dataSize = size;

    uint32_t bufferBytes = 0;
    uint32_t packetsPerBuffer = 0;
    const bool sized = CalculateBytesForTime(format, maxPacketSize, 0.5, &bufferBytes, &packetsPerBuffer);
    Check(sized == (maxPacketSize != 0));
    if (sized)
    {
        Check(bufferBytes >= maxPacketSize && packetsPerBuffer >= 1);
        Check(bufferBytes <= 0x10000 || bufferBytes == maxPacketSize);
    }

    const bool valid = ValidateNativePackets(source, maxPacketSize) == 0;
    if (valid)
    {
        // Accepted clips are what the track sizes buffers for: the buffer
        // is never larger than the data or 64 KiB.
        Check(bufferBytes <= 0x10000 || bufferBytes <= source.dataSize);
        ReadAll(source, bufferBytes, packetsPerBuffer, true);
    }
    else if (source.packetCount > 0)
    {
        // The reader must stay safe on tables the checks refuse.
        ReadAll(source, 0x4000, 64, false);
    }

    AudioStreamBasicDescription other = format;
    other.mFormatFlags ^= static_cast<uint32_t>(maxPacketSize);
    other.mChannelsPerFrame = static_cast<uint32_t>(count & 3);
    Check(FormatIsEqual(format, other) == FormatIsEqual(other, format));
    return 0;
}
