/*
 * Feeds byte strings to ReadMp3File and checks the stream it fills or the reason it gives. Apart
 * from one fixture read from disk, the inputs are made in memory: Frame puts a header in front of
 * a body, and Frames and the two tag helpers make the other pieces that the cases string together.
 * An accepted file is judged on two linked results, the kept bytes in data and the packets whose
 * offsets and sizes divide them up. A refused one is judged on the full text of its reason. Each
 * case starts from a fresh stream and reason, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/Mp3File.h"

// The data builder's MP3 reader: frames found and kept back to back, tags
// and damage dropped, every frame checked against the file, and each form
// it can't turn into one clip refused with its reason.

namespace mp3_file_tests
{
namespace
{
// Header bytes 1 to 3 after the 0xFF of the sync.
struct Header
{
    // b1 carries the version, the layer and the CRC flag, b2 the bit rate index, the sample rate
    // index and the padding bit, b3 the channel mode. The bit rate index is the top four bits of
    // b2: 5 in 0x50, and 15, which is refused, in 0xF0.
    std::uint8_t b1, b2, b3;
};
// MPEG-1 Layer III, no CRC, 64 kbit/s, 44100 Hz, mono: 208 bytes (209 padded).
const Header kMono44 = {0xFB, 0x50, 0xC4};
// 144 x 64000 / 44100 is 208.98, cut to 208. The padding bit, 0x02 in b2, adds one byte, hence
// 209.
const Header kMono44Padded = {0xFB, 0x52, 0xC4};
// The same at 48000 Hz: 192 bytes.
const Header kMono48 = {0xFB, 0x54, 0xC4};
// MPEG-2 Layer III, 64 kbit/s, 22050 Hz, joint stereo: 72000 x 64 / 22050 = 208 bytes.
const Header kStereo22 = {0xF3, 0x80, 0x44};

// A frame of `size` bytes: the header, then a body of zeros (which holds no
// sync) or of `body` padded with zeros.
std::string Frame(Header h, size_t size, const std::string& body = "")
{
    std::string out = {'\xFF', static_cast<char>(h.b1), static_cast<char>(h.b2), static_cast<char>(h.b3)};
    out += body;
    // resize pads with zeros but also cuts, so a body longer than size - 4 would lose its end.
    out.resize(size, '\0');
    return out;
}

std::string Frames(Header h, size_t size, int count)
{
    std::string out;
    for (int i = 0; i < count; i++)
        out += Frame(h, size);
    return out;
}

std::string Id3v2(size_t bodyBytes)
{
    std::string out = "ID3";
    // A list of chars, because a C string would end at the first zero byte.
    out += {'\x04', '\x00', '\x00'};
    // The four size bytes hold 7 bits each, highest first, and count the body alone: 300 is 2 x
    // 128 + 44, written 0, 0, 2, 44. With the 10 bytes of tag header the whole tag is 310 bytes
    // long.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<char>((bodyBytes >> shift) & 0x7F));
    return out + std::string(bodyBytes, 'x');
}

std::string Id3v1()
{
    std::string tag = "TAG";
    tag.resize(128, ' ');
    return tag;
}
} // namespace

// The committed fixture is nothing but frames: all of it is kept, each frame
// one packet right after the one before.
TEST(Mp3File, ReadsTheFixtureFrameByFrame)
{
    const std::string bytes = TempFolder::ReadFile(TORVU_MP3_FIXTURE);
    Mp3Stream stream;
    std::string reason;
    ASSERT_TRUE(ReadMp3File(bytes, stream, reason)) << reason;
    EXPECT_EQ(44100, stream.sampleRate);
    EXPECT_EQ(1, stream.channels);
    EXPECT_EQ(1152, stream.framesPerPacket);
    ASSERT_EQ(21u, stream.packets.size());
    EXPECT_EQ(209u, stream.maxPacketSize);
    EXPECT_EQ(0u, stream.skippedBytes);
    EXPECT_EQ(bytes, std::string(stream.data.begin(), stream.data.end()));
    // next is the end of the packet before. Matching it against each offset, and against the file
    // size after the loop, proves that the packets leave no gap and no overlap.
    std::uint32_t next = 0;
    for (const Mp3Packet& packet : stream.packets)
    {
        EXPECT_EQ(next, packet.offset);
        EXPECT_TRUE(packet.size == 208 || packet.size == 209) << packet.size;
        EXPECT_EQ(0xFF, stream.data[packet.offset]);
        next = packet.offset + packet.size;
    }
    EXPECT_EQ(bytes.size(), next);
    EXPECT_FLOAT_EQ(21.0F * 1152 / 44100, stream.LengthInSeconds());
}

TEST(Mp3File, KeepsOnlyTheAudioFrames)
{
    // These frames have the header of plain audio, so the reader must know them by their mark.
    // Info stands 17 bytes and VBRI 32 bytes after the 4 header bytes.
    const std::string info = Frame(kMono44, 208, std::string(17, '\0') + "Info");
    const std::string vbri = Frame(kMono44, 208, std::string(32, '\0') + "VBRI");
    // 37 + 2 + 20 = 59 bytes with a sync in the middle that starts no real frame, so a sync alone
    // must not count as one.
    const std::string garbage = std::string(37, '\0') + "\xFF\xFB" + std::string(20, 'g');
    struct Case
    {
        const char* what;
        std::string file;
        // The frames expected, back to back.
        std::string frames;
        std::vector<std::uint32_t> sizes;
        // Damage counts here: 59 bytes for each piece of garbage, 208 for the frame with the bad
        // header. Tags and the encoder's own frames are dropped without being counted.
        std::uint64_t skipped;
        int sampleRate, channels, framesPerPacket;
    };
    const Case cases[] = {
        {"plain frames, padded and not",
         Frame(kMono44, 208) + Frame(kMono44Padded, 209) + Frame(kMono44, 208),
         Frame(kMono44, 208) + Frame(kMono44Padded, 209) + Frame(kMono44, 208),
         {208, 209, 208},
         0,
         44100,
         1,
         1152},
        {"ID3v2 and ID3v1 tags",
         Id3v2(300) + Frames(kMono44, 208, 2) + Id3v1(),
         Frames(kMono44, 208, 2),
         {208, 208},
         0,
         44100,
         1,
         1152},
        {"garbage between frames",
         Frame(kMono44, 208) + garbage + Frames(kMono44, 208, 2),
         Frames(kMono44, 208, 3),
         {208, 208, 208},
         garbage.size(),
         44100,
         1,
         1152},
        {"garbage before and after",
         garbage + Frames(kMono44, 208, 2) + garbage,
         Frames(kMono44, 208, 2),
         {208, 208},
         2 * garbage.size(),
         44100,
         1,
         1152},
        // A damaged header is a sync that does not check out: its frame is
        // dropped like any other damage.
        {"a bad header between frames",
         Frame(kMono44, 208) + Frame({0xFB, 0xF0, 0xC4}, 208) + Frame(kMono44, 208),
         Frames(kMono44, 208, 2),
         {208, 208},
         208,
         44100,
         1,
         1152},
        {"the encoder's Info frame",
         info + Frames(kMono44, 208, 2),
         Frames(kMono44, 208, 2),
         {208, 208},
         0,
         44100,
         1,
         1152},
        {"a VBRI frame", vbri + Frame(kMono44, 208), Frame(kMono44, 208), {208}, 0, 44100, 1, 1152},
        {"MPEG-2 joint stereo", Frames(kStereo22, 208, 2), Frames(kStereo22, 208, 2), {208, 208}, 0, 22050, 2, 576},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mp3Stream stream;
        std::string reason;
        ASSERT_TRUE(ReadMp3File(c.file, stream, reason)) << reason;
        EXPECT_EQ(c.frames, std::string(stream.data.begin(), stream.data.end()));
        std::vector<std::uint32_t> sizes, offsets, expectedOffsets;
        std::uint32_t next = 0, largest = 0;
        // Works the offsets out from the sizes: 208, 209 and 208 bytes start at 0, 208 and 417,
        // and the largest is 209.
        for (std::uint32_t size : c.sizes)
        {
            expectedOffsets.push_back(next);
            next += size;
            largest = std::max(largest, size);
        }
        for (const Mp3Packet& packet : stream.packets)
        {
            sizes.push_back(packet.size);
            offsets.push_back(packet.offset);
        }
        EXPECT_EQ(c.sizes, sizes);
        EXPECT_EQ(expectedOffsets, offsets);
        EXPECT_EQ(largest, stream.maxPacketSize);
        EXPECT_EQ(c.skipped, stream.skippedBytes);
        EXPECT_EQ(c.sampleRate, stream.sampleRate);
        EXPECT_EQ(c.channels, stream.channels);
        EXPECT_EQ(c.framesPerPacket, stream.framesPerPacket);
    }
}

TEST(Mp3File, RefusesWhatIsNotOneWholeLayerIIIStream)
{
    const std::string two = Frames(kMono44, 208, 2);
    struct Case
    {
        std::string file;
        std::string reason;
    };
    // Offsets in the reasons count from the start of the file: 2 x 208 = 416 for what follows two,
    // and 20 for a frame behind a tag of 10 + 10 bytes.
    const Case cases[] = {
        {"", "it holds no MPEG audio Layer III frames"},
        {"not a sound at all", "it holds no MPEG audio Layer III frames"},
        {two + Frame(kMono44, 208).substr(0, 100),
         "it is cut short: the frame at offset 416 claims 208 bytes, only 100 remain"},
        {two + Frames(kMono48, 192, 2),
         "the stream changes from MPEG-1 44100 Hz mono to MPEG-1 48000 Hz mono at offset 416; a clip holds one "
         "format"},
        {Frames({0xFB, 0xF0, 0xC4}, 208, 2),
         "its first frame header (at offset 0) can't be used: its bit rate index is 15, which is not allowed"},
        {Frames({0xFB, 0x00, 0xC4}, 208, 2),
         "its first frame header (at offset 0) can't be used: it is free-format, whose frame size the header does "
         "not give"},
        {Id3v2(10) + Frames({0xFD, 0x50, 0xC4}, 208, 2),
         "its first frame header (at offset 20) can't be used: it is Layer II; only Layer III is read"},
        {Frames({0xFB, 0x5C, 0xC4}, 208, 2),
         "its first frame header (at offset 0) can't be used: its sample rate index is the reserved value"},
        {Frames({0xEB, 0x50, 0xC4}, 208, 2),
         "its first frame header (at offset 0) can't be used: its MPEG version is the reserved value"},
        {Id3v2(300).substr(0, 200), "its ID3v2 tag claims 310 bytes, the file holds 200"},
        {Frame(kMono44, 208, std::string(17, '\0') + "Xing"),
         "it holds no audio frames, only the encoder's information frame"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        Mp3Stream stream;
        std::string reason;
        EXPECT_FALSE(ReadMp3File(c.file, stream, reason));
        EXPECT_EQ(c.reason, reason);
    }
}

} // namespace mp3_file_tests
