#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tests/Audio/AudioTestEnvironment.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/SampleAnalysis.h"

using AudioTest::kDitherPeak;
using AudioTest::Left;
using AudioTest::LongestQuietRun;
using AudioTest::ObjectScope;
using AudioTest::Peak;
using AudioTest::RenderLoopback;
using AudioTest::ZeroCrossingFrequency;

namespace
{
const int kRate = AudioTest::kLoopbackFrequency;

ALint SourceState(unsigned name)
{
    ALint state = 0;
    GetOpenAL().alGetSourcei(name, AL_SOURCE_STATE, &state);
    return state;
}

// Real mixing through OpenAL Soft's loopback device: what the sources render.
class AudioLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayingSource::SetPauseStreaming(true);
        GetAudioManager().SetVolume(1.0F);
        // Whatever an earlier test left playing has faded out.
        RenderLoopback(4096);
    }
    void TearDown() override { PlayingSource::SetPauseStreaming(true); }

    AudioSource& MakeSource(AudioClip* clip)
    {
        Torvu::GameObject& go = objects.Make("source", {});
        AudioSource* source = static_cast<AudioSource*>(Object::Produce(ClassID(AudioSource)));
        source->Reset();
        source->SetPlayOnAwake(false);
        source->SetVelocityUpdateMode(2);
        source->SetAudioClip(clip);
        go.AddComponent(source);
        return *source;
    }

    ObjectScope objects;
};

TEST_F(AudioLoopbackTest, SineClipRendersAtItsFrequency)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, kRate, AudioTest::SineMono16(440.0F, kRate, kRate));
    AudioSource& source = MakeSource(clip);
    source.Play();
    ASSERT_TRUE(source.IsPlaying());

    RenderLoopback(1024);
    const std::vector<int> left = Left(RenderLoopback(8820));
    EXPECT_GT(Peak(left), 4000);
    EXPECT_NEAR(440.0, ZeroCrossingFrequency(left), 6.0);

    // Twice the pitch, twice the frequency.
    source.SetPitch(2.0F);
    RenderLoopback(1024);
    EXPECT_NEAR(880.0, ZeroCrossingFrequency(Left(RenderLoopback(8820))), 12.0);
    source.Stop();
}

TEST_F(AudioLoopbackTest, VolumeScalesWhatIsRendered)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, kRate, AudioTest::SineMono16(440.0F, kRate, kRate));
    AudioSource& source = MakeSource(clip);
    source.Play();
    RenderLoopback(1024);
    const int full = Peak(Left(RenderLoopback(4410)));
    source.SetVolume(0.25F);
    RenderLoopback(1024);
    const int quarter = Peak(Left(RenderLoopback(4410)));
    EXPECT_NEAR(0.25, static_cast<double>(quarter) / full, 0.03);
    source.Stop();
}

TEST_F(AudioLoopbackTest, StoppedOrNeverPlayedSourcesRenderSilence)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, kRate, AudioTest::SineMono16(440.0F, kRate, kRate));
    AudioSource& source = MakeSource(clip);
    source.Play();
    RenderLoopback(2048);
    source.Stop();
    // A short fade-out may follow the stop.
    RenderLoopback(1024);
    EXPECT_LE(Peak(Left(RenderLoopback(4096))), kDitherPeak);

    // Set up but never started.
    PlayingSource idle;
    ASSERT_TRUE(idle.Setup(clip, true));
    EXPECT_LE(Peak(Left(RenderLoopback(4096))), kDitherPeak);
    idle.Stop();
}

TEST_F(AudioLoopbackTest, BuffersAreFreedOnceTheirPlaybackIsReleased)
{
    // A clip's buffer: the pooled source name must not keep it attached, or
    // the clip could not delete it.
    AudioClip* clip = AudioTest::MakeClip(AudioClip::kFormatMono16, kRate, AudioTest::SineMono16(440.0F, kRate, 4410));
    AudioSource& source = MakeSource(clip);
    source.Play();
    const unsigned buffer = clip->GetBufferID();
    ASSERT_TRUE(GetOpenAL().alIsBuffer(buffer));
    source.Stop();
    DestroyObject(clip);
    EXPECT_FALSE(GetOpenAL().alIsBuffer(buffer));

    // A stream's three buffers.
    AudioTest::ScopedPcmDecoder decoder;
    AudioClip* stream = objects.Clip(AudioClip::kFormatOggVorbis, kRate, AudioTest::SineMono16(440.0F, kRate, kRate));
    source.SetAudioClip(stream);
    source.Play();
    RenderLoopback(1024);
    const unsigned* streamBuffers = source.GetMainPlayingSource().GetStreamBuffers();
    const std::vector<unsigned> buffers(streamBuffers, streamBuffers + PlayingSource::kStreamBufferCount);
    for (unsigned name : buffers)
        ASSERT_TRUE(GetOpenAL().alIsBuffer(name));
    source.Stop();
    for (unsigned name : buffers)
        EXPECT_FALSE(GetOpenAL().alIsBuffer(name));
}

// Streams go through an AudioSource, as in the game, so a reused OpenAL
// source gets its full state again. After every rendered block the stream is
// refilled, either on this thread or by waiting for the streaming thread.
class StreamedLoopbackTest : public AudioLoopbackTest
{
protected:
    void RenderStream(AudioSource& source, bool byThread, int blocks, std::vector<int>& left)
    {
        for (int i = 0; i < blocks; i++)
        {
            const std::vector<int> block = Left(RenderLoopback(2048));
            left.insert(left.end(), block.begin(), block.end());
            const unsigned name = source.GetMainPlayingSource().GetSourceID();
            if (!byThread)
            {
                PlayingSource::RunStreamingPass();
                continue;
            }
            // The thread refills within a period; wait for it (generously).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;)
            {
                ALint processed = 0;
                GetOpenAL().alGetSourcei(name, AL_BUFFERS_PROCESSED, &processed);
                if (processed == 0 || std::chrono::steady_clock::now() > deadline)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }

    AudioClip* StreamClip(int samples)
    {
        AudioClip* clip =
            objects.Clip(AudioClip::kFormatOggVorbis, kRate, AudioTest::SineMono16(440.0F, kRate, samples));
        EXPECT_EQ(kStreamTypeDecoded, clip->GetStreamType());
        return clip;
    }

    void ExpectStreamWithoutGaps(bool byThread)
    {
        AudioTest::ScopedPcmDecoder decoder;
        // Two seconds: almost eleven chunks, so the three buffers are
        // refilled many times before the end.
        AudioSource& source = MakeSource(StreamClip(kRate * 2));
        if (byThread)
            PlayingSource::SetPauseStreaming(false);
        source.Play();
        const unsigned name = source.GetMainPlayingSource().GetSourceID();
        ASSERT_NE(0u, name);
        ASSERT_TRUE(source.GetMainPlayingSource().IsStream());

        // 1.5 s, where three chunks alone would last 0.56 s.
        std::vector<int> left;
        RenderStream(source, byThread, 32, left);
        EXPECT_EQ(AL_PLAYING, SourceState(name));
        const std::vector<int> settled(left.begin() + 1024, left.end());
        EXPECT_GT(Peak(settled), 4000);
        EXPECT_LE(LongestQuietRun(settled, 200), 4u);
        EXPECT_NEAR(440.0, ZeroCrossingFrequency(settled), 6.0);

        // The data runs out: the stream ends, and the next update after
        // OpenAL stopped releases it.
        left.clear();
        RenderStream(source, byThread, 20, left);
        PlayingSource::SetPauseStreaming(true);
        EXPECT_EQ(AL_STOPPED, SourceState(name));
        EXPECT_TRUE(source.GetMainPlayingSource().IsStreamEnded());
        EXPECT_FALSE(source.IsPlaying());
        source.Update();
        EXPECT_EQ(0u, source.GetMainPlayingSource().GetSourceID());
        EXPECT_EQ(1, AudioTest::PcmDecoder().closed);
        EXPECT_LE(Peak(Left(RenderLoopback(2048))), kDitherPeak);
    }
};

TEST_F(StreamedLoopbackTest, RefilledOnEveryPassWithoutGaps)
{
    ExpectStreamWithoutGaps(false);
}

TEST_F(StreamedLoopbackTest, RefilledByTheStreamingThreadWithoutGaps)
{
    ExpectStreamWithoutGaps(true);
}

TEST_F(StreamedLoopbackTest, LoopingStreamKeepsPlayingPastItsEnd)
{
    AudioTest::ScopedPcmDecoder decoder;
    // A quarter second of data (110 whole periods, so the wrap is seamless),
    // looped: each chunk wraps around at most once.
    AudioSource& source = MakeSource(StreamClip(kRate / 4));
    source.SetLoop(true);
    source.Play();
    std::vector<int> left;
    RenderStream(source, false, 40, left);
    EXPECT_EQ(AL_PLAYING, SourceState(source.GetMainPlayingSource().GetSourceID()));
    const std::vector<int> tail(left.end() - 8192, left.end());
    EXPECT_GT(Peak(tail), 4000);
    EXPECT_LE(LongestQuietRun(left, 200, 1024), 4u);
    EXPECT_GT(AudioTest::PcmDecoder().rewinds, 4);
    source.Stop();
}

TEST_F(StreamedLoopbackTest, AStreamOnTheNameOfALoopingSoundStillAdvances)
{
    // A looping static sound gives its name back to the pool...
    AudioClip* pcm = objects.Clip(AudioClip::kFormatMono16, kRate, AudioTest::SineMono16(440.0F, kRate, 4410));
    AudioSource& looping = MakeSource(pcm);
    looping.SetLoop(true);
    looping.Play();
    const unsigned name = looping.GetMainPlayingSource().GetSourceID();
    RenderLoopback(1024);
    looping.Stop();

    // ...and a short stream takes it: it must play through and end, not
    // repeat its first chunks.
    AudioTest::ScopedPcmDecoder decoder;
    AudioSource& stream = MakeSource(StreamClip(kRate / 2));
    stream.Play();
    ASSERT_EQ(name, stream.GetMainPlayingSource().GetSourceID());
    std::vector<int> left;
    RenderStream(stream, false, 24, left);
    EXPECT_EQ(AL_STOPPED, SourceState(name));
    EXPECT_TRUE(stream.GetMainPlayingSource().IsStreamEnded());
}
} // namespace
