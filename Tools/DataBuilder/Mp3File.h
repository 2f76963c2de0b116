#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The music of the content folder: MPEG audio Layer III files (MPEG-1, 2 or
// 2.5), which the music track plays as natively compressed clips. Reading
// finds the audio frames (each one packet of the clip) and keeps only them,
// back to back: a leading ID3v2 tag, a trailing ID3v1 tag, the encoder's
// Info/Xing/VBRI frame and any bytes between frames are dropped. Every frame
// size comes from its header and is checked against the file before it is
// used.
struct Mp3Packet
{
    // Offset and size in `Mp3Stream::data`.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct Mp3Stream
{
    int sampleRate = 0;
    int channels = 0;
    // Samples per channel in each frame: 1152 for MPEG-1, 576 for MPEG-2 and 2.5.
    int framesPerPacket = 0;
    std::vector<Mp3Packet> packets;
    std::vector<std::uint8_t> data;
    std::uint32_t maxPacketSize = 0;
    // Bytes that were neither a frame nor a tag (damage or unknown blocks).
    std::uint64_t skippedBytes = 0;

    float LengthInSeconds() const
    {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(packets.size()) * framesPerPacket / sampleRate)
                              : 0.0F;
    }
};

// The stream description's format ID of MP3 packets ('.mp3').
const std::uint32_t kMp3FormatID = 0x2E6D7033u;

// Reads the file's bytes. False, with `reason` saying what is wrong (without
// the file's name), when they hold no Layer III frames, when the last frame
// is cut short, or when the stream changes its sample rate, channel count or
// MPEG version part-way (one clip has one stream description).
bool ReadMp3File(const std::string& bytes, Mp3Stream& stream, std::string& reason);
