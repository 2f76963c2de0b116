/*
 * Plays generated PCM and a small MP3 through the AudioQueue API and judges the result from
 * samples rendered by the loopback. Client feeds a byte stream to one queue and refills buffers as
 * its callback returns them; the fixture's Play pumps the queues and then renders, block by block,
 * so callbacks arrive while a test is inside Play. The tests then look for the first loud sample
 * and measure pitch, peak and quiet runs relative to it, because output starts with a small lag.
 * ListenerLog records the running state, and the fixture compares the number of live queues before
 * and after a test.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioQueue.h"
#include "Tests/Audio/AudioTestEnvironment.h"
#include "Tests/Audio/SampleAnalysis.h"

using AudioTest::FirstLoud;
using AudioTest::kDitherPeak;
using AudioTest::Left;
using AudioTest::LongestQuietRun;
using AudioTest::Peak;
using AudioTest::RenderLoopback;
using AudioTest::ZeroCrossingFrequency;

namespace
{
// The PCM formats declare the rate the loopback renders at, so one input frame stands for one
// rendered frame. The frame arithmetic in the tests, such as start + frames, rests on that.
const int kRate = AudioTest::kLoopbackFrequency;
const int kBlock = 512;

// The phase comes from the frame index rather than a running sum, so no rounding error builds up
// and frame 0 is exactly zero.
double Sine(double frequency, size_t frame)
{
    return std::sin(6.283185307179586 * frequency * static_cast<double>(frame) / kRate);
}

// Describes interleaved PCM without padding: 16 bits in 2 channels give 4 bytes per frame, and a
// packet is one frame. With 0 bits both byte sizes become 0, which is how the tests below get a
// base for compressed formats before they replace the format ID.
AudioStreamBasicDescription LinearPcm(uint32_t bits, uint32_t flags, uint32_t channels = 1)
{
    AudioStreamBasicDescription format = {};
    format.mSampleRate = kRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = flags;
    format.mBitsPerChannel = bits;
    format.mChannelsPerFrame = channels;
    format.mBytesPerFrame = bits / 8 * channels;
    format.mFramesPerPacket = 1;
    format.mBytesPerPacket = format.mBytesPerFrame;
    return format;
}

const uint32_t kSigned16 = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;

// Mono 16-bit little-endian samples.
std::vector<uint8_t> Pcm16(const std::vector<double>& values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    for (size_t i = 0; i < values.size(); i++)
    {
        // Values must lie within -1 and 1, or the result does not fit 16 bits. 0.5 becomes
        // 16383.5, which lround takes away from zero to 16384. The copy keeps the byte order of
        // the host, so the bytes are little-endian on a little-endian machine.
        const int16_t sample = static_cast<int16_t>(std::lround(values[i] * 32767.0));
        std::memcpy(&bytes[i * 2], &sample, 2);
    }
    return bytes;
}

// With the usual amplitude of 0.5 the samples peak near 16384. The tests that demand a peak above
// 8000 therefore ask for about half of the input level.
std::vector<double> SineValues(double frequency, size_t frames, double amplitude)
{
    std::vector<double> values(frames);
    for (size_t i = 0; i < frames; i++)
        values[i] = amplitude * Sine(frequency, i);
    return values;
}

// A client of the queue: hands out `stream` buffer by buffer (whole frames),
// from the callback as buffers come back, until the stream ends.
class Client
{
public:
    // Keeps the creation status instead of asserting on it, since a fatal gtest assertion cannot
    // be used in a constructor. Tests check Status() before they use the queue.
    Client(const AudioStreamBasicDescription& format, std::vector<uint8_t> stream)
        : m_Stream(std::move(stream))
        , m_FrameBytes(format.mBytesPerFrame)
    {
        // The queue keeps `this` as its user data, so a Client must stay at its address for as
        // long as the queue can call back.
        m_Status = AudioQueueNewOutput(&format, &Callback, this, 0, &queue);
    }
    ~Client()
    {
        // The handle is null when creation was refused, when the callback disposed the queue, or
        // when a test disposed it and cleared the member. Skipping it then avoids disposing twice.
        if (queue != nullptr)
            AudioQueueDispose(queue, true);
    }

    OSStatus Status() const { return m_Status; }

    // Allocates `count` buffers of `bytes` and fills and enqueues each.
    void Prepare(int count, uint32_t bytes)
    {
        for (int i = 0; i < count; i++)
        {
            AudioQueueBufferRef buffer = nullptr;
            // A failure here returns from Prepare only. The calling test goes on unless it wraps
            // the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(0, AudioQueueAllocateBuffer(queue, bytes, &buffer));
            buffers.push_back(buffer);
            // If the stream has run out, the buffer is still listed in `buffers` but is not
            // enqueued.
            Fill(buffer);
        }
    }

    // Copies the next piece of the stream and advances m_Position, so successive calls join
    // without gap or overlap. Once less than a whole frame is left, nothing is enqueued: the
    // buffer drops out of circulation and the queue runs dry by itself.
    void Fill(AudioQueueBufferRef buffer)
    {
        size_t bytes = std::min<size_t>(buffer->mAudioDataBytesCapacity, m_Stream.size() - m_Position);
        // Cuts the piece down to whole frames: with 2-byte frames, 5001 remaining bytes become
        // 5000. The frame size must not be zero, so a Client made with a compressed format must
        // not be filled.
        bytes -= bytes % m_FrameBytes;
        if (bytes == 0)
            return;
        std::memcpy(buffer->mAudioData, m_Stream.data() + m_Position, bytes);
        // Has to be set before the enqueue, because the queue takes the amount of valid data from
        // this field and not from the capacity.
        buffer->mAudioDataByteSize = static_cast<uint32_t>(bytes);
        m_Position += bytes;
        EXPECT_EQ(0, AudioQueueEnqueueBuffer(queue, buffer, 0, nullptr));
    }

    bool IsRunning() const
    {
        // Starts out non-zero so that a false result can only come from a query that really wrote
        // 0.
        uint32_t running = 7;
        uint32_t size = sizeof running;
        EXPECT_EQ(0, AudioQueueGetProperty(queue, kAudioQueueProperty_IsRunning, &running, &size));
        EXPECT_EQ(sizeof running, size);
        return running != 0;
    }

    // Null means there is no queue left to dispose. Code that disposes the queue outside the
    // destructor must clear this.
    AudioQueueRef queue = nullptr;
    std::vector<AudioQueueBufferRef> buffers;
    // Gets one entry per callback, so a buffer that circulates appears repeatedly. The size counts
    // finished buffers, not distinct ones.
    std::vector<AudioQueueBufferRef> returned;
    // When false, returned buffers are only recorded and stay with the test, which may refill them
    // by hand.
    bool refill = true;
    bool disposeInCallback = false;

private:
    // Runs inside a queue call, either the pump or an immediate stop. It records the buffer first,
    // so the count includes the one during which the queue gets disposed.
    static void Callback(void* userData, AudioQueueRef queue, AudioQueueBufferRef buffer)
    {
        Client* client = static_cast<Client*>(userData);
        EXPECT_EQ(client->queue, queue);
        client->returned.push_back(buffer);
        if (client->disposeInCallback)
        {
            EXPECT_EQ(0, AudioQueueDispose(queue, true));
            // Cleared so that the destructor does not dispose the queue again. The return that
            // follows keeps Fill from enqueuing into a queue that no longer exists.
            client->queue = nullptr;
            return;
        }
        if (client->refill)
            client->Fill(buffer);
    }

    std::vector<uint8_t> m_Stream;
    size_t m_Position = 0;
    uint32_t m_FrameBytes;
    OSStatus m_Status;
};

// Logs the running state as read from inside the notification. The queue must have updated the
// property before it notifies, so a start followed by a stop reads as 1, 0.
struct ListenerLog
{
    static void Changed(void* userData, AudioQueueRef queue, AudioQueuePropertyID property)
    {
        ListenerLog* log = static_cast<ListenerLog*>(userData);
        EXPECT_EQ(kAudioQueueProperty_IsRunning, property);
        uint32_t running = 0;
        uint32_t size = sizeof running;
        EXPECT_EQ(0, AudioQueueGetProperty(queue, kAudioQueueProperty_IsRunning, &running, &size));
        log->values.push_back(running);
    }
    std::vector<uint32_t> values;
};

// Fills and enqueues three buffers of `bufferBytes`, has `log` record the
// running state and starts the queue.
void StartWatched(Client& client, uint32_t bufferBytes, ListenerLog& log)
{
    ASSERT_EQ(0, client.Status());
    client.Prepare(3, bufferBytes);
    // Registered before the start, otherwise the change to running would be missed and the log
    // would lack its leading 1. The queue keeps the address of `log`, which must stay valid while
    // the listener can be called.
    ASSERT_EQ(0,
              AudioQueueAddPropertyListener(client.queue, kAudioQueueProperty_IsRunning, &ListenerLog::Changed, &log));
    ASSERT_EQ(0, AudioQueueStart(client.queue));
}

// Brackets each test with a count of live queues, so a queue that outlives its test is reported
// there. Locals of the test body, such as a Client, are destroyed before TearDown runs and no
// longer count.
class AudioQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LiveBefore = AudioQueueCountLiveQueues();
        // Whatever an earlier test left playing has faded out.
        RenderLoopback(4096);
    }
    void TearDown() override
    {
        // Pumps once more before counting, so that work still pending in the queues gets its turn
        // first.
        AudioQueuePumpCallbacks();
        EXPECT_EQ(m_LiveBefore, AudioQueueCountLiveQueues());
    }

    // Renders `frames` in blocks, pumping the queues before each block as
    // the frame loop does; the left channel.
    std::vector<int> Play(size_t frames)
    {
        // Works in whole blocks, so the result can be longer than asked for: 1000 frames give
        // 1024. No pump follows the last block, so a buffer that finishes in it comes back at the
        // next pump, usually in the next Play.
        std::vector<int> left;
        while (left.size() < frames)
        {
            AudioQueuePumpCallbacks();
            const std::vector<int> block = Left(RenderLoopback(kBlock));
            left.insert(left.end(), block.begin(), block.end());
        }
        return left;
    }

private:
    int m_LiveBefore = 0;
};

TEST_F(AudioQueueTest, LinearPcmRendersTheSamplesWithoutGaps)
{
    // 1.5 s of a 440 Hz sine, through three buffers of 0.1 s that keep
    // coming back through the callback and being refilled.
    const size_t frames = kRate * 3 / 2;
    // 1.5 s of 440 Hz is 660 whole cycles, so the stream ends close to a zero crossing. That is
    // why the checks below stop 8 frames before its end.
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, frames, 0.5)));
    ASSERT_EQ(0, client.Status());
    // The size is in bytes: a tenth of a second of frames, at 2 bytes for a mono 16-bit frame.
    client.Prepare(3, kRate / 10 * 2);
    uint32_t prepared = 0;
    // One frame is requested, yet the reported count is expected to cover the three enqueued
    // buffers in full.
    ASSERT_EQ(0, AudioQueuePrime(client.queue, 1, &prepared));
    EXPECT_EQ(static_cast<uint32_t>(kRate / 10 * 3), prepared);

    // Enqueued but not started: silent.
    EXPECT_LE(Peak(Play(4096)), kDitherPeak);
    // Priming prepares data but must not count as a start.
    EXPECT_FALSE(client.IsRunning());

    ASSERT_EQ(0, AudioQueueStart(client.queue));
    EXPECT_TRUE(client.IsRunning());
    // The extra half second shows what happens after the stream has run out.
    const std::vector<int> left = Play(frames + kRate / 2);
    const size_t start = FirstLoud(left, 500);
    ASSERT_LT(start, static_cast<size_t>(kBlock * 2));
    EXPECT_GT(Peak(left, start, start + frames), 8000);
    // Every refill joined its predecessor: no stretch of silence until the
    // stream ends, and the sine keeps its pitch.
    EXPECT_LT(LongestQuietRun(left, 500, start, start + frames - 8), 8U);
    // For a sine peaking near 16384, 500 is about 3% of the peak, so it is under that level only
    // briefly around a zero crossing. A quiet run of 8 frames or more means a gap between buffers.
    const std::vector<int> sounding(left.begin() + start, left.begin() + start + frames - 8);
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(sounding), 3.0);
    // 1.5 s in pieces of 0.1 s takes 15 fills, and a filled buffer comes back after it has played.
    EXPECT_GE(client.returned.size(), 15U);
    // After the end: silence, though the queue still runs (nothing stopped it).
    EXPECT_LE(Peak(left, start + frames + 1024), kDitherPeak);
    EXPECT_TRUE(client.IsRunning());
}

TEST_F(AudioQueueTest, SamplesArriveUnchangedApartFromTheMixGain)
{
    // A signal without structure (not a sine a lag could hide in): the
    // rendered samples are the input times one gain, at one fixed lag.
    std::vector<double> values(kRate / 2);
    // The fixed seed makes the noise the same in every run, and the unsigned arithmetic wraps
    // around by definition.
    uint32_t seed = 12345;
    for (double& value : values)
    {
        seed = seed * 1664525U + 1013904223U;
        // The upper 24 bits divided by 2^24 lie in [0, 1). Shifting by 0.5 and scaling by 0.8
        // gives values from -0.4 to just under 0.4, well clear of clipping.
        value = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.8;
    }
    const std::vector<uint8_t> bytes = Pcm16(values);
    Client client(LinearPcm(16, kSigned16), bytes);
    ASSERT_EQ(0, client.Status());
    client.Prepare(3, 4096);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    // The extra 2048 frames keep left[bestLag + i] in range below, as the lag is at most 1023.
    const std::vector<int> left = Play(values.size() + 2048);

    // Find the lag at which the input fits best, then its residual.
    size_t bestLag = 0;
    double bestGain = 0.0;
    double bestError = 1e300;
    // Tries lags of up to two blocks. For each lag the gain d / n is the least-squares fit of
    // output to input, and the lag with the smallest squared error wins. The first 64 frames take
    // no part in the fit or in the final check, so a deviation right at the start does not count.
    for (size_t candidate = 0; candidate < static_cast<size_t>(kBlock * 2); candidate++)
    {
        double d = 0.0;
        double n = 0.0;
        for (size_t i = 64; i < 4096; i++)
        {
            const double input = values[i] * 32767.0;
            d += left[candidate + i] * input;
            n += input * input;
        }
        const double gain = d / n;
        double error = 0.0;
        for (size_t i = 64; i < 4096; i++)
        {
            const double diff = left[candidate + i] - gain * values[i] * 32767.0;
            error += diff * diff;
        }
        if (error < bestError)
        {
            bestError = error;
            bestGain = gain;
            bestLag = candidate;
        }
    }
    // The gain is fitted, so silent output would match with a gain near 0 and leave almost no
    // residual. This lower bound rules that out.
    ASSERT_GT(bestGain, 0.5);
    // The fit used only the first 4096 frames, two buffers' worth. Applying the same lag and gain
    // to the rest means that a frame dropped or repeated at a later join shifts the signal and
    // shows up as a large error.
    int worst = 0;
    for (size_t i = 64; i < values.size(); i++)
        worst = std::max(worst,
                         static_cast<int>(std::lround(std::fabs(left[bestLag + i] - bestGain * values[i] * 32767.0))));
    // In units of 16-bit output samples, which leaves a little room for rounding and dither.
    EXPECT_LE(worst, 3) << "lag " << bestLag << " gain " << bestGain;
}

// One row drives both sides of the test: bits and flags choose how the samples are encoded and
// also what the format tells the queue.
struct PcmLayoutCase
{
    const char* name;
    uint32_t bits;
    uint32_t flags;
};

// The same sine in every linear PCM layout played here, against the 16-bit
// signed little-endian rendering.
TEST_F(AudioQueueTest, EveryPcmLayoutRendersTheSameSine)
{
    const size_t frames = kRate / 4;
    const std::vector<double> values = SineValues(440.0, frames, 0.5);
    // The first row must remain the 16-bit signed one, as its peak becomes the reference for the
    // others.
    const PcmLayoutCase cases[] = {
        {"16-bit signed little-endian", 16, kSigned16},
        {"8-bit unsigned", 8, kAudioFormatFlagIsPacked},
        {"8-bit signed", 8, kAudioFormatFlagIsSignedInteger},
        {"16-bit signed big-endian", 16, kSigned16 | kAudioFormatFlagIsBigEndian},
        {"16-bit unsigned", 16, kAudioFormatFlagIsPacked},
        {"32-bit float", 32, kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked},
        {"32-bit signed", 32, kSigned16},
    };
    int reference = 0;
    for (const PcmLayoutCase& layout : cases)
    {
        SCOPED_TRACE(layout.name);
        const uint32_t bytesPerSample = layout.bits / 8;
        std::vector<uint8_t> bytes(frames * bytesPerSample);
        for (size_t i = 0; i < frames; i++)
        {
            uint8_t* p = &bytes[i * bytesPerSample];
            const double v = values[i];
            // Signed integers add a full range, 256 or 65536, so that a negative value turns into
            // its two's complement once masked. Unsigned ones add half the range, 128 or 32768,
            // which puts silence in the middle. In 8 bits, -0.5 rounds to -64 and is stored as
            // 0xC0 signed or 0x40 unsigned.
            const bool isSigned = (layout.flags & kAudioFormatFlagIsSignedInteger) != 0;
            if ((layout.flags & kAudioFormatFlagIsFloat) != 0)
            {
                // Float samples go in unscaled, with full scale at 1.0.
                const float f = static_cast<float>(v);
                std::memcpy(p, &f, 4);
            }
            else if (layout.bits == 8)
                p[0] = static_cast<uint8_t>(std::lround(v * 127.0) + (isSigned ? 256 : 128)) & 0xFF;
            else if (layout.bits == 16)
            {
                // -0.5 gives -16384. Signed, that is 49152 or 0xC000, stored as C0 00 in
                // big-endian order and 00 C0 otherwise; unsigned, it is 16384 or 0x4000.
                const long s = std::lround(v * 32767.0) + (isSigned ? 65536 : 32768);
                const unsigned word = static_cast<unsigned>(s) & 0xFFFFU;
                const bool big = (layout.flags & kAudioFormatFlagIsBigEndian) != 0;
                p[big ? 0 : 1] = static_cast<uint8_t>(word >> 8);
                p[big ? 1 : 0] = static_cast<uint8_t>(word & 0xFF);
            }
            else
            {
                // A double holds 2147483647 exactly, so even a value of 1.0 would stay within 32
                // bits.
                const int32_t s = static_cast<int32_t>(std::lround(v * 2147483647.0));
                std::memcpy(p, &s, 4);
            }
        }
        Client client(LinearPcm(layout.bits, layout.flags), bytes);
        ASSERT_EQ(0, client.Status());
        // The same 8192 bytes hold 8192, 4096 or 2048 frames at 8, 16 or 32 bits, so the layouts
        // also differ in how often buffers are refilled.
        client.Prepare(3, 8192);
        ASSERT_EQ(0, AudioQueueStart(client.queue));
        const std::vector<int> left = Play(frames);
        const size_t start = FirstLoud(left, 500);
        // Ensures that the slice taken next lies inside the rendered samples.
        ASSERT_LT(start + frames / 2, left.size());
        const std::vector<int> middle(left.begin() + start + 1024, left.begin() + start + frames / 2);
        EXPECT_NEAR(440.0, ZeroCrossingFrequency(middle), 8.0);
        const int peak = Peak(middle);
        // Zero marks that no layout has been measured yet.
        if (reference == 0)
            reference = peak;
        // In 8 bits this sine peaks at 64, so one step is about 1.6% of the peak. The 2% tolerance
        // allows for such coarse rounding but not for a wrong scale.
        EXPECT_NEAR(1.0, static_cast<double>(peak) / reference, 0.02);
        AudioQueueStop(client.queue, true);
        // Renders the fade-out of this layout away, so that FirstLoud in the next pass does not
        // find the tail of the old sound.
        Play(2048);
    }
}

// The format is handed to AudioQueueNewOutput as it stands, and the name identifies the row when
// an expectation fails.
struct RefusedFormatCase
{
    const char* name;
    AudioStreamBasicDescription format;
    OSStatus status;
};

TEST_F(AudioQueueTest, FormatsNotPlayedHereAreRefused)
{
    // Zero bits leave the bytes per frame and per packet at 0, as is usual for compressed formats.
    AudioStreamBasicDescription aac = LinearPcm(0, 0);
    aac.mFormatID = AudioFourCharCode("aac ");
    aac.mFramesPerPacket = 1024;
    AudioStreamBasicDescription noRate = LinearPcm(16, kSigned16);
    noRate.mSampleRate = 0.0;
    AudioStreamBasicDescription nanRate = LinearPcm(16, kSigned16);
    nanRate.mSampleRate = std::nan("");
    AudioStreamBasicDescription padded = LinearPcm(16, kSigned16);
    // One 16-bit channel fills 2 bytes, so a frame of 4 contradicts the other fields.
    padded.mBytesPerFrame = 4;
    AudioStreamBasicDescription mp3NoChannels = LinearPcm(0, 0, 0);
    mp3NoChannels.mFormatID = kAudioFormatMPEGLayer3;
    AudioStreamBasicDescription mp3OddRate = LinearPcm(0, 0, 2);
    mp3OddRate.mFormatID = kAudioFormatMPEGLayer3;
    mp3OddRate.mSampleRate = 12345.0;
    const RefusedFormatCase cases[] = {
        {"another format ID", aac, kAudioQueueErr_UnsupportedFormat},
        {"24-bit PCM", LinearPcm(24, kSigned16), kAudioQueueErr_UnsupportedFormat},
        {"64-bit float", LinearPcm(64, kAudioFormatFlagIsFloat), kAudioQueueErr_UnsupportedFormat},
        {"non-interleaved stereo", LinearPcm(16, kSigned16 | kAudioFormatFlagIsNonInterleaved, 2),
         kAudioQueueErr_UnsupportedFormat},
        {"three channels", LinearPcm(16, kSigned16, 3), kAudioQueueErr_UnsupportedFormat},
        {"no channels", LinearPcm(16, kSigned16, 0), kAudioQueueErr_UnsupportedFormat},
        {"zero sample rate", noRate, kAudioQueueErr_UnsupportedFormat},
        {"NaN sample rate", nanRate, kAudioQueueErr_UnsupportedFormat},
        {"frames padded", padded, kAudioQueueErr_UnsupportedFormat},
        {"MP3 without channels", mp3NoChannels, kAudioQueueErr_UnsupportedFormat},
        {"MP3 at a rate MP3 lacks", mp3OddRate, kAudioQueueErr_UnsupportedFormat},
    };
    for (const RefusedFormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only creation is tested, so the stream is empty. With the handle still null, the
        // destructor has nothing to dispose.
        Client client(c.format, {});
        EXPECT_EQ(c.status, client.Status());
        EXPECT_EQ(nullptr, client.queue);
    }

    // A made-up non-null handle that is not used as a queue. It shows that a refused creation
    // overwrites the output with null instead of leaving it alone.
    AudioQueueRef queue = reinterpret_cast<AudioQueueRef>(1);
    const AudioStreamBasicDescription pcm = LinearPcm(16, kSigned16);
    EXPECT_EQ(kAudioQueueErr_InvalidParameter, AudioQueueNewOutput(&pcm, nullptr, nullptr, 0, &queue));
    EXPECT_EQ(nullptr, queue);
    EXPECT_EQ(kAudioQueueErr_InvalidParameter, AudioQueueNewOutput(nullptr, nullptr, nullptr, 0, &queue));
    EXPECT_EQ(kAudioQueueErr_InvalidParameter, AudioQueueNewOutput(&pcm, nullptr, nullptr, 0, nullptr));
}

TEST_F(AudioQueueTest, PauseHoldsThePlaceAndStartResumes)
{
    const size_t frames = kRate * 2;
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, frames, 0.5)));
    ListenerLog log;
    ASSERT_NO_FATAL_FAILURE(StartWatched(client, 8192, log));
    EXPECT_GT(Peak(Play(8192)), 8000);
    EXPECT_EQ(std::vector<uint32_t>{1}, log.values);

    ASSERT_EQ(0, AudioQueuePause(client.queue));
    // A buffer that finished just before the pause still comes back.
    Play(1024); // fade-out
    // Counted only after the fade-out has been pumped, because a buffer that ended just before the
    // pause is reported late. From here on the count must stand still until the queue resumes.
    const size_t returnedAtPause = client.returned.size();
    EXPECT_LE(Peak(Play(kRate)), kDitherPeak);
    // Paused, not stopped: still running, nothing came back, no notification.
    EXPECT_TRUE(client.IsRunning());
    EXPECT_EQ(returnedAtPause, client.returned.size());
    EXPECT_EQ(std::vector<uint32_t>{1}, log.values);

    ASSERT_EQ(0, AudioQueueStart(client.queue));
    const std::vector<int> resumed = Play(kRate / 2);
    EXPECT_GT(Peak(resumed), 8000);
    // Measured from the first loud sample on, so the lag before the sound returns is not taken for
    // a gap.
    EXPECT_LT(LongestQuietRun(resumed, 500, FirstLoud(resumed, 500)), 8U);
    EXPECT_GT(client.returned.size(), returnedAtPause);
    // The queue is still running, and `log` is destroyed before `client`. Removing the listener
    // first means that disposing the queue cannot reach a dead log.
    EXPECT_EQ(
        0, AudioQueueRemovePropertyListener(client.queue, kAudioQueueProperty_IsRunning, &ListenerLog::Changed, &log));
}

TEST_F(AudioQueueTest, ImmediateStopSilencesAndHandsEveryBufferBack)
{
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate * 2, 0.5)));
    ListenerLog log;
    ASSERT_NO_FATAL_FAILURE(StartWatched(client, 8192, log));
    EXPECT_GT(Peak(Play(4096)), 8000);

    // Inside the stop, every queued buffer comes back (refilling is off, as
    // a client does while it stops).
    client.refill = false;
    // Drops the buffers returned during normal playback, so the count below covers the stop alone.
    client.returned.clear();
    ASSERT_EQ(0, AudioQueueStop(client.queue, true));
    EXPECT_EQ(3U, client.returned.size());
    std::vector<AudioQueueBufferRef> sorted = client.returned;
    // The order of return does not matter here. Equal sorted lists show that the three buffers
    // came back once each, with none missing or doubled.
    std::sort(sorted.begin(), sorted.end());
    std::vector<AudioQueueBufferRef> all = client.buffers;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, sorted);
    // Read without a pump in between, so the immediate stop must have taken effect by the time it
    // returned.
    EXPECT_FALSE(client.IsRunning());

    const std::vector<int> after = Play(8192);
    // The first 1024 frames may still hold the fade-out.
    EXPECT_LE(Peak(after, 1024), kDitherPeak);
    EXPECT_EQ(3U, client.returned.size());
    EXPECT_EQ((std::vector<uint32_t>{1, 0}), log.values);

    // Stopped, the queue takes buffers again and plays them from a start.
    client.refill = true;
    // After the stop no callback is left to refill anything, so the buffers are filled by hand.
    // The stream goes on from where the last fill ended.
    for (AudioQueueBufferRef buffer : client.buffers)
        client.Fill(buffer);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    EXPECT_GT(Peak(Play(4096)), 8000);
}

TEST_F(AudioQueueTest, StopWithoutImmediatePlaysOutWhatIsQueued)
{
    // Three buffers of 4096 frames; the stream is longer, so only a stop
    // ends it.
    const uint32_t bufferFrames = 4096;
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate * 2, 0.5)));
    ListenerLog log;
    ASSERT_NO_FATAL_FAILURE(StartWatched(client, bufferFrames * 2, log));
    // A single block of 512 frames is far less than a buffer of 4096, so the stop below finds the
    // whole set still queued.
    std::vector<int> left = Play(kBlock);
    const size_t start = FirstLoud(left, 500);
    ASSERT_LT(start, left.size());

    // Nothing played out yet: all three buffers are still queued.
    ASSERT_TRUE(client.returned.empty());
    ASSERT_EQ(0, AudioQueueStop(client.queue, false));
    EXPECT_TRUE(client.IsRunning());
    // buffers[0] is itself still queued, so this also fixes which error wins: the pending stop is
    // reported before the double enqueue.
    EXPECT_EQ(kAudioQueueErr_Stopping, AudioQueueEnqueueBuffer(client.queue, client.buffers[0], 0, nullptr));

    // Four buffers' worth of frames outlasts the three queued ones and the output lag.
    const std::vector<int> rest = Play(bufferFrames * 4);
    left.insert(left.end(), rest.begin(), rest.end());
    // The queued audio played to its end, then silence.
    const size_t end = start + bufferFrames * 3;
    // 3 x 4096 = 12288 frames have to sound without a break. The last 8 are left out because the
    // sine may be cut off near a zero crossing.
    EXPECT_LT(LongestQuietRun(left, 500, start, end - 8), 8U);
    EXPECT_LE(Peak(left, end + 64), kDitherPeak);
    // Played-out buffers went idle without a callback; the stop was reported.
    EXPECT_TRUE(client.returned.empty());
    EXPECT_FALSE(client.IsRunning());
    EXPECT_EQ((std::vector<uint32_t>{1, 0}), log.values);

    // Stopped for good: the idle buffers can be enqueued again.
    EXPECT_EQ(0, AudioQueueEnqueueBuffer(client.queue, client.buffers[0], 0, nullptr));
}

TEST_F(AudioQueueTest, StartBeforeThePlayOutEndsCancelsTheStop)
{
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate, 0.5)));
    ASSERT_EQ(0, client.Status());
    client.Prepare(3, 8192);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    Play(kBlock);
    ASSERT_EQ(0, AudioQueueStop(client.queue, false));
    // Nothing is pumped or rendered between the stop and this start, so the stop is certain to be
    // still pending.
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    const std::vector<int> left = Play(kRate);
    // Buffers came back and were refilled: the whole second plays.
    EXPECT_LT(LongestQuietRun(left, 500, 0, kRate - 8192), 8U);
    EXPECT_FALSE(client.returned.empty());
}

TEST_F(AudioQueueTest, AQueueThatRanDryPlaysOnlyWhatComesNext)
{
    // One buffer of 440 Hz plays out; the queue keeps running in silence.
    // A later buffer of 880 Hz must play alone: the played one must not
    // come round again when the source restarts.
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, 8192, 0.5)));
    ASSERT_EQ(0, client.Status());
    client.refill = false;
    // One buffer of 8192 two-byte frames takes the whole stream.
    client.Prepare(1, 8192 * 2);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    const std::vector<int> first = Play(8192 + 4096);
    // Of the 12288 frames rendered, only the last 2048 are checked, well after the 8192 of the
    // buffer have ended.
    EXPECT_LE(Peak(first, first.size() - 2048), kDitherPeak);
    EXPECT_EQ(1U, client.returned.size());
    EXPECT_TRUE(client.IsRunning());

    AudioQueueBufferRef buffer = client.buffers[0];
    const std::vector<uint8_t> high = Pcm16(SineValues(880.0, 8192, 0.5));
    // The buffer has come back and is not enqueued, so the test may overwrite it. The new tone has
    // the same 16384 bytes as the capacity.
    std::memcpy(buffer->mAudioData, high.data(), high.size());
    buffer->mAudioDataByteSize = static_cast<uint32_t>(high.size());
    ASSERT_EQ(0, AudioQueueEnqueueBuffer(client.queue, buffer, 0, nullptr));
    const std::vector<int> second = Play(8192 * 3);
    const size_t start = FirstLoud(second, 500);
    ASSERT_LT(start + 8192, second.size());
    // Stays clear of both edges of the 8192-frame buffer, so only steady tone is measured. The old
    // 440 Hz data would miss the expected pitch by far.
    const std::vector<int> tone(second.begin() + start + 256, second.begin() + start + 8000);
    EXPECT_NEAR(880.0, ZeroCrossingFrequency(tone), 12.0);
    EXPECT_LE(Peak(second, start + 8192 + 64), kDitherPeak);
    EXPECT_EQ(2U, client.returned.size());
}

// The frames of an MPEG-1 Layer III file, as packet descriptions.
std::vector<AudioStreamPacketDescription> Mp3Packets(const std::vector<uint8_t>& file)
{
    // Indexed by the header's four bitrate bits and two rate bits. The zero entries stand for
    // values without a usable frame size, and they end the scan below.
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<AudioStreamPacketDescription> packets;
    size_t offset = 0;
    while (offset + 4 <= file.size())
    {
        const uint8_t* h = &file[offset];
        // Accepts the sync bits of MPEG-1 Layer III and ignores the lowest bit, which only tells
        // whether a checksum follows. Anything else ends the scan, so a file that begins with a
        // tag yields no packets.
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA)
            break;
        const int kbps = kKbps[h[2] >> 4];
        const int rate = kRates[(h[2] >> 2) & 3];
        if (kbps == 0 || rate == 0)
            break;
        // 1152 samples per frame, over 8 bits per byte and times 1000 for kilobits, make the
        // factor 144000. At 128 kbit/s and 44100 Hz that is 417 bytes after truncation, or 418
        // when the padding bit is set.
        const size_t size = static_cast<size_t>(144000 * kbps / rate + ((h[2] >> 1) & 1));
        // A frame cut off by the end of the file is left out.
        if (offset + size > file.size())
            break;
        // Offsets count from the start of the file. The middle field stays 0 because the number of
        // frames per packet is constant.
        packets.push_back({static_cast<int64_t>(offset), 0, static_cast<uint32_t>(size)});
        offset += size;
    }
    return packets;
}

// Stream buffer iterators read raw bytes without skipping whitespace. A file that cannot be opened
// gives an empty vector, which the tests notice by its packet count.
std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

AudioStreamBasicDescription Mp3Format()
{
    // Bytes per packet and per frame remain 0, since MP3 packets vary in size. The fixed 1152
    // frames per packet are what relate packets to time.
    AudioStreamBasicDescription format = {};
    format.mSampleRate = 44100.0;
    format.mFormatID = kAudioFormatMPEGLayer3;
    format.mFramesPerPacket = 1152;
    format.mChannelsPerFrame = 1;
    return format;
}

// Only records returned buffers. Here the user data is the vector itself, not an object with a
// queue, so nothing is refilled.
struct Mp3Client
{
    static void Callback(void* userData, AudioQueueRef, AudioQueueBufferRef buffer)
    {
        static_cast<std::vector<AudioQueueBufferRef>*>(userData)->push_back(buffer);
    }
};

TEST_F(AudioQueueTest, Mp3PacketsDecodeToTheirTone)
{
    const std::vector<uint8_t> file = ReadFile(TORVU_TONE440_MP3);
    const std::vector<AudioStreamPacketDescription> packets = Mp3Packets(file);
    ASSERT_EQ(21U, packets.size());
    // The largest packet sets the buffer capacity, so that any 12 packets fit.
    uint32_t maxPacket = 0;
    for (const AudioStreamPacketDescription& packet : packets)
        maxPacket = std::max(maxPacket, packet.mDataByteSize);

    std::vector<AudioQueueBufferRef> returned;
    const AudioStreamBasicDescription format = Mp3Format();
    AudioQueueRef queue = nullptr;
    ASSERT_EQ(0, AudioQueueNewOutput(&format, &Mp3Client::Callback, &returned, 0, &queue));
    // Two buffers of up to 12 packets each, with packet offsets relative to
    // their buffer, the way the music track fills them.
    uint32_t prepared = 0;
    // 21 packets split into 12 and 9, which makes two buffers.
    for (size_t first = 0; first < packets.size(); first += 12)
    {
        const size_t count = std::min<size_t>(12, packets.size() - first);
        AudioQueueBufferRef buffer = nullptr;
        ASSERT_EQ(0, AudioQueueAllocateBuffer(queue, maxPacket * 12, &buffer));
        // Descriptions must count from the start of the buffer. Subtracting the offset of the
        // first packet makes the second buffer begin at 0 again.
        const int64_t base = packets[first].mStartOffset;
        std::vector<AudioStreamPacketDescription> relative(packets.begin() + first, packets.begin() + first + count);
        for (AudioStreamPacketDescription& packet : relative)
            packet.mStartOffset -= base;
        // The packets adjoin in the file, so the end of the last one is the size of the whole
        // group.
        const uint32_t bytes = static_cast<uint32_t>(relative.back().mStartOffset + relative.back().mDataByteSize);
        std::memcpy(buffer->mAudioData, &file[base], bytes);
        buffer->mAudioDataByteSize = bytes;
        ASSERT_EQ(0, AudioQueueEnqueueBuffer(queue, buffer, static_cast<uint32_t>(count), relative.data()));
    }
    ASSERT_EQ(0, AudioQueuePrime(queue, 1, &prepared));
    // 1152 frames per packet; the decoder may hold back no more than one.
    EXPECT_GE(prepared, 20U * 1152U);
    EXPECT_LE(prepared, 21U * 1152U);

    ASSERT_EQ(0, AudioQueueStart(queue));
    const std::vector<int> left = Play(kRate);
    const size_t start = FirstLoud(left, 2000);
    ASSERT_LT(start + kRate / 3, left.size());
    // Skips the first 1024 frames after the onset and ends before the tone does, so the pitch is
    // taken from steady sound.
    const std::vector<int> tone(left.begin() + start + 1024, left.begin() + start + kRate / 3);
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(tone), 5.0);
    EXPECT_GT(Peak(tone), 8000);
    EXPECT_LT(LongestQuietRun(tone, 500), 8U);
    // Both buffers played and came back.
    EXPECT_EQ(2U, returned.size());
    // Then silence.
    EXPECT_LE(Peak(left, start + 21 * 1152 + 64), kDitherPeak);
    EXPECT_EQ(0, AudioQueueDispose(queue, true));
}

TEST_F(AudioQueueTest, Mp3GarbageIsSurvivedAndTheStreamGoesOn)
{
    // A buffer of noise between two halves of the tone: the decoder drops
    // or refuses it, and what follows still decodes.
    const std::vector<uint8_t> file = ReadFile(TORVU_TONE440_MP3);
    const std::vector<AudioStreamPacketDescription> packets = Mp3Packets(file);
    ASSERT_EQ(21U, packets.size());
    std::vector<AudioQueueBufferRef> returned;
    const AudioStreamBasicDescription format = Mp3Format();
    AudioQueueRef queue = nullptr;
    ASSERT_EQ(0, AudioQueueNewOutput(&format, &Mp3Client::Callback, &returned, 0, &queue));
    AudioQueueBufferRef buffer = nullptr;
    ASSERT_EQ(0, AudioQueueAllocateBuffer(queue, 4096, &buffer));
    uint32_t seed = 99;
    for (uint32_t i = 0; i < 4096; i++)
    {
        // The same generator as in the PCM noise test, with a fixed seed so that the decoder meets
        // identical bytes in every run. The top byte of each state is used.
        seed = seed * 1664525U + 1013904223U;
        static_cast<uint8_t*>(buffer->mAudioData)[i] = static_cast<uint8_t>(seed >> 24);
    }
    buffer->mAudioDataByteSize = 4096;
    // No packet descriptions are given, so the queue gets the whole buffer as one run of bytes.
    const OSStatus garbage = AudioQueueEnqueueBuffer(queue, buffer, 0, nullptr);
    // Both results are allowed, as a decoder may skip the noise or reject it. What counts is that
    // the queue stays usable.
    EXPECT_TRUE(garbage == 0 || garbage == kAudioQueueErr_DecodeFailed) << garbage;

    AudioQueueBufferRef tone = nullptr;
    ASSERT_EQ(0, AudioQueueAllocateBuffer(queue, static_cast<uint32_t>(file.size()), &tone));
    std::memcpy(tone->mAudioData, file.data(), file.size());
    tone->mAudioDataByteSize = static_cast<uint32_t>(file.size());
    // Placed between the noise and the tone, so that decoder state left by the noise does not
    // carry over into the good packets.
    ASSERT_EQ(0, AudioQueueFlush(queue));
    // The buffer holds the complete file, so the file offsets in the descriptions fit as they are.
    ASSERT_EQ(0, AudioQueueEnqueueBuffer(queue, tone, static_cast<uint32_t>(packets.size()), packets.data()));
    ASSERT_EQ(0, AudioQueueStart(queue));
    const std::vector<int> left = Play(kRate / 2);
    const size_t start = FirstLoud(left, 2000);
    ASSERT_LT(start + kRate / 4, left.size());
    const std::vector<int> sounding(left.begin() + start + 1024, left.begin() + start + kRate / 4);
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(sounding), 5.0);
    EXPECT_EQ(0, AudioQueueDispose(queue, true));
}

// byteSize goes into the buffer's data size before the enqueue, so a row can spoil that size as
// well as the packet. The packet lists start offset, variable frame count and byte size.
struct BadPacketCase
{
    const char* name;
    uint32_t byteSize;
    AudioStreamPacketDescription packet;
    OSStatus status;
};

TEST_F(AudioQueueTest, PacketsOutsideTheBufferAreRefused)
{
    Client client(LinearPcm(16, kSigned16), {});
    ASSERT_EQ(0, client.Status());
    AudioQueueBufferRef buffer = nullptr;
    ASSERT_EQ(0, AudioQueueAllocateBuffer(client.queue, 1024, &buffer));
    std::memset(buffer->mAudioData, 0, 1024);
    // The buffer holds 1024 bytes and a frame takes 2. 500 + 16 = 516 passes the end at 512; 8 +
    // 0xFFFFFFF8 is 2^32, which wraps to 0 in 32 bits and would look valid; INT64_MAX + 2 does not
    // fit a signed 64-bit sum. 3 bytes are one and a half frames.
    const BadPacketCase cases[] = {
        {"negative offset", 512, {-2, 0, 4}, kAudioQueueErr_InvalidPacketDescription},
        {"offset past the data", 512, {514, 0, 0}, kAudioQueueErr_InvalidPacketDescription},
        {"end past the data", 512, {500, 0, 16}, kAudioQueueErr_InvalidPacketDescription},
        {"size wrapping around", 512, {8, 0, 0xFFFFFFF8U}, kAudioQueueErr_InvalidPacketDescription},
        {"huge offset", 512, {INT64_MAX, 0, 2}, kAudioQueueErr_InvalidPacketDescription},
        {"data over capacity", 1026, {0, 0, 2}, kAudioQueueErr_InvalidPacketDescription},
        {"half a frame", 512, {0, 0, 3}, kAudioQueueErr_InvalidPacketDescription},
    };
    for (const BadPacketCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        buffer->mAudioDataByteSize = c.byteSize;
        EXPECT_EQ(c.status, AudioQueueEnqueueBuffer(client.queue, buffer, 1, &c.packet));
    }
    // A valid size again, so the next two errors can only come from the null pointers.
    buffer->mAudioDataByteSize = 512;
    EXPECT_EQ(kAudioQueueErr_InvalidParameter, AudioQueueEnqueueBuffer(client.queue, buffer, 1, nullptr));
    EXPECT_EQ(kAudioQueueErr_InvalidBuffer, AudioQueueEnqueueBuffer(client.queue, nullptr, 0, nullptr));
    // Refused buffers were never taken: the buffer is free to go in once.
    const AudioStreamPacketDescription fine = {0, 0, 512};
    EXPECT_EQ(0, AudioQueueEnqueueBuffer(client.queue, buffer, 1, &fine));
    EXPECT_EQ(kAudioQueueErr_BufferEnqueuedTwice, AudioQueueEnqueueBuffer(client.queue, buffer, 1, &fine));
    // A buffer that is still queued cannot be freed either, and this is reported with the same
    // code as enqueuing it twice.
    EXPECT_EQ(kAudioQueueErr_BufferEnqueuedTwice, AudioQueueFreeBuffer(client.queue, buffer));

    // Another queue's buffer.
    Client other(LinearPcm(16, kSigned16), {});
    AudioQueueBufferRef foreign = nullptr;
    ASSERT_EQ(0, AudioQueueAllocateBuffer(other.queue, 64, &foreign));
    // The buffer is valid in itself but belongs to the other queue, so ownership is what gets
    // checked.
    EXPECT_EQ(kAudioQueueErr_InvalidBuffer, AudioQueueEnqueueBuffer(client.queue, foreign, 0, nullptr));
}

TEST_F(AudioQueueTest, PropertiesAndVolume)
{
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate, 0.5)));
    ASSERT_EQ(0, client.Status());
    const uint8_t cookie[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(0, AudioQueueSetProperty(client.queue, kAudioQueueProperty_MagicCookie, cookie, sizeof cookie));
    uint32_t size = 0;
    // A null destination asks for the size alone.
    ASSERT_EQ(0, AudioQueueGetProperty(client.queue, kAudioQueueProperty_MagicCookie, nullptr, &size));
    EXPECT_EQ(5U, size);
    uint8_t back[5] = {};
    // One byte less than the 5 stored ones must be an error, not a shortened copy.
    size = 4;
    EXPECT_EQ(kAudioQueueErr_InvalidPropertySize,
              AudioQueueGetProperty(client.queue, kAudioQueueProperty_MagicCookie, back, &size));
    size = sizeof back;
    ASSERT_EQ(0, AudioQueueGetProperty(client.queue, kAudioQueueProperty_MagicCookie, back, &size));
    EXPECT_EQ(0, std::memcmp(cookie, back, sizeof back));
    EXPECT_EQ(0, AudioQueueSetProperty(client.queue, kAudioQueueProperty_ChannelLayout, cookie, 3));
    const uint32_t one = 1;
    // The running state can be read but not set.
    EXPECT_EQ(kAudioQueueErr_InvalidProperty,
              AudioQueueSetProperty(client.queue, kAudioQueueProperty_IsRunning, &one, sizeof one));
    EXPECT_EQ(
        kAudioQueueErr_InvalidProperty,
        AudioQueueAddPropertyListener(client.queue, kAudioQueueProperty_MagicCookie, &ListenerLog::Changed, nullptr));

    // The volume scales what is rendered and is kept between 0 and 1.
    client.Prepare(3, 16384);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    // Lets the sound get going before the full-volume peak is measured, as any ramp at the start
    // would lower the reference.
    Play(1024);
    const int full = Peak(Play(4096));
    ASSERT_EQ(0, AudioQueueSetParameter(client.queue, kAudioQueueParam_Volume, 0.25F));
    // Gives the new volume time to settle, so the next peak holds no samples from the louder part.
    Play(1024);
    EXPECT_NEAR(0.25, static_cast<double>(Peak(Play(4096))) / full, 0.03);
    float volume = 0.0F;
    // Too large a value is accepted and clamped to 1, not refused.
    EXPECT_EQ(0, AudioQueueSetParameter(client.queue, kAudioQueueParam_Volume, 3.0F));
    EXPECT_EQ(0, AudioQueueGetParameter(client.queue, kAudioQueueParam_Volume, &volume));
    EXPECT_EQ(1.0F, volume);
    // NaN compares false with both limits, so it is refused rather than clamped.
    EXPECT_EQ(kAudioQueueErr_InvalidParameter,
              AudioQueueSetParameter(client.queue, kAudioQueueParam_Volume, std::nanf("")));
    EXPECT_EQ(kAudioQueueErr_InvalidParameter, AudioQueueSetParameter(client.queue, 2, 0.5F));
}

TEST_F(AudioQueueTest, DisposingFromItsOwnCallbackIsSafe)
{
    const int live = AudioQueueCountLiveQueues();
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate, 0.5)));
    ASSERT_EQ(0, client.Status());
    EXPECT_EQ(live + 1, AudioQueueCountLiveQueues());
    client.Prepare(3, 4096);
    client.disposeInCallback = true;
    // A copy of the handle for the start call, since the callback clears the member during
    // playback.
    AudioQueueRef queue = client.queue;
    ASSERT_EQ(0, AudioQueueStart(queue));
    // A buffer holds 2048 frames, so 8192 are enough for the first one to finish and trigger the
    // disposal.
    Play(8192);
    // The first returned buffer disposed the queue; nothing came after.
    EXPECT_EQ(1U, client.returned.size());
    EXPECT_EQ(nullptr, client.queue);
    EXPECT_EQ(live, AudioQueueCountLiveQueues());
    EXPECT_LE(Peak(Play(4096), 1024), kDitherPeak);
}

TEST_F(AudioQueueTest, DisposeWithoutImmediatePlaysOutFirst)
{
    Client client(LinearPcm(16, kSigned16), Pcm16(SineValues(440.0, kRate, 0.5)));
    ASSERT_EQ(0, client.Status());
    client.Prepare(3, 8192);
    ASSERT_EQ(0, AudioQueueStart(client.queue));
    std::vector<int> left = Play(kBlock);
    const size_t start = FirstLoud(left, 500);
    ASSERT_EQ(0, AudioQueueDispose(client.queue, false));
    // Keeps the old handle value to show that it is refused at once, though the audio is still
    // playing out. The member is cleared so that the destructor does not dispose it a second time.
    const AudioQueueRef gone = client.queue;
    client.queue = nullptr;
    EXPECT_EQ(kAudioQueueErr_InvalidQueue, AudioQueueStart(gone));
    const std::vector<int> rest = Play(4096 * 4);
    left.insert(left.end(), rest.begin(), rest.end());
    // The three buffers hold 4096 frames each, so the sound must last 12288 frames from its onset
    // although the handle is already gone.
    EXPECT_LT(LongestQuietRun(left, 500, start, start + 4096 * 3 - 8), 8U);
    EXPECT_LE(Peak(left, start + 4096 * 3 + 64), kDitherPeak);
    // Playing out after a dispose makes no callbacks, so the client gets no buffer back from a
    // queue it has given up.
    EXPECT_TRUE(client.returned.empty());
}
} // namespace
