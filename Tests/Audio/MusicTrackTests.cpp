/*
 * Tests native music playback from the bottom up: buffer sizing, the packet reader and its load
 * checks, format comparison, and then whole tracks driven through the SoundEngine calls. The
 * playing tests build clips in memory or from an MP3 fixture, load and start them, and alternate
 * AudioQueuePumpCallbacks with RenderLoopback, since the loopback device mixes nothing by itself.
 * They judge the left channel by peak level, quiet runs and zero-crossing frequency. Their fixture
 * tears the sound engine down before and after each test, because the background track is global
 * state, and checks that no queue stays alive.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioQueue.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/Audio/AudioTestEnvironment.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/SampleAnalysis.h"

using AudioTest::kDitherPeak;
using AudioTest::Left;
using AudioTest::LongestQuietRun;
using AudioTest::Peak;
using AudioTest::RenderLoopback;
using AudioTest::ZeroCrossingFrequency;
using Packet = AudioClip::TransferableAudioStreamPacketDescription;
using ClipFormat = AudioClip::TransferableAudioStreamBasicDescription;

namespace
{
const int kRate = AudioTest::kLoopbackFrequency;

// Takes the fields in the order the struct declares them and sets the last one, mReserved, to 0; a
// test that needs another value there sets it afterwards.
AudioStreamBasicDescription Describe(double rate, uint32_t formatID, uint32_t flags, uint32_t bytesPerPacket,
                                     uint32_t framesPerPacket, uint32_t bytesPerFrame, uint32_t channels, uint32_t bits)
{
    return AudioStreamBasicDescription{rate,     formatID, flags, bytesPerPacket, framesPerPacket, bytesPerFrame,
                                       channels, bits,     0};
}

// ---------------------------------------------------------------- sizing

struct SizingCase
{
    // The three inputs come first, then the expected buffer size and the number of packets that
    // fit in it, for half a second of audio.
    double rate;
    uint32_t framesPerPacket;
    uint32_t maxPacketSize;
    uint32_t bytes;
    uint32_t packets;
};

TEST(MusicTrackSizing, BufferBytesAndPacketsPerBuffer)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Half a second at 44100 Hz and 1024 frames per packet is 21.53 packets; times 1200 bytes that
    // is 25839.8, cut to 25839, which holds 21 whole packets. Results are kept between 16384 and
    // 65536 bytes, but a buffer must hold at least one packet: 29296 bytes computed for packets of
    // 30000 become 30000, and a packet of 70000 exceeds the maximum.
    const SizingCase cases[] = {
        {44100.0, 1024, 1200, 25839, 21},   // truncated, not rounded
        {8000.0, 4096, 100, 16384, 163},    // 97 raised to the minimum
        {44100.0, 0, 500, 65536, 131},      // no frame count: the maximum
        {44100.0, 0, 70000, 70000, 1},      // ... or one packet larger than that
        {48000.0, 1152, 1000, 20833, 20},   // inside the range
        {44100.0, 1, 4, 65536, 16384},      // PCM: capped
        {44100.0, 1152, 100000, 100000, 1}, // one huge packet still fits
        {8000.0, 4096, 30000, 30000, 1},    // computed below the packet: one packet
        {kNaN, 1152, 417, 16384, 39},       // nonsense rates stay in range
        {-44100.0, 1152, 417, 16384, 39},   {1e300, 1152, 417, 65536, 157},
    };
    for (const SizingCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.framesPerPacket << " frames, " << c.maxPacketSize);
        uint32_t bytes = 0;
        uint32_t packets = 0;
        // Each row passes the MP3 format ID, even the one labelled PCM; what sets that row apart
        // is its single frame per packet.
        ASSERT_TRUE(CalculateBytesForTime(Describe(c.rate, kAudioFormatMPEGLayer3, 0, 0, c.framesPerPacket, 0, 2, 0),
                                          c.maxPacketSize, 0.5, &bytes, &packets));
        EXPECT_EQ(c.bytes, bytes);
        EXPECT_EQ(c.packets, packets);
    }
    // Both outputs start at 1, so the zeros expected after the refused packet size of 0 must have
    // been written by the call.
    uint32_t bytes = 1;
    uint32_t packets = 1;
    EXPECT_FALSE(
        CalculateBytesForTime(Describe(44100, kAudioFormatMPEGLayer3, 0, 0, 1152, 0, 2, 0), 0, 0.5, &bytes, &packets));
    EXPECT_EQ(0u, bytes);
    EXPECT_EQ(0u, packets);
}

// ---------------------------------------------------------------- packet reader

NativePacketSource Source(const std::vector<Packet>& packets, const std::vector<uint8_t>& data)
{
    // Holds pointers into both vectors and copies nothing, so the vectors must outlive the source.
    // An empty vector becomes a null pointer with a count of 0.
    NativePacketSource source;
    source.packets = packets.empty() ? nullptr : packets.data();
    source.packetCount = packets.size();
    source.data = data.empty() ? nullptr : data.data();
    source.dataSize = data.size();
    return source;
}

// Yields 3, 10, 17 and so on, modulo 256. As 7 is odd, the values repeat only after 256 bytes, so
// within the short buffers used here no byte occurs twice and a copy from the wrong offset shows.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; i++)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

TEST(MusicTrackPacketReader, OffsetsAreRelativeToTheFirstPacketRead)
{
    // Ten bytes of something else before the packets.
    const std::vector<uint8_t> data = Counting(100);
    // Packets of 20, 30 and 40 bytes lie end to end from byte 10 to byte 100, the end of the data.
    // The last has 1151 frames, so the frame count also has to come from the right entry.
    const std::vector<Packet> packets = {{10, 1152, 20}, {30, 1152, 30}, {60, 1151, 40}};
    const NativePacketSource source = Source(packets, data);

    struct ReadCase
    {
        int64_t start;
        uint32_t asked;
        uint32_t capacity;
        uint32_t packets;
        uint32_t bytes;
        std::vector<int64_t> offsets;
    };
    // Starting at packet 1 makes byte 30 the base, so the packet at 60 gets offset 30, and 30 + 40
    // = 70 bytes are read. A capacity of 50 takes the packets of 20 and 30 bytes exactly and
    // leaves the third for a later read.
    const ReadCase cases[] = {
        {0, 8, 1000, 3, 90, {0, 20, 50}}, {1, 8, 1000, 2, 70, {0, 30}}, {2, 1, 1000, 1, 40, {0}},
        {0, 2, 1000, 2, 50, {0, 20}},     {0, 8, 50, 2, 50, {0, 20}}, // the buffer is full after two
        {3, 8, 1000, 0, 0, {}},                                       // past the end
        {0, 0, 1000, 0, 0, {}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.start << ", " << c.asked << " into " << c.capacity);
        std::vector<uint8_t> out(c.capacity, 0xEE);
        std::vector<AudioStreamPacketDescription> descriptions(8);
        // Goes in as the number of packets asked for and comes back as the number read, so it is
        // set anew for each call.
        uint32_t count = c.asked;
        // A nonzero starting value, so the rows that read nothing show that 0 is written.
        uint32_t bytes = 123;
        ASSERT_EQ(0, ReadNativePackets(source, c.start, &count, descriptions.data(), out.data(), c.capacity, &bytes));
        // Fatal, because the loop below uses count to index the expected offsets.
        ASSERT_EQ(c.packets, count);
        EXPECT_EQ(c.bytes, bytes);
        for (uint32_t i = 0; i < count; i++)
        {
            EXPECT_EQ(c.offsets[i], descriptions[i].mStartOffset);
            EXPECT_EQ(packets[c.start + i].mDataByteSize, descriptions[i].mDataByteSize);
            EXPECT_EQ(packets[c.start + i].mVariableFramesInPacket, descriptions[i].mVariableFramesInPacket);
        }
        if (count > 0)
        {
            const size_t base = static_cast<size_t>(packets[c.start].mStartOffset);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + bytes, data.begin() + base));
            if (bytes < out.size())
            {
                EXPECT_EQ(0xEE, out[bytes]); // nothing written past the bytes read
            }
        }
    }
}

TEST(MusicTrackPacketReader, HostilePacketsAreNeverCopied)
{
    const std::vector<uint8_t> data = Counting(64);
    struct HostileCase
    {
        const char* name;
        std::vector<Packet> packets;
        uint32_t capacity;
        uint32_t readable; // packets read from packet 0 before the bad one
    };
    const int64_t kHuge = std::numeric_limits<int64_t>::max();
    // With 64 bytes of data, 56 + 16 = 72 runs past the end, and offset 65 is refused even for a
    // size of 0. Adding 16 to the largest int64_t would overflow, so that row catches a bounds
    // test made by plain addition. In the last row the data is long enough, but 40 bytes do not
    // fit a buffer of 32.
    const HostileCase cases[] = {
        {"past the data", {{0, 0, 16}, {56, 0, 16}}, 1000, 1},
        {"starts past the data", {{0, 0, 16}, {65, 0, 0}}, 1000, 1},
        {"negative offset", {{-8, 0, 16}}, 1000, 0},
        {"huge offset", {{kHuge, 0, 16}}, 1000, 0},
        {"huge size", {{8, 0, 0xFFFFFFFFu}}, 1000, 0},
        {"larger than the buffer", {{0, 0, 40}}, 32, 0},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sixteen spare bytes behind the stated capacity act as a guard; the first of them must
        // still be 0xEE after the reads.
        std::vector<uint8_t> out(c.capacity + 16, 0xEE);
        std::vector<AudioStreamPacketDescription> descriptions(4);
        uint32_t count = 4;
        uint32_t bytes = 0;
        const OSStatus status =
            ReadNativePackets(Source(c.packets, data), 0, &count, descriptions.data(), out.data(), c.capacity, &bytes);
        // Good packets before the bad one are still delivered with status 0. The error appears
        // when the bad packet is the first one asked for.
        EXPECT_EQ(c.readable, count);
        if (c.readable == 0)
        {
            EXPECT_EQ(kMusicTrackErr_BadPacket, status);
            EXPECT_EQ(0u, bytes);
        }
        else
        {
            EXPECT_EQ(0, status);
            // The next read starts at the bad packet and reads nothing.
            count = 4;
            EXPECT_EQ(kMusicTrackErr_BadPacket, ReadNativePackets(Source(c.packets, data), c.readable, &count,
                                                                  descriptions.data(), out.data(), c.capacity, &bytes));
            EXPECT_EQ(0u, count);
        }
        EXPECT_EQ(0xEE, out[c.capacity]);
        // The checks at load refuse every one of these tables.
        EXPECT_EQ(kMusicTrackErr_InvalidClip, ValidateNativePackets(Source(c.packets, data), 16));
    }
}

TEST(MusicTrackPacketReader, LoadChecksRefuseUnplayableTables)
{
    const std::vector<uint8_t> data = Counting(64);
    // Two packets of 32 bytes fill the 64 bytes exactly, with 32 as the largest size. The rows
    // below each break one condition, such as 63 bytes of data for a table that needs 64.
    const std::vector<Packet> good = {{0, 0, 32}, {32, 0, 32}};
    EXPECT_EQ(0, ValidateNativePackets(Source(good, data), 32));
    struct Case
    {
        const char* name;
        std::vector<Packet> packets;
        size_t dataSize;
        uint32_t maxPacketSize;
    };
    const Case cases[] = {
        {"no packets", {}, 64, 32},
        {"largest packet 0", good, 64, 0},
        {"largest packet larger than the data", good, 64, 65},
        {"packet larger than the largest", good, 64, 31},
        {"empty packet", {{0, 0, 32}, {32, 0, 0}}, 64, 32},
        {"data shorter than the table", good, 63, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A real copy of the shortened length, so the vector ends where the row says the data
        // ends.
        const std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.dataSize));
        EXPECT_EQ(kMusicTrackErr_InvalidClip, ValidateNativePackets(Source(c.packets, cut), c.maxPacketSize));
    }
}

// ---------------------------------------------------------------- FormatIsEqual

const uint32_t kLpcm = kAudioFormatLinearPCM;
const uint32_t kMp3 = kAudioFormatMPEGLayer3;

TEST(MusicTrackFormat, FlagNormalisation)
{
    struct Case
    {
        const char* name;
        AudioStreamBasicDescription a;
        AudioStreamBasicDescription b;
        bool equal;
    };
    // For linear PCM the flag bits are 0x1 float, 0x2 big endian, 0x4 signed integer, 0x8 packed,
    // 0x10 aligned high, 0x20 non-interleaved and 0x80000000 all clear. So 0xC is packed signed
    // integer, and 0xC | 0x2 differs from it only in byte order, which counts at 16 bits but means
    // nothing for packed 8-bit samples.
    const Case cases[] = {
        {"same", Describe(44100, kLpcm, 0xC, 4, 1, 4, 2, 16), Describe(44100, kLpcm, 0xC, 4, 1, 4, 2, 16), true},
        {"all clear ignored", Describe(44100, kLpcm, 0x80000000 | 0xC, 4, 1, 4, 2, 16),
         Describe(44100, kLpcm, 0xC, 4, 1, 4, 2, 16), true},
        {"aligned high ignored when packed", Describe(44100, kLpcm, 0x8 | 0x4 | 0x10, 4, 1, 4, 2, 16),
         Describe(44100, kLpcm, 0xC, 4, 1, 4, 2, 16), true},
        {"aligned high counts when not packed", Describe(44100, kLpcm, 0x4 | 0x10, 4, 1, 4, 2, 16),
         Describe(44100, kLpcm, 0x4, 4, 1, 4, 2, 16), false},
        {"signed ignored for float", Describe(44100, kLpcm, 0x1 | 0x4 | 0x8, 8, 1, 8, 2, 32),
         Describe(44100, kLpcm, 0x1 | 0x8, 8, 1, 8, 2, 32), true},
        {"big endian ignored for packed 8 bit", Describe(44100, kLpcm, 0x8 | 0x2, 2, 1, 2, 2, 8),
         Describe(44100, kLpcm, 0x8, 2, 1, 2, 2, 8), true},
        {"big endian counts for 16 bit", Describe(44100, kLpcm, 0xC | 0x2, 4, 1, 4, 2, 16),
         Describe(44100, kLpcm, 0xC, 4, 1, 4, 2, 16), false},
        {"non-interleaved ignored for mono", Describe(44100, kLpcm, 0xC | 0x20, 2, 1, 2, 1, 16),
         Describe(44100, kLpcm, 0xC, 2, 1, 2, 1, 16), true},
        {"non-interleaved counts for stereo", Describe(44100, kLpcm, 0xC | 0x20, 2, 1, 2, 2, 16),
         Describe(44100, kLpcm, 0xC, 2, 1, 2, 2, 16), false},
        {"other formats compare flags as they are", Describe(44100, kMp3, 0x80000000, 0, 1152, 0, 2, 0),
         Describe(44100, kMp3, 0x1, 0, 1152, 0, 2, 0), false},
        {"zero flags match anything", Describe(44100, kLpcm, 0, 4, 1, 4, 2, 16),
         Describe(44100, kLpcm, 0xE, 4, 1, 4, 2, 16), true},
        {"zero fields match anything", Describe(0, 0, 0, 0, 0, 0, 0, 0), Describe(22050, kMp3, 7, 0, 1152, 0, 2, 0),
         true},
        {"rates differ", Describe(44100, kMp3, 0, 0, 1152, 0, 2, 0), Describe(22050, kMp3, 0, 0, 1152, 0, 2, 0), false},
        {"formats differ", Describe(44100, kMp3, 0, 0, 1152, 0, 2, 0), Describe(44100, kLpcm, 0, 0, 1152, 0, 2, 0),
         false},
        {"channels differ", Describe(44100, kMp3, 0, 0, 1152, 0, 2, 0), Describe(44100, kMp3, 0, 0, 1152, 0, 1, 0),
         false},
        {"frames per packet differ", Describe(44100, kMp3, 0, 0, 1152, 0, 2, 0),
         Describe(44100, kMp3, 0, 0, 576, 0, 2, 0), false},
        {"bits differ", Describe(44100, kLpcm, 0xC, 2, 1, 2, 1, 16), Describe(44100, kLpcm, 0xC, 2, 1, 2, 1, 8), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, FormatIsEqual(c.a, c.b));
        // The comparison has to be symmetric: a zero field matches whatever stands opposite it, on
        // whichever side the zero is.
        EXPECT_EQ(c.equal, FormatIsEqual(c.b, c.a));
    }
    AudioStreamBasicDescription reserved = Describe(44100, kMp3, 0, 0, 1152, 0, 2, 0);
    AudioStreamBasicDescription other = reserved;
    // Descriptions that differ only in mReserved, 0 against 9, still count as equal.
    other.mReserved = 9;
    EXPECT_TRUE(FormatIsEqual(reserved, other));
}

// ---------------------------------------------------------------- playing through the loopback device

const int kFramesPerPacket = 4410; // 0.1 s
// About 23 ms at 44100 Hz. This is also the step at which callbacks are pumped and the playing
// flag is sampled, so it limits how exactly a test can time a change.
const int kChunk = 1024;

// A linear PCM native clip, mono 16-bit at 44100 Hz, of `packetCount`
// packets of 0.1 s holding a sine that is whole cycles long, so the loop
// point continues the wave without a step.
AudioClip* MakeNativePcmClip(AudioTest::ObjectScope& objects, int packetCount, float frequency)
{
    AudioClip* clip = objects.Keep(static_cast<AudioClip*>(Object::Produce(AudioClip::GetClassIDStatic())));
    clip->Reset();
    // Ten packets are 44100 samples, which at 441 Hz makes 441 cycles of 100 samples. The
    // frequency must be chosen to fit the packet count, as a single packet would hold 44.1 cycles.
    const std::vector<uint8_t> samples = AudioTest::SineMono16(frequency, kRate, packetCount * kFramesPerPacket);
    ClipFormat format;
    format.mSampleRate = kRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    // The queue takes linear PCM one frame per packet; the clip's table
    // still groups the samples into packets of 0.1 s.
    format.mBytesPerPacket = 2;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 2;
    format.mChannelsPerFrame = 1;
    format.mBitsPerChannel = 16;
    // Packet i begins at byte i x 8820, so the third one starts at 17640. A variable frame count
    // of 0 means that the packet has no count of its own.
    std::vector<Packet> packets;
    for (int i = 0; i < packetCount; i++)
        packets.push_back(Packet{static_cast<int64_t>(i) * kFramesPerPacket * 2, 0, kFramesPerPacket * 2});
    clip->SetAppleNative(1);
    clip->SetAudioStreamDescription(format);
    clip->SetNativeData({}, {}, packets, kFramesPerPacket * 2, samples);
    return clip;
}

// The tone fixture as the data builder stores it: one packet per MP3 frame.
AudioClip* MakeNativeMp3Clip(AudioTest::ObjectScope& objects)
{
    std::ifstream file(TORVU_TONE440_MP3, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed and the vector empty without an
    // exception, so a missing fixture shows up here.
    EXPECT_GT(bytes.size(), 1000u);
    // MPEG-1 Layer III frames: 144 x bit rate / sample rate bytes, plus the
    // padding byte.
    static const int kBitRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    std::vector<Packet> packets;
    uint32_t largest = 0;
    size_t at = 0;
    while (at + 4 <= bytes.size())
    {
        EXPECT_EQ(0xFF, bytes[at]);
        // The mask drops the lowest bit, which tells whether a checksum follows the header, so
        // both 0xFA and 0xFB pass.
        EXPECT_EQ(0xFA, bytes[at + 1] & 0xFE);
        const int bitRate = kBitRates[bytes[at + 2] >> 4] * 1000;
        // The upper four bits of the third byte pick the bit rate. Index 9 gives 128000, and 144 x
        // 128000 / 44100 is cut to 417 bytes, or 418 when the padding bit is set.
        const uint32_t size = static_cast<uint32_t>(144 * bitRate / 44100 + ((bytes[at + 2] >> 1) & 1));
        // A size of 0 would keep the loop at the same header for ever, and a frame cut short by
        // the end of the file must not enter the table.
        if (size == 0 || at + size > bytes.size())
            break;
        packets.push_back(Packet{static_cast<int64_t>(at), 0, size});
        largest = std::max(largest, size);
        at += size;
    }
    // At 1152 samples per frame this makes 24192 samples, about 0.55 s of sound.
    EXPECT_EQ(21u, packets.size());
    AudioClip* clip = objects.Keep(static_cast<AudioClip*>(Object::Produce(AudioClip::GetClassIDStatic())));
    clip->Reset();
    ClipFormat format;
    format.mSampleRate = 44100;
    format.mFormatID = kAudioFormatMPEGLayer3;
    format.mFramesPerPacket = 1152;
    format.mChannelsPerFrame = 1;
    clip->SetAppleNative(1);
    clip->SetAudioStreamDescription(format);
    clip->SetNativeData({}, {}, packets, largest, bytes);
    return clip;
}

// Gives each playing test an engine without a track, at full volume, and requires at the end that
// the test has left no queue behind.
class MusicTrackPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayingSource::SetPauseStreaming(true);
        SoundEngine_Teardown();
        SoundEngine_SetMasterVolume(1.0F);
        // Renders about 93 ms and drops it, to keep sound left over from an earlier test out of
        // the peaks measured in this one.
        RenderLoopback(4096);
    }
    void TearDown() override
    {
        SoundEngine_Teardown();
        SoundEngine_SetMasterVolume(1.0F);
        // Callbacks still waiting get their turn before the live queues are counted.
        AudioQueuePumpCallbacks();
        EXPECT_EQ(0, AudioQueueCountLiveQueues());
    }

    // Renders `chunks` chunks, pumping the queue's callbacks before each as
    // the frame loop does; the playing flag after each chunk goes to `playing`.
    std::vector<int> Play(int chunks, std::vector<bool>* playing = nullptr)
    {
        std::vector<int> left;
        // Callers turn seconds into chunks by integer division, so one second becomes 44100 / 1024
        // = 43 chunks, or 44032 frames, slightly less than asked for.
        for (int i = 0; i < chunks; i++)
        {
            AudioQueuePumpCallbacks();
            const std::vector<int> chunk = Left(RenderLoopback(kChunk));
            left.insert(left.end(), chunk.begin(), chunk.end());
            if (playing != nullptr)
                playing->push_back(SoundEngine_IsBackgroundMusicPlaying());
        }
        return left;
    }

    // A member of the fixture, so it is destroyed after TearDown has run: the clips outlive the
    // engine's use of them.
    AudioTest::ObjectScope objects;
};

// Adds only the int parameter, the value passed to SoundEngine_SetBackgroundMusicLooping.
class MusicTrackLoopTest : public MusicTrackPlayTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MusicTrackLoopTest, SingleTrackLoopsWithoutAGap)
{
    AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F); // one second
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    EXPECT_EQ(clip, SoundEngine_GetBackgroundMusicClip());
    SoundEngine_SetBackgroundMusicLooping(static_cast<unsigned char>(GetParam()));
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());

    std::vector<bool> playing;
    const std::vector<int> left = Play(3 * kRate / kChunk, &playing); // three seconds: two loop points
    EXPECT_TRUE(std::all_of(playing.begin(), playing.end(), [](bool p) { return p; }));
    // Find where the sound begins (the queue's start-up latency), then the
    // wave must go on through both loop points without a quiet run.
    size_t begin = 0;
    while (begin < left.size() && std::abs(left[begin]) < 1000)
        begin++;
    ASSERT_LT(begin, static_cast<size_t>(kRate / 4));
    // Two and a half seconds from the first sound cover both loop points. The 129 chunks give
    // 132096 samples, so even the latest start allowed above, just under 11025, leaves room for
    // the 110250 needed.
    const size_t end = begin + static_cast<size_t>(kRate) * 2 + kRate / 2;
    ASSERT_LE(end, left.size());
    EXPECT_GT(Peak(left, begin, end), 4000);
    // With 100 samples per cycle the wave is below the threshold for just a few samples at each
    // zero crossing, so 40 quiet samples, less than 1 ms, already mean a gap.
    EXPECT_LT(LongestQuietRun(left, 1000, begin, end), 40u);
    for (int second = 0; second < 2; second++)
    {
        SCOPED_TRACE(second);
        // Around each loop point the wave keeps its frequency.
        const size_t loop = begin + static_cast<size_t>(kRate) * (second + 1);
        // The window of 0.2 s centred on the loop point holds about 88 cycles, enough for a break
        // in the wave to disturb the measured frequency.
        EXPECT_NEAR(441.0, ZeroCrossingFrequency(left, loop - kRate / 10, loop + kRate / 10), 8.0);
    }
    EXPECT_EQ(0, SoundEngine_StopBackgroundMusic(0));
    EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying());
}

// 1 and any larger value loop.
INSTANTIATE_TEST_SUITE_P(LoopValues, MusicTrackLoopTest, ::testing::Values(1, 2));

TEST_F(MusicTrackPlayTest, NonLoopingTrackStopsAndCountsAsStoppedBeforeTheAudioEnds)
{
    AudioClip* clip = MakeNativePcmClip(objects, 30, 441.0F); // three seconds
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    SoundEngine_SetBackgroundMusicLooping(0);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying());

    std::vector<bool> playing;
    // 215 chunks are almost five seconds, so the three seconds of sound are followed by silence
    // long enough to measure.
    const std::vector<int> left = Play(5 * kRate / kChunk, &playing);
    const auto firstStopped = std::find(playing.begin(), playing.end(), false);
    ASSERT_NE(playing.end(), firstStopped);
    // Once the flag has fallen it must stay down, even though audio is still coming out.
    EXPECT_TRUE(std::all_of(firstStopped, playing.end(), [](bool p) { return !p; }));
    // The flag is sampled after each chunk, so this is the first frame of the chunk during which
    // it fell.
    const size_t stoppedAt = static_cast<size_t>(firstStopped - playing.begin()) * kChunk;
    // The flag fell while queued audio was still to come ...
    EXPECT_GT(Peak(left, stoppedAt, stoppedAt + kRate / 4), 4000);
    // ... and then the track fell silent (after three seconds of sound).
    EXPECT_LE(Peak(left, left.size() - kRate / 2, left.size()), kDitherPeak);
    size_t sounding = 0;
    for (int sample : left)
        sounding += std::abs(sample) > 1000 ? 1 : 0;
    // Counts loud samples and not time. Three seconds are 132300 samples, but those near the zero
    // crossings stay under the threshold, hence the lower bound of two seconds.
    EXPECT_GT(sounding, static_cast<size_t>(kRate) * 2);

    // Starting again plays from the beginning.
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying());
    EXPECT_GT(Peak(Play(kRate / 2 / kChunk)), 4000);
}

TEST_F(MusicTrackPlayTest, PausedTrackResumes)
{
    AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F);
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    SoundEngine_SetBackgroundMusicLooping(1);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    EXPECT_GT(Peak(Play(10)), 4000);

    ASSERT_EQ(0, SoundEngine_PauseBackgroundMusic());
    EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying()); // still counted as playing
    // Two chunks, about 46 ms, are dropped so that the pause can take hold before silence is
    // measured.
    Play(2);
    EXPECT_LE(Peak(Play(10)), kDitherPeak);

    // Starting also ends a pause, so no separate resume call is needed.
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    Play(2);
    EXPECT_GT(Peak(Play(10)), 4000);
}

TEST_F(MusicTrackPlayTest, VolumeSetBeforeAnyTrackIsApplied)
{
    // No track exists at this point, so the volume has to be remembered and applied to the one
    // loaded next.
    SoundEngine_SetMasterVolume(0.0F);
    AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F);
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    SoundEngine_SetBackgroundMusicLooping(1);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    // Silence is allowed a peak of kDitherPeak and not held to 0, because the 16-bit output can
    // carry dither.
    EXPECT_LE(Peak(Play(20)), kDitherPeak);
    // A muted track keeps running and counts as playing, so raising the volume is enough to make
    // it heard without another start.
    EXPECT_TRUE(SoundEngine_IsBackgroundMusicPlaying());

    SoundEngine_SetMasterVolume(1.0F);
    Play(2);
    EXPECT_GT(Peak(Play(10)), 4000);
}

TEST_F(MusicTrackPlayTest, Mp3ClipPlaysItsTone)
{
    AudioClip* clip = MakeNativeMp3Clip(objects);
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    SoundEngine_SetBackgroundMusicLooping(1);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    const std::vector<int> left = Play(kRate / kChunk);
    // Past the encoder's delay the tone is there at its pitch.
    const size_t from = kRate / 10;
    // The window ends at sample 15435, well inside the clip's first pass of 24192 samples, so the
    // loop point does not disturb the measurement.
    EXPECT_GT(Peak(left, from, from + kRate / 4), 4000);
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(left, from, from + kRate / 4), 10.0);
}

TEST_F(MusicTrackPlayTest, AnotherFormatRestartsTheQueue)
{
    // Two tracks of different formats queued: the first plays, the queue
    // stops, and is made again for the second, which plays too.
    AudioClip* first = MakeNativePcmClip(objects, 10, 441.0F);
    AudioClip* second = MakeNativePcmClip(objects, 10, 882.0F);
    ClipFormat format = second->GetAudioStreamDescription();
    format.mSampleRate = 22050; // twice as long at the lower rate, half the pitch: 441 Hz again
    second->SetAudioStreamDescription(format);
    // Fatal, because the test depends on the two formats counting as different: with equal ones
    // the queue would have no reason to restart.
    ASSERT_FALSE(FormatIsEqual(ToStreamDescription(first->GetAudioStreamDescription()), ToStreamDescription(format)));

    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(first, 0));
    // Passes 1 where the loads of a single track pass 0, to queue this track behind the first.
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(second, 1));
    SoundEngine_SetBackgroundMusicLooping(0);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    // 172 chunks are just under four seconds, enough for one second of the first track and two of
    // the second at its lower rate.
    const std::vector<int> left = Play(4 * kRate / kChunk);
    EXPECT_EQ(second, SoundEngine_GetBackgroundMusicClip());
    // Sound from the second track, well after the first one's second.
    const size_t from = kRate * 3 / 2;
    EXPECT_GT(Peak(left, from, from + kRate / 4), 4000);
    // Played at the first track's rate the second would come out at 882 Hz, so the pitch shows
    // that the new format is in use.
    EXPECT_NEAR(441.0, ZeroCrossingFrequency(left, from, from + kRate / 4), 10.0);
}

TEST_F(MusicTrackPlayTest, DestroyingThePlayingClipStopsTheTrack)
{
    AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F);
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
    SoundEngine_SetBackgroundMusicLooping(1);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic());
    Play(5);
    // Destroys a clip that the scope also keeps. The scope holds instance IDs and not pointers, so
    // at its end it looks the clip up again by ID.
    DestroyObject(clip);
    EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying());
    EXPECT_EQ(nullptr, SoundEngine_GetBackgroundMusicClip());
    // The queue must be gone as soon as the clip is, as the callbacks have not been pumped since.
    EXPECT_EQ(0, AudioQueueCountLiveQueues());
    Play(2);
    EXPECT_LE(Peak(Play(5)), kDitherPeak);
    // 1 is the answer when there is no track to start.
    EXPECT_EQ(1, SoundEngine_StartBackgroundMusic());
}

TEST_F(MusicTrackPlayTest, UnplayableClipsAreRefusedWithTheErrorOutput)
{
    struct Case
    {
        const char* name;
        std::vector<Packet> packets;
        uint32_t maxPacketSize;
        uint32_t formatID;
        OSStatus status;
    };
    // The clip holds 10 x 8820 = 88200 bytes, so a packet at offset 88200 starts exactly at the
    // end of the data and has nothing to read. The last row has a valid table, so the load gets as
    // far as the queue's own error for the format.
    const Case cases[] = {
        {"no packets", {}, 8820, kAudioFormatLinearPCM, kMusicTrackErr_InvalidClip},
        {"largest packet 0", {{0, 0, 8820}}, 0, kAudioFormatLinearPCM, kMusicTrackErr_InvalidClip},
        {"packet past the data",
         {{0, 0, 8820}, {88200, 0, 8820}},
         8820,
         kAudioFormatLinearPCM,
         kMusicTrackErr_InvalidClip},
        {"negative offset", {{-8820, 0, 8820}}, 8820, kAudioFormatLinearPCM, kMusicTrackErr_InvalidClip},
        {"unknown format", {{0, 0, 8820}}, 8820, AudioFourCharCode("aac "), kAudioQueueErr_UnsupportedFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F);
        ClipFormat format = clip->GetAudioStreamDescription();
        format.mFormatID = c.formatID;
        clip->SetAudioStreamDescription(format);
        // Keeps the clip's samples and replaces the packet table and the largest packet size with
        // those of the row.
        clip->SetNativeData({}, {}, c.packets, c.maxPacketSize, clip->GetCompressedData());
        // Googletest allows one capture of stdout at a time, so each pass must reach
        // GetCapturedStdout before the next begins; a check between the two must not leave the
        // function.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, SoundEngine_LoadBackgroundMusicTrack(clip, 0));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find("Error preparing track: " + std::to_string(c.status) + "\n"))
            << output;
        EXPECT_EQ(nullptr, SoundEngine_GetBackgroundMusicClip());
        // A refused load leaves the engine as if no track had been loaded, which also gives the
        // next row a fresh start.
        EXPECT_EQ(1, SoundEngine_StartBackgroundMusic());
        EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying());
    }
}

TEST_F(MusicTrackPlayTest, WithoutAPlayerEveryCallIsHarmless)
{
    // SetUp has just torn the engine down. The three calls that report a status answer 1, while
    // the setters and the second teardown further down merely have to return.
    EXPECT_EQ(1, SoundEngine_StartBackgroundMusic());
    EXPECT_EQ(1, SoundEngine_StopBackgroundMusic(0));
    EXPECT_EQ(1, SoundEngine_PauseBackgroundMusic());
    EXPECT_FALSE(SoundEngine_IsBackgroundMusicPlaying());
    EXPECT_EQ(nullptr, SoundEngine_GetBackgroundMusicClip());
    SoundEngine_SetBackgroundMusicLooping(1);
    // TearDown sets the volume back to 1, so this value does not reach the next test.
    SoundEngine_SetMasterVolume(0.5F);
    SoundEngine_Teardown();
}

TEST_F(MusicTrackPlayTest, PlayingSourceDrivesTheTrack)
{
    AudioClip* clip = MakeNativePcmClip(objects, 10, 441.0F);
    // A local, so it is destroyed before TearDown runs and before the scope destroys the clip it
    // refers to.
    PlayingSource source;
    ASSERT_TRUE(source.Setup(clip, true));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(clip, SoundEngine_GetBackgroundMusicClip());
    // Play here is the fixture's render loop; source.Play is what started the track.
    EXPECT_GT(Peak(Play(10)), 4000);
    // Playing the current clip again does not reload (or restart) it.
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}
} // namespace
