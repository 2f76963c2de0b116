#include "Tools/DataBuilder/Mp3File.h"

#include <cstring>
#include <limits>

namespace
{
enum MpegVersion
{
    kMpeg25 = 0,
    kMpegReserved = 1,
    kMpeg2 = 2,
    kMpeg1 = 3
};

struct FrameHeader
{
    int version = kMpeg1;
    bool crc = false;
    int sampleRate = 0;
    int channels = 0;
    int samples = 0;
    std::uint32_t frameSize = 0;
};

const size_t kHeaderBytes = 4;
const size_t kId3v1Bytes = 128;

bool Fail(std::string& reason, const std::string& text)
{
    reason = text;
    return false;
}

std::uint8_t At(const std::string& bytes, size_t at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

const char* VersionName(int version)
{
    return version == kMpeg1 ? "MPEG-1" : version == kMpeg2 ? "MPEG-2" : "MPEG-2.5";
}

std::string Describe(const FrameHeader& h)
{
    return std::string(VersionName(h.version)) + " " + std::to_string(h.sampleRate) + " Hz " +
           (h.channels == 1 ? "mono" : "stereo");
}

// The header of the frame at `at` (four bytes must be there). False, with
// `why` set, when there is no frame sync or a field holds a value that is
// reserved, forbidden or not read here.
bool ParseHeader(const std::string& bytes, size_t at, FrameHeader& h, std::string& why)
{
    const std::uint8_t b1 = At(bytes, at + 1), b2 = At(bytes, at + 2), b3 = At(bytes, at + 3);
    if (At(bytes, at) != 0xFF || (b1 & 0xE0) != 0xE0)
        return Fail(why, "it has no frame sync");
    h.version = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    h.crc = (b1 & 1) == 0;
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    const int padding = (b2 >> 1) & 1;
    const int mode = b3 >> 6;
    if (h.version == kMpegReserved)
        return Fail(why, "its MPEG version is the reserved value");
    if (layerBits == 0)
        return Fail(why, "its layer is the reserved value");
    if (layerBits != 1)
        return Fail(why, std::string("it is Layer ") + (layerBits == 3 ? "I" : "II") + "; only Layer III is read");
    if (bitrateIndex == 0)
        return Fail(why, "it is free-format, whose frame size the header does not give");
    if (bitrateIndex == 15)
        return Fail(why, "its bit rate index is 15, which is not allowed");
    if (rateIndex == 3)
        return Fail(why, "its sample rate index is the reserved value");
    if ((b3 & 3) == 2)
        return Fail(why, "its emphasis is the reserved value");

    static const int kBitrates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG-1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};    // MPEG-2 and 2.5
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = h.version == kMpeg1;
    const int kbps = kBitrates[mpeg1 ? 0 : 1][bitrateIndex];
    h.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : h.version == kMpeg2 ? 1 : 2);
    h.channels = mode == 3 ? 1 : 2;
    h.samples = mpeg1 ? 1152 : 576;
    // Layer III: bytes = samples / 8 x bit rate / sample rate, plus the pad byte.
    h.frameSize = static_cast<std::uint32_t>((mpeg1 ? 144000 : 72000) * kbps / h.sampleRate + padding);
    return true;
}

bool SameStream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

// The encoder's information frame (Xing/Info or VBRI) carries no audio:
// it is a valid frame of silence whose side information is followed by a tag.
bool IsInformationFrame(const std::string& bytes, size_t at, const FrameHeader& h)
{
    const size_t sideInfo = h.version == kMpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    const size_t tag = at + kHeaderBytes + (h.crc ? 2 : 0) + sideInfo;
    const size_t frameEnd = at + h.frameSize;
    if (tag + 4 <= frameEnd && (bytes.compare(tag, 4, "Xing") == 0 || bytes.compare(tag, 4, "Info") == 0))
        return true;
    const size_t vbri = at + kHeaderBytes + 32;
    return vbri + 4 <= frameEnd && bytes.compare(vbri, 4, "VBRI") == 0;
}

// The size of a leading ID3v2 tag (0 when there is none); false when the tag
// claims more bytes than the file holds.
bool Id3v2Size(const std::string& bytes, size_t& size, std::string& reason)
{
    size = 0;
    if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0)
        return true;
    std::uint32_t body = 0;
    for (size_t i = 6; i < 10; i++)
    {
        // A tag size is four 7-bit digits; a set top bit means it is no tag.
        if (At(bytes, i) & 0x80)
            return true;
        body = (body << 7) | At(bytes, i);
    }
    const bool footer = (At(bytes, 5) & 0x10) != 0;
    const std::uint64_t total = 10u + static_cast<std::uint64_t>(body) + (footer ? 10u : 0u);
    if (total > bytes.size())
        return Fail(reason, "its ID3v2 tag claims " + std::to_string(total) + " bytes, the file holds " +
                                std::to_string(bytes.size()));
    size = static_cast<size_t>(total);
    return true;
}
} // namespace

bool ReadMp3File(const std::string& bytes, Mp3Stream& stream, std::string& reason)
{
    stream = Mp3Stream();
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return Fail(reason, "it is larger than 4 GB");
    size_t pos = 0;
    if (!Id3v2Size(bytes, pos, reason))
        return false;
    size_t end = bytes.size();
    if (end - pos >= kId3v1Bytes && bytes.compare(end - kId3v1Bytes, 3, "TAG") == 0)
        end -= kId3v1Bytes;

    // Why the bytes where the audio should begin are not a usable frame, for
    // the message when no frame is found at all.
    std::string firstDefect;
    const size_t audioStart = pos;
    FrameHeader first;
    bool haveStream = false;
    // True right after an accepted frame: the next frame is expected exactly
    // there. A frame found by searching past damage must be followed by
    // another frame of the same stream (or the end), so that a stray sync in
    // the damaged bytes is not taken for one.
    bool chained = false;
    while (pos + kHeaderBytes <= end)
    {
        FrameHeader h;
        std::string why;
        const bool parsed = ParseHeader(bytes, pos, h, why);
        if (!parsed && pos == audioStart && At(bytes, pos) == 0xFF && (At(bytes, pos + 1) & 0xE0) == 0xE0)
            firstDefect = why;
        const bool fits = parsed && h.frameSize <= end - pos;
        if (parsed && !fits && chained && (!haveStream || SameStream(first, h)))
            return Fail(reason, "it is cut short: the frame at offset " + std::to_string(pos) + " claims " +
                                    std::to_string(h.frameSize) + " bytes, only " + std::to_string(end - pos) +
                                    " remain");
        bool confirmed = false;
        if (fits)
        {
            const size_t next = pos + h.frameSize;
            FrameHeader following;
            std::string ignored;
            // Right after a frame, a frame of the same stream needs no proof,
            // nor does one where the audio begins; a change of format does,
            // as damage could look like one.
            const bool expected = chained || (pos == audioStart && !haveStream);
            confirmed = (expected && (!haveStream || SameStream(first, h))) || next == end ||
                        (next + kHeaderBytes <= end && ParseHeader(bytes, next, following, ignored) &&
                         SameStream(h, following));
        }
        if (!confirmed)
        {
            chained = false;
            pos++;
            stream.skippedBytes++;
            continue;
        }
        if (haveStream && !SameStream(first, h))
            return Fail(reason, "the stream changes from " + Describe(first) + " to " + Describe(h) + " at offset " +
                                    std::to_string(pos) + "; a clip holds one format");
        const bool information = !haveStream && stream.packets.empty() && IsInformationFrame(bytes, pos, h);
        if (!haveStream)
        {
            first = h;
            haveStream = true;
            stream.sampleRate = h.sampleRate;
            stream.channels = h.channels;
            stream.framesPerPacket = h.samples;
        }
        if (!information)
        {
            Mp3Packet packet;
            packet.offset = static_cast<std::uint32_t>(stream.data.size());
            packet.size = h.frameSize;
            stream.data.insert(stream.data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                               bytes.begin() + static_cast<std::ptrdiff_t>(pos + h.frameSize));
            stream.packets.push_back(packet);
            if (h.frameSize > stream.maxPacketSize)
                stream.maxPacketSize = h.frameSize;
        }
        pos += h.frameSize;
        chained = true;
    }
    if (pos < end)
        stream.skippedBytes += end - pos;
    if (stream.packets.empty())
    {
        if (!firstDefect.empty())
            return Fail(reason, "its first frame header (at offset " + std::to_string(audioStart) +
                                    ") can't be used: " + firstDefect);
        return Fail(reason, haveStream ? "it holds no audio frames, only the encoder's information frame"
                                       : "it holds no MPEG audio Layer III frames");
    }
    return true;
}
