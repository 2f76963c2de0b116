#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/RecordingOpenAL.h"
#include "Tests/Audio/StandInDownload.h"
#include "Tests/TestSupport/LogCapture.h"

using AudioTest::ObjectScope;
using AudioTest::PcmDecoder;
using AudioTest::ScopedPcmDecoder;

namespace
{
// Every test starts with an empty source-name pool and the streaming thread
// stopped; tests that want the thread start it themselves.
class PlayingSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pausing comes before the pool is cleared, so no streaming thread is running while the
        // shared state is reset.
        PlayingSource::SetPauseStreaming(true);
        AudioManager::m_ReusableOpenALSourceIDs.clear();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown before it destroys the fixture, so the thread is stopped while
        // the OpenAL recorder and the clips still exist, even when a test bailed out early on an
        // ASSERT.
        PlayingSource::SetPauseStreaming(true);
        AudioManager::m_ReusableOpenALSourceIDs.clear();
    }

    // The i / 256 term keeps neighbouring 256-byte blocks from being equal: index 0 gives 0, while
    // index 256 gives 1792 + 1, which is 1 as a byte. A chunk taken from the wrong offset
    // therefore shows up in a comparison, which a plain i * 7 pattern could hide.
    std::vector<uint8_t> Bytes(int count)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        for (int i = 0; i < count; i++)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + i / 256);
        return bytes;
    }

    // A clip that streams through the decoder (Vorbis format, no OpenAL
    // Vorbis support, not decompressed on load).
    AudioClip* StreamClip(const std::vector<uint8_t>& bytes)
    {
        AudioClip* clip = objects.Clip(AudioClip::kFormatOggVorbis, 44100, bytes);
        // ASSERT_* cannot be used here because it returns void from the enclosing function, so a
        // clip of the wrong kind is reported but still returned.
        EXPECT_EQ(kStreamTypeDecoded, clip->GetStreamType());
        return clip;
    }

    // An unknown buffer and a buffer with an empty upload both come back as an empty vector. A
    // test that must tell them apart has to check GetBufferContents for null itself.
    std::vector<unsigned char> Contents(ALuint buffer)
    {
        const RecordingOpenAL::BufferContents* contents = al.GetBufferContents(buffer);
        return contents != nullptr ? contents->bytes : std::vector<unsigned char>();
    }

    // Members are destroyed in reverse order, so keeping the recorder ahead of the objects means
    // the clips go first, while the recorder is still there.
    RecordingOpenAL al;
    ObjectScope objects;
};

TEST_F(PlayingSourceTest, StaticClipGetsItsBufferAndGivesTheNameBackOnStop)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, 22050, AudioTest::SineMono16(440.0F, 22050, 64));
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, false));

    const ALuint name = playback.GetSourceID();
    ASSERT_NE(0u, name);
    EXPECT_EQ(kStreamTypeStatic, playback.GetStreamType());
    // A static clip has nothing left to stream, so its stream counts as ended from set-up on, even
    // before Play.
    EXPECT_TRUE(playback.IsStreamEnded());
    EXPECT_FALSE(playback.IsStarted());
    EXPECT_EQ(static_cast<ALint>(clip->GetBufferID()), al.GetSourceInt(name, AL_BUFFER));

    playback.Play();
    EXPECT_TRUE(playback.IsStarted());
    EXPECT_EQ(AL_PLAYING, al.GetSourceState(name));
    playback.Stop();
    EXPECT_EQ(0u, playback.GetSourceID());
    // The comparison covers the whole pool, so it also catches a name that was returned twice.
    EXPECT_EQ(std::vector<unsigned>{name}, AudioManager::m_ReusableOpenALSourceIDs);
    // The pooled name holds no buffer, so the clip can delete its own.
    EXPECT_EQ(0, al.GetSourceInt(name, AL_BUFFER));
    EXPECT_TRUE(al.GetQueuedBuffers(name).empty());
}

TEST_F(PlayingSourceTest, SetupFailuresLeaveNoNameBehind)
{
    // A negative format stands for a null clip. nameTaken says whether Setup gets as far as taking
    // a source name before it fails; such a name must end up in the pool, not be lost.
    struct Case
    {
        const char* what;
        int format;
        bool nameTaken;
    };
    const Case cases[] = {
        {"no clip", -1, false},
        {"format 0: no buffer can be made", AudioClip::kFormatNone, true},
        {"Vorbis stream without a decoder", AudioClip::kFormatOggVorbis, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The name pooled by the previous case would otherwise be reused here, and the expected
        // alGenSources call would not happen.
        AudioManager::m_ReusableOpenALSourceIDs.clear();
        al.ClearCalls();
        AudioClip* clip = c.format < 0 ? nullptr : objects.Clip(c.format, 44100, Bytes(64));
        PlayingSource playback;
        EXPECT_FALSE(playback.Setup(clip, false));
        EXPECT_EQ(0u, playback.GetSourceID());
        EXPECT_EQ(c.nameTaken ? 1u : 0u, AudioManager::m_ReusableOpenALSourceIDs.size());
        EXPECT_EQ(c.nameTaken ? 1u : 0u, al.CallsTo({"alGenSources"}).size());
    }
}

// After b and c stop, the pool reads B, C. Names are taken from the back, so d receives C and e
// receives B, and f finds the pool empty and has to generate a new name. The name held by a is
// never in the pool during this.
TEST_F(PlayingSourceTest, SourceNamesAreReusedLastInFirstOut)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono8, 8000, Bytes(32));
    PlayingSource a, b, c;
    ASSERT_TRUE(a.Setup(clip, false));
    ASSERT_TRUE(b.Setup(clip, false));
    ASSERT_TRUE(c.Setup(clip, false));
    const unsigned nameB = b.GetSourceID();
    const unsigned nameC = c.GetSourceID();
    b.Stop();
    c.Stop();
    // Drops the three generating calls made for a, b and c, so that the counts below cover just
    // the later set-ups.
    al.ClearCalls();

    PlayingSource d, e, f;
    ASSERT_TRUE(d.Setup(clip, false));
    ASSERT_TRUE(e.Setup(clip, false));
    EXPECT_EQ(nameC, d.GetSourceID());
    EXPECT_EQ(nameB, e.GetSourceID());
    EXPECT_TRUE(al.CallsTo({"alGenSources"}).empty());
    ASSERT_TRUE(f.Setup(clip, false));
    EXPECT_EQ(1u, al.CallsTo({"alGenSources"}).size());
    for (PlayingSource* p : {&a, &d, &e, &f})
        p->Stop();
}

TEST_F(PlayingSourceTest, OnlyAStartedPlaybackThatEndedIsReleased)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, 44100, Bytes(64));
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, false));
    const ALuint name = playback.GetSourceID();

    // Never played: kept however OpenAL reports it.
    al.SetSourceState(name, AL_STOPPED);
    EXPECT_FALSE(playback.CleanupIfStopped());
    EXPECT_EQ(name, playback.GetSourceID());

    playback.Play();
    // Play put the source into the playing state. Neither that nor the paused state below may
    // release it, or a paused sound could not be resumed.
    EXPECT_FALSE(playback.CleanupIfStopped());
    al.SetSourceState(name, AL_PAUSED);
    EXPECT_FALSE(playback.CleanupIfStopped());
    al.SetSourceState(name, AL_STOPPED);
    EXPECT_TRUE(playback.CleanupIfStopped());
    EXPECT_EQ(0u, playback.GetSourceID());
    EXPECT_EQ(std::vector<unsigned>{name}, AudioManager::m_ReusableOpenALSourceIDs);
}

TEST_F(PlayingSourceTest, AnInitialSourceWhoseClipChangedKindCountsAsStopped)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, 44100, Bytes(64));
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, false));
    playback.Play();
    al.SetSourceState(playback.GetSourceID(), AL_INITIAL);
    // With the clip still static, an initial source is kept although the playback was started.
    // This is the baseline that the clip change below overturns.
    EXPECT_FALSE(playback.CleanupIfStopped());

    const std::vector<uint8_t> bytes = Bytes(64);
    // Replacing the data turns the static clip into a Vorbis one while the playback still holds
    // its source. The source state stays as it was, so the different answer below comes from the
    // clip's new kind alone.
    ASSERT_TRUE(clip->SetData(AudioClip::kFormatOggVorbis, 44100, 64, 0.1F, bytes.data()));
    EXPECT_TRUE(playback.CleanupIfStopped());
}

TEST_F(PlayingSourceTest, IsPlayingFollowsTheOpenALState)
{
    AudioClip* clip = objects.Clip(AudioClip::kFormatMono16, 44100, Bytes(64));
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, false));
    const ALuint name = playback.GetSourceID();
    // Play is never called in this test, so the reported state alone decides the answer for a
    // static source. A decoded stream differs: it can count as playing while its source is
    // stopped.
    const std::pair<ALint, bool> rows[] = {
        {AL_INITIAL, false}, {AL_PLAYING, true}, {AL_PAUSED, false}, {AL_STOPPED, false}};
    for (const auto& row : rows)
    {
        al.SetSourceState(name, row.first);
        EXPECT_EQ(row.second, playback.IsPlaying()) << std::hex << row.first;
    }
    playback.Stop();
}

// A stream loops by rewinding its decoder while chunks are filled. Setting AL_LOOPING on its
// source would make OpenAL repeat the queued buffers instead of marking them processed, and
// refilling would stall.
TEST_F(PlayingSourceTest, LoopingReachesOnlyStaticSourcesInOpenAL)
{
    ScopedPcmDecoder decoder;
    AudioClip* pcm = objects.Clip(AudioClip::kFormatMono16, 44100, Bytes(64));
    PlayingSource staticPlayback;
    ASSERT_TRUE(staticPlayback.Setup(pcm, false));
    staticPlayback.SetLooping(true);
    EXPECT_EQ(AL_TRUE, al.GetSourceInt(staticPlayback.GetSourceID(), AL_LOOPING));

    PlayingSource stream;
    ASSERT_TRUE(stream.Setup(StreamClip(Bytes(40000)), false));
    al.ClearCalls();
    stream.SetLooping(true);
    // The stream still has to remember the flag even though OpenAL is not told, since the refill
    // is what acts on it.
    EXPECT_TRUE(stream.GetLoop());
    EXPECT_TRUE(al.CallsTo({"alSourcei"}).empty());
    staticPlayback.Stop();
    stream.Stop();
}

TEST_F(PlayingSourceTest, DecodedStreamQueuesThreeFullChunks)
{
    ScopedPcmDecoder decoder;
    // 100000 bytes are more than three chunks, so all three buffers fill completely and data
    // remains, which is why the stream is not yet ended after set-up.
    const std::vector<uint8_t> bytes = Bytes(100000);
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(bytes), false));
    EXPECT_EQ(kStreamTypeDecoded, playback.GetStreamType());
    EXPECT_FALSE(playback.IsStreamEnded());
    EXPECT_TRUE(playback.IsStream());

    const ALuint name = playback.GetSourceID();
    const std::vector<ALuint> queued = al.GetQueuedBuffers(name);
    ASSERT_EQ(3u, queued.size());
    for (size_t i = 0; i < 3; i++)
    {
        // Each chunk is decoded in several reads (4096 bytes at most each).
        const size_t start = i * PlayingSource::kStreamChunkSize;
        const std::vector<unsigned char> expected(bytes.begin() + start,
                                                  bytes.begin() + start + PlayingSource::kStreamChunkSize);
        EXPECT_EQ(expected, Contents(queued[i])) << "chunk " << i;
        EXPECT_EQ(AL_FORMAT_MONO16, al.GetBufferContents(queued[i])->format);
        EXPECT_EQ(44100, al.GetBufferContents(queued[i])->frequency);
    }
    playback.Stop();
}

TEST_F(PlayingSourceTest, RefillPassRequeuesProcessedBuffersWithTheNextChunks)
{
    ScopedPcmDecoder decoder;
    const std::vector<uint8_t> bytes = Bytes(200000);
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(bytes), false));
    const ALuint name = playback.GetSourceID();
    const std::vector<ALuint> first = al.GetQueuedBuffers(name);

    // With buffers 0, 1 and 2 queued and two of them processed, the pass takes out 0 and 1, fills
    // them with chunks 3 and 4 and appends them behind 2. The resulting order is 2, 0, 1, which
    // keeps the sound continuous.
    al.SetBuffersProcessed(name, 2);
    // The pass is called on the test's own thread with the streaming thread stopped, so its
    // effects are complete when it returns and no waiting is needed.
    PlayingSource::RunStreamingPass();
    const std::vector<ALuint> queued = al.GetQueuedBuffers(name);
    EXPECT_EQ((std::vector<ALuint>{first[2], first[0], first[1]}), queued);
    const size_t chunk = PlayingSource::kStreamChunkSize;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 3 * chunk, bytes.begin() + 4 * chunk), Contents(first[0]));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4 * chunk, bytes.begin() + 5 * chunk), Contents(first[1]));
    playback.Stop();
}

TEST_F(PlayingSourceTest, RefillNeverUnqueuesMoreThanTheThreeBuffersItOwns)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    // The clip is long enough for the three chunks of set-up and three refills, so reaching the
    // end of the data cannot be what limits the count.
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(400000)), false));
    const ALuint name = playback.GetSourceID();
    al.SetBuffersProcessed(name, 7);
    al.ClearCalls();
    PlayingSource::RunStreamingPass();
    // Buffers are unqueued one per call, so three calls mean three buffers, although seven are
    // reported as processed.
    EXPECT_EQ(3u, al.CallsTo({"alSourceUnqueueBuffers"}).size());
    EXPECT_EQ(3u, al.GetQueuedBuffers(name).size());
    playback.Stop();
}

TEST_F(PlayingSourceTest, LoopingStreamRewindsOnceInsideAChunk)
{
    ScopedPcmDecoder decoder;
    const std::vector<uint8_t> bytes = Bytes(10000);
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(bytes), true));
    const std::vector<ALuint> queued = al.GetQueuedBuffers(playback.GetSourceID());
    ASSERT_EQ(3u, queued.size());

    // With a chunk size of C, the first buffer holds all 10000 bytes and then the first C - 10000
    // again. The second starts there, takes the remaining 20000 - C bytes, rewinds once and adds
    // 10000 more. That makes 30000 - C bytes, fewer than C, and the chunk is not topped up by a
    // second rewind.
    std::vector<unsigned char> expected(bytes.begin(), bytes.end());
    expected.insert(expected.end(), bytes.begin(), bytes.begin() + (PlayingSource::kStreamChunkSize - 10000));
    EXPECT_EQ(expected, Contents(queued[0]));
    // The next chunk reaches the end again after its one rewind and is
    // uploaded short.
    std::vector<unsigned char> second(bytes.begin() + (PlayingSource::kStreamChunkSize - 10000), bytes.end());
    second.insert(second.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(second, Contents(queued[1]));
    // Reaching the end of the data while looping does not end the stream, even when a chunk came
    // out short.
    EXPECT_FALSE(playback.IsStreamEnded());
    playback.Stop();
}

TEST_F(PlayingSourceTest, EmptyLoopingStreamUploadsEmptyChunksAfterOneRewindEach)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(std::vector<uint8_t>()), true));
    const std::vector<ALuint> queued = al.GetQueuedBuffers(playback.GetSourceID());
    ASSERT_EQ(3u, queued.size());
    for (ALuint buffer : queued)
    {
        // Contents alone would also be empty for a buffer that was never uploaded, so the null
        // check proves that an empty upload took place.
        ASSERT_NE(nullptr, al.GetBufferContents(buffer));
        EXPECT_TRUE(Contents(buffer).empty());
    }
    // One rewind for each of the three chunks. Without that limit, filling a chunk from an empty
    // looping clip would never finish.
    EXPECT_EQ(3, PcmDecoder().rewinds);
    playback.Stop();
}

TEST_F(PlayingSourceTest, NonLoopingStreamEndsQueuesNothingMoreAndIsReleasedWhenStopped)
{
    ScopedPcmDecoder decoder;
    // One full chunk plus 3616 bytes: the first buffer fills, the second is uploaded short, and
    // the third read finds no data.
    const int size = PlayingSource::kStreamChunkSize + 3616;
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(size)), false));
    const ALuint name = playback.GetSourceID();

    // Two chunks of data: the third buffer found nothing and was deleted.
    const std::vector<ALuint> queued = al.GetQueuedBuffers(name);
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ(3616u, Contents(queued[1]).size());
    EXPECT_EQ(0u, playback.GetStreamBuffers()[2]);
    EXPECT_TRUE(playback.IsStreamEnded());

    playback.Play();
    al.SetBuffersProcessed(name, 1);
    al.ClearCalls();
    PlayingSource::RunStreamingPass();
    // The processed buffer is still taken out of the queue, leaving one of two, but with the
    // stream ended there is nothing to refill it with.
    EXPECT_TRUE(al.CallsTo({"alSourceQueueBuffers"}).empty());
    EXPECT_EQ(1u, al.GetQueuedBuffers(name).size());

    al.SetSourceState(name, AL_STOPPED);
    // Because the stream has ended, a stopped source means the sound is over. The same state with
    // data left would count as playing and lead to a relaunch.
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_TRUE(playback.CleanupIfStopped());
    for (ALuint buffer : queued)
        EXPECT_FALSE(al.IsBufferAlive(buffer));
    EXPECT_EQ(1, PcmDecoder().closed);
}

TEST_F(PlayingSourceTest, DecoderErrorEndsTheStreamAndTheFailedBufferStaysOut)
{
    // A negative read, and a read claiming more bytes than the room it was
    // given, are both decoder errors.
    for (bool overclaim : {false, true})
    {
        SCOPED_TRACE(overclaim ? "overclaiming read" : "negative read");
        ScopedPcmDecoder decoder;
        // Set-up reads exactly three chunks, so it succeeds and the failure falls on the first
        // refill, where a buffer has already been unqueued.
        PcmDecoder().failAfter = 3 * PlayingSource::kStreamChunkSize;
        PcmDecoder().overclaim = overclaim;
        PlayingSource playback;
        ASSERT_TRUE(playback.Setup(StreamClip(Bytes(200000)), false));
        const ALuint name = playback.GetSourceID();
        const std::vector<ALuint> first = al.GetQueuedBuffers(name);
        ASSERT_EQ(3u, first.size());
        EXPECT_FALSE(playback.IsStreamEnded());

        al.SetBuffersProcessed(name, 1);
        al.ClearCalls();
        PlayingSource::RunStreamingPass();
        EXPECT_TRUE(playback.IsStreamEnded());
        // The buffer that was to be refilled is not put back, so its old contents are not heard
        // again. The other two stay queued and can play out.
        EXPECT_EQ((std::vector<ALuint>{first[1], first[2]}), al.GetQueuedBuffers(name));
        EXPECT_TRUE(al.CallsTo({"alBufferData", "alSourceQueueBuffers"}).empty());
        playback.Stop();
    }
}

TEST_F(PlayingSourceTest, DecoderFunctionsAreKeptFromTheTableThatOpenedTheStream)
{
    // The table lives only until set-up; the playback must not keep its
    // address.
    StreamDecoderHooks* hooks = new StreamDecoderHooks(AudioTest::PcmDecoderHooks());
    // No ScopedPcmDecoder is used here, so the decoder's shared settings and counters are reset by
    // hand.
    PcmDecoder() = AudioTest::PcmDecoderSettings();
    PlayingSource playback;
    {
        ScopedHooks<StreamDecoderHooks> installed(hooks);
        ASSERT_TRUE(playback.Setup(StreamClip(Bytes(200000)), false));
    }
    *hooks = StreamDecoderHooks();
    // The table was overwritten with a default one before being freed, so a playback still reading
    // it would not find the functions it was opened with.
    delete hooks;

    const ALuint name = playback.GetSourceID();
    const std::vector<ALuint> first = al.GetQueuedBuffers(name);
    al.SetBuffersProcessed(name, 1);
    // The refill, the seek and the close below all happen after the table is gone, so each needs a
    // function the playback copied during set-up.
    PlayingSource::RunStreamingPass();
    EXPECT_EQ((std::vector<ALuint>{first[1], first[2], first[0]}), al.GetQueuedBuffers(name));
    playback.StreamTimeSeek(1.0F);
    EXPECT_DOUBLE_EQ(1.0, PcmDecoder().seekedTo);
    playback.Stop();
    EXPECT_EQ(1, PcmDecoder().closed);
}

TEST_F(PlayingSourceTest, StreamThatRanDryCountsAsPlayingAndIsRelaunched)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(200000)), false));
    const ALuint name = playback.GetSourceID();
    playback.Play();
    // The source stops with data still left to decode, as happens when its queue is used up before
    // a refill arrives. That is a gap in the sound and not its end.
    al.SetSourceState(name, AL_STOPPED);
    EXPECT_TRUE(playback.IsPlaying());

    al.ClearCalls();
    StdoutCapture output;
    EXPECT_FALSE(playback.CleanupIfStopped());
    // CleanupIfStopped reports the relaunch on standard output, so the capture has to begin before
    // that call.
    EXPECT_EQ("Relaunching Vorbis sound\n", output.Stop());
    EXPECT_EQ(AL_PLAYING, al.GetSourceState(name));
    EXPECT_EQ(name, playback.GetSourceID());
    playback.Stop();
}

TEST_F(PlayingSourceTest, ReleasingAStreamDeletesItsBuffersAndTheThreadForgetsIt)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(200000)), false));
    const ALuint name = playback.GetSourceID();
    const std::vector<ALuint> buffers = al.GetQueuedBuffers(name);
    playback.Stop();

    for (ALuint buffer : buffers)
        EXPECT_FALSE(al.IsBufferAlive(buffer));
    EXPECT_TRUE(al.GetQueuedBuffers(name).empty());
    EXPECT_EQ(1, PcmDecoder().closed);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(0u, playback.GetStreamBuffers()[i]);

    // The pass must not touch OpenAL at all: after Stop the streaming side may no longer hold the
    // playback, whose name could by then belong to another one.
    al.ClearCalls();
    PlayingSource::RunStreamingPass();
    EXPECT_TRUE(al.Calls().empty());
}

TEST_F(PlayingSourceTest, SeekAndTellGoThroughTheDecoder)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    // The decoder yields 16-bit mono at 44100 Hz, or 88200 bytes a second, so 441000 bytes last 5
    // seconds and the seek to 2.5 lands in the middle.
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(441000)), false));
    playback.StreamTimeSeek(2.5F);
    EXPECT_DOUBLE_EQ(2.5, PcmDecoder().seekedTo);
    EXPECT_FLOAT_EQ(2.5F, playback.StreamTimeTell());
    playback.Stop();
}

TEST_F(PlayingSourceTest, ReleasingADownloadStreamUnqueuesNoMoreThanThreeBuffers)
{
    // Outlives the clip, which the fixture destroys after the test.
    static StandInDownload download;
    AudioClip* clip = objects.Keep(new AudioClip(kCreateObjectDefault, &download));
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, false));
    ASSERT_EQ(kStreamTypeDownload, playback.GetStreamType());
    const ALuint name = playback.GetSourceID();
    // OpenAL reports seven queued buffers, more than the playback can hold.
    const ALuint queued[7] = {2001, 2002, 2003, 2004, 2005, 2006, 2007};
    // The extra buffers are queued directly through the OpenAL table, behind the playback's back,
    // so its own bookkeeping knows nothing of them.
    GetOpenAL().alSourceQueueBuffers(name, 7, queued);
    al.ClearCalls();

    playback.Stop();
    const std::string source = std::to_string(name);
    // The reported count of 7 is cut to 3 before the unqueue call, which writes the names into the
    // caller's array. Unqueueing has to precede the deletes, since OpenAL refuses to delete a
    // buffer that is still attached to a source.
    EXPECT_EQ(
        (std::vector<std::string>{"alGetSourcei(" + source + ", 0x1015) = 7",
                                  "alSourceUnqueueBuffers(" + source + ", 3) = 2001 2002 2003",
                                  "alDeleteBuffers(1, 2001)", "alDeleteBuffers(1, 2002)", "alDeleteBuffers(1, 2003)"}),
        al.CallsTo({"alGetSourcei", "alSourceUnqueueBuffers", "alDeleteBuffers"}));
    EXPECT_EQ(0u, playback.GetSourceID());
}

TEST_F(PlayingSourceTest, StreamingThreadRefillsWhileRunningAndIsJoinedOnPause)
{
    ScopedPcmDecoder decoder;
    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(StreamClip(Bytes(400000)), false));
    const ALuint name = playback.GetSourceID();
    playback.Play();

    PlayingSource::SetPauseStreaming(false);
    EXPECT_TRUE(PlayingSource::IsStreamingThreadRunning());
    // The log is cleared before a buffer is marked processed, so the queue call the loop waits for
    // can only come from the refill and not from set-up.
    al.ClearCalls();
    al.SetBuffersProcessed(name, 1);
    // The thread notices within a period; wait generously for one refill.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (al.CallsTo({"alSourceQueueBuffers"}).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One processed buffer leads to one requeue, however many periods the thread has run by now.
    // If the deadline passed without a refill, the count is 0 and the test fails here instead of
    // hanging.
    EXPECT_EQ(1u, al.CallsTo({"alSourceQueueBuffers"}).size());

    PlayingSource::SetPauseStreaming(true);
    // Pausing waits for the thread to finish, so the check can follow at once without polling.
    EXPECT_FALSE(PlayingSource::IsStreamingThreadRunning());
    EXPECT_TRUE(PlayingSource::IsStreamingPaused());

    // The audio pause and resume stop and start it.
    PlayingSource::SetPauseStreaming(false);
    EXPECT_TRUE(PlayingSource::IsStreamingThreadRunning());
    GetAudioManager().SetPause(true);
    EXPECT_FALSE(PlayingSource::IsStreamingThreadRunning());
    GetAudioManager().SetPause(false);
    EXPECT_TRUE(PlayingSource::IsStreamingThreadRunning());
    PlayingSource::SetPauseStreaming(true);
    EXPECT_FALSE(PlayingSource::IsStreamingThreadRunning());
    playback.Stop();
}

// A native clip plays on the music track, never on its source: its source
// gets no buffer and is never started. This clip holds no packets, so the
// track refuses it.
TEST_F(PlayingSourceTest, NativeClipsGoToTheMusicTrackNotTheirSource)
{
    // An ordinary clip of this format fails Setup because no buffer can be made for it. Marked as
    // native it succeeds, since its source needs no buffer.
    AudioClip* clip = objects.Clip(AudioClip::kFormatNone, 44100, std::vector<uint8_t>());
    clip->SetAppleNative(1);

    PlayingSource playback;
    ASSERT_TRUE(playback.Setup(clip, true));
    // A source name is taken all the same, so Stop has one to give back even though the source is
    // never started.
    EXPECT_NE(0u, playback.GetSourceID());
    EXPECT_EQ(0, al.GetSourceInt(playback.GetSourceID(), AL_BUFFER));

    al.ClearCalls();
    testing::internal::CaptureStdout();
    playback.Play();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Error preparing track")) << output;
    EXPECT_TRUE(al.CallsTo({"alSourcePlay"}).empty());
    EXPECT_FALSE(playback.IsPlaying());
    // A track that failed to prepare must not be left registered as the background music.
    EXPECT_EQ(nullptr, SoundEngine_GetBackgroundMusicClip());
    // Volume, pause and stop are called with no track running; they must cope with that, and Stop
    // must still release the source name.
    playback.SetVolume(0.5F);
    playback.Pause();
    playback.Stop();
    EXPECT_EQ(0u, playback.GetSourceID());
}
} // namespace
