#include "Runtime/Audio/PlayingSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Thread.h"

namespace
{
// Everything the streaming thread shares with the main thread. Built on first
// use; its destructor runs at exit and joins a thread still running, so the
// thread never outlives the state it reads.
struct StreamingState
{
    // Guards playingStreams and every decoded stream's decoder and buffers.
    // Recursive: Setup and Cleanup nest under it.
    Mutex streamingMutex;
    Thread streamingThread;
    // Ordered by address.
    std::set<PlayingSource*> playingStreams;
    // Written on the main thread, read by the streaming thread once per pass.
    std::atomic<bool> shouldPause{true};
    // A decoded stream has been set up at least once; never cleared.
    bool needsStreamingThread = false;
    // The thread sleeps on this between passes, so a pause wakes it at once
    // instead of waiting out the period.
    std::mutex sleepMutex;
    std::condition_variable sleepWake;

    ~StreamingState()
    {
        SetShouldPause(true);
        streamingThread.WaitForExit();
    }

    void SetShouldPause(bool pause)
    {
        {
            std::lock_guard<std::mutex> lock(sleepMutex);
            shouldPause = pause;
        }
        sleepWake.notify_all();
    }
};

StreamingState& GetStreamingState()
{
    static StreamingState state;
    return state;
}

// Buffers processed or queued on one source are never more than one decoded
// stream owns.
ALint ClampBufferCount(ALint count)
{
    if (count < 0)
        return 0;
    if (count > PlayingSource::kStreamBufferCount)
        return PlayingSource::kStreamBufferCount;
    return count;
}

bool IsCurrentMusicClip(AudioClip* clip)
{
    return clip != nullptr && SoundEngine_GetBackgroundMusicClip() == clip;
}
} // namespace

PlayingSource::PlayingSource()
    : m_SourceID(0)
    , m_StreamBuffers{0, 0, 0}
    , m_HookDecoder(nullptr)
    , m_HookFunctions()
    , m_HookFormat(0)
    , m_HookFrequency(0)
    , m_StreamType(kStreamTypeStatic)
    , m_Loop(false)
    , m_StreamEnded(false)
    , m_Started(false)
{
}

PlayingSource::~PlayingSource()
{
    StreamingState& state = GetStreamingState();
    Mutex::AutoLock lock(state.streamingMutex);
    // An owner that forgot Cleanup must not leave the thread a dangling entry.
    state.playingStreams.erase(this);
    DecoderCleanup();
}

bool PlayingSource::IsNativeClip() const
{
    AudioClip* clip = m_Clip;
    return clip != nullptr && clip->IsAppleNative();
}

bool PlayingSource::Setup(AudioClip* clip, bool loop)
{
    m_Loop = loop;
    if (clip == nullptr)
        return false;
    // A second set-up without a release would lose the first source name.
    if (m_SourceID != 0)
        Cleanup();

    m_Clip = clip;
    m_Started = false;

    const OpenALTable& al = GetOpenAL();
    std::vector<unsigned>& pool = AudioManager::m_ReusableOpenALSourceIDs;
    if (!pool.empty())
    {
        m_SourceID = pool.back();
        pool.pop_back();
    }
    else
    {
        ALuint name = 0;
        al.alGenSources(1, &name);
        m_SourceID = name;
    }

    // The music track plays native clips; the source name is only held.
    if (clip->IsAppleNative())
        return true;
    if (m_SourceID == 0)
        return false;

    m_StreamType = clip->GetStreamType();
    if (m_StreamType == kStreamTypeStatic)
    {
        m_StreamEnded = true;
        const unsigned buffer = clip->GetBufferID();
        if (buffer == 0)
        {
            Cleanup();
            return false;
        }
        al.alSourcei(m_SourceID, AL_BUFFER, static_cast<ALint>(buffer));
        return true;
    }

    if (m_StreamType == kStreamTypeDecoded)
    {
        StreamingState& state = GetStreamingState();
        if (!state.needsStreamingThread)
        {
            state.needsStreamingThread = true;
            SetPauseStreaming(state.shouldPause);
        }

        // A pooled name may come from a looping static playback; OpenAL
        // looping a queue would replay the first three chunks forever.
        al.alSourcei(m_SourceID, AL_LOOPING, AL_FALSE);

        Mutex::AutoLock lock(state.streamingMutex);
        state.playingStreams.insert(this);
        m_StreamEnded = false;
        if (!DecoderInit(clip->GetAudioData(), clip->GetSize()))
        {
            Cleanup();
            return false;
        }

        al.alGenBuffers(kStreamBufferCount, m_StreamBuffers);
        int filled = 0;
        while (filled < kStreamBufferCount && StreamIntoBuffer(m_StreamBuffers[filled]))
            filled++;
        for (int i = filled; i < kStreamBufferCount; i++)
        {
            if (m_StreamBuffers[i] != 0)
                al.alDeleteBuffers(1, &m_StreamBuffers[i]);
            m_StreamBuffers[i] = 0;
        }
        al.alSourceQueueBuffers(m_SourceID, filled, m_StreamBuffers);
        return true;
    }

    al.alSourcei(m_SourceID, AL_LOOPING, AL_FALSE);
    // Download stream: a seam left open. WWW::ReadPartialData
    // hands out the downloaded bytes, but queueing them into OpenAL buffers
    // needs the download's sample format (OpenAL format and frequency), which
    // nothing provides. Until something does, the source stays empty and the
    // stream never ends.
    m_StreamEnded = false;
    return true;
}

bool PlayingSource::StreamIntoBuffer(unsigned buffer)
{
    char chunk[kStreamChunkSize];
    int filled = 0;
    bool rewound = false;
    for (;;)
    {
        int section = 0;
        const int read = DecoderRead(chunk + filled, kStreamChunkSize - filled, &section);
        // A decoder claiming more than it was given room for has written
        // past the chunk or lies about what it wrote: a decoder error.
        if (read < 0 || read > kStreamChunkSize - filled)
        {
            m_StreamEnded = true;
            return false;
        }
        if (read > 0)
        {
            filled += read;
            if (filled < kStreamChunkSize)
                continue;
            break;
        }
        if (m_Loop)
        {
            if (rewound)
                break;
            DecoderRewind();
            rewound = true;
            continue;
        }
        if (filled == 0)
        {
            m_StreamEnded = true;
            return false;
        }
        break;
    }
    GetOpenAL().alBufferData(buffer, DecoderALFormat(), chunk, filled, DecoderFrequency());
    return true;
}

void PlayingSource::UpdateStream()
{
    const OpenALTable& al = GetOpenAL();
    ALint processed = 0;
    al.alGetSourcei(m_SourceID, AL_BUFFERS_PROCESSED, &processed);
    processed = ClampBufferCount(processed);
    for (ALint i = 0; i < processed; i++)
    {
        ALuint name = 0;
        al.alSourceUnqueueBuffers(m_SourceID, 1, &name);
        if (name == 0)
            break;
        if (StreamIntoBuffer(name))
            al.alSourceQueueBuffers(m_SourceID, 1, &name);
    }
}

void PlayingSource::RunStreamingPass()
{
    StreamingState& state = GetStreamingState();
    Mutex::AutoLock lock(state.streamingMutex);
    for (PlayingSource* stream : state.playingStreams)
        stream->UpdateStream();
}

void* PlayingSource::UpdateStreams(void*)
{
    StreamingState& state = GetStreamingState();
    const auto period = std::chrono::duration<double>(GetStreamingPeriod());
    while (!state.shouldPause)
    {
        RunStreamingPass();
        std::unique_lock<std::mutex> lock(state.sleepMutex);
        state.sleepWake.wait_for(lock, period, [&state] { return state.shouldPause.load(); });
    }
    return nullptr;
}

void PlayingSource::SetPauseStreaming(bool pause)
{
    StreamingState& state = GetStreamingState();
    state.SetShouldPause(pause);
    if (!state.needsStreamingThread)
        return;
    if (pause)
    {
        // Joins a running thread and also one that already returned, so no
        // thread is left unjoined.
        state.streamingThread.WaitForExit();
    }
    else if (!state.streamingThread.IsRunning())
    {
        if (state.streamingThread.Run(&PlayingSource::UpdateStreams, nullptr) != 0)
            ErrorString("Could not start the audio streaming thread");
    }
}

bool PlayingSource::IsStreamingThreadRunning()
{
    return GetStreamingState().streamingThread.IsRunning();
}

bool PlayingSource::IsStreamingPaused()
{
    return GetStreamingState().shouldPause;
}

void PlayingSource::Cleanup()
{
    StreamingState& state = GetStreamingState();
    Mutex::AutoLock lock(state.streamingMutex);
    if (m_SourceID == 0)
        return;

    const OpenALTable& al = GetOpenAL();
    al.alSourceStop(m_SourceID);

    ALuint unqueued[kStreamBufferCount] = {0, 0, 0};
    ALint unqueuedCount = 0;
    if (m_StreamType == kStreamTypeDownload)
    {
        ALint queued = 0;
        al.alGetSourcei(m_SourceID, AL_BUFFERS_QUEUED, &queued);
        unqueuedCount = ClampBufferCount(queued);
        if (unqueuedCount > 0)
            al.alSourceUnqueueBuffers(m_SourceID, unqueuedCount, unqueued);
    }
    al.alSourceRewind(m_SourceID);
    // The pooled name must hold no buffer: a buffer still attached can be
    // deleted neither by its clip nor below, and a stream that reuses the
    // name would first play what is left queued.
    al.alSourcei(m_SourceID, AL_BUFFER, 0);

    AudioManager::m_ReusableOpenALSourceIDs.push_back(m_SourceID);
    m_SourceID = 0;

    if (m_StreamType == kStreamTypeDecoded)
    {
        state.playingStreams.erase(this);
        DecoderCleanup();
        for (unsigned& buffer : m_StreamBuffers)
        {
            if (buffer != 0)
                al.alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    if (m_StreamType == kStreamTypeDownload)
    {
        for (ALint i = 0; i < unqueuedCount; i++)
            al.alDeleteBuffers(1, &unqueued[i]);
    }
}

bool PlayingSource::CleanupIfStopped()
{
    if (!m_Started)
        return false;

    const OpenALTable& al = GetOpenAL();
    ALint sourceState = 0;
    al.alGetSourcei(m_SourceID, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_INITIAL)
    {
        // The clip changed its kind under the playback (new data set at run
        // time): this playback can never start as it was set up.
        AudioClip* clip = m_Clip;
        if (clip != nullptr && clip->GetStreamType() != m_StreamType)
            sourceState = AL_STOPPED;
    }
    if (sourceState != AL_STOPPED)
        return false;

    if (m_StreamEnded)
    {
        Cleanup();
        return true;
    }
    if (m_StreamType == kStreamTypeDecoded)
    {
        // The buffers ran dry before the thread refilled them.
        printf_console("Relaunching Vorbis sound\n");
        al.alSourcePlay(m_SourceID);
    }
    return false;
}

bool PlayingSource::IsPlaying()
{
    if (IsNativeClip())
    {
        return SoundEngine_IsBackgroundMusicPlaying();
    }
    ALint sourceState = 0;
    GetOpenAL().alGetSourcei(m_SourceID, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_PLAYING)
        return true;
    // A stream that is waiting for data still counts as playing.
    if (sourceState == AL_STOPPED)
        return !m_StreamEnded;
    return false;
}

void PlayingSource::Play()
{
    AudioClip* clip = m_Clip;
    if (clip != nullptr && clip->IsAppleNative())
    {
        if (SoundEngine_GetBackgroundMusicClip() != clip)
            SoundEngine_LoadBackgroundMusicTrack(clip, false);
        SoundEngine_SetBackgroundMusicLooping(m_Loop);
        SoundEngine_StartBackgroundMusic();
        return;
    }
    if (m_SourceID != 0)
    {
        m_Started = true;
        GetOpenAL().alSourcePlay(m_SourceID);
    }
}

void PlayingSource::Pause()
{
    if (IsNativeClip())
    {
        SoundEngine_PauseBackgroundMusic();
    }
    if (m_SourceID != 0)
        GetOpenAL().alSourcePause(m_SourceID);
}

void PlayingSource::Stop()
{
    if (IsNativeClip())
    {
        SoundEngine_StopBackgroundMusic(false);
    }
    if (m_SourceID != 0)
        Cleanup();
}

void PlayingSource::SetVolume(float volume)
{
    if (!IsNativeClip() || !IsCurrentMusicClip(m_Clip))
        return;
    SoundEngine_SetMasterVolume(volume);
}

void PlayingSource::SetLooping(bool loop)
{
    if (IsCurrentMusicClip(m_Clip))
        SoundEngine_SetBackgroundMusicLooping(loop);
    m_Loop = loop;
    // Streams loop by rewinding their decoder instead.
    if (m_SourceID != 0 && m_StreamType == kStreamTypeStatic)
        GetOpenAL().alSourcei(m_SourceID, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void PlayingSource::StreamTimeSeek(float seconds)
{
    Mutex::AutoLock lock(GetStreamingState().streamingMutex);
    DecoderSetTime(static_cast<double>(seconds));
}

float PlayingSource::StreamTimeTell() const
{
    Mutex::AutoLock lock(GetStreamingState().streamingMutex);
    return static_cast<float>(DecoderGetTime());
}

bool PlayingSource::DecoderInit(const uint8_t* data, int size)
{
    DecoderCleanup();
    if (const StreamDecoderHooks* hooks = GetInstalledHooks<StreamDecoderHooks>())
    {
        if (hooks->open == nullptr)
            return false;
        int format = 0;
        int frequency = 0;
        m_HookDecoder = hooks->open(data, size, &format, &frequency);
        if (m_HookDecoder == nullptr)
            return false;
        m_HookFunctions = *hooks;
        m_HookFormat = format;
        m_HookFrequency = frequency;
        return true;
    }
    return m_Stream.Init(data, size);
}

int PlayingSource::DecoderRead(void* out, int bytes, int* section)
{
    if (m_HookDecoder != nullptr)
        return m_HookFunctions.read != nullptr ? m_HookFunctions.read(m_HookDecoder, out, bytes, section) : -1;
    return m_Stream.Read(out, bytes, section);
}

void PlayingSource::DecoderRewind()
{
    if (m_HookDecoder != nullptr)
    {
        if (m_HookFunctions.rewind != nullptr)
            m_HookFunctions.rewind(m_HookDecoder);
        return;
    }
    m_Stream.Rewind();
}

void PlayingSource::DecoderCleanup()
{
    if (m_HookDecoder != nullptr)
    {
        if (m_HookFunctions.close != nullptr)
            m_HookFunctions.close(m_HookDecoder);
        m_HookDecoder = nullptr;
        m_HookFunctions = StreamDecoderHooks();
        m_HookFormat = 0;
        m_HookFrequency = 0;
    }
    m_Stream.Cleanup();
}

double PlayingSource::DecoderGetTime() const
{
    if (m_HookDecoder != nullptr)
        return m_HookFunctions.getTimePosition != nullptr ? m_HookFunctions.getTimePosition(m_HookDecoder) : 0.0;
    return m_Stream.GetTimePosition();
}

void PlayingSource::DecoderSetTime(double seconds)
{
    if (m_HookDecoder != nullptr)
    {
        if (m_HookFunctions.setTimePosition != nullptr)
            m_HookFunctions.setTimePosition(m_HookDecoder, seconds);
        return;
    }
    m_Stream.SetTimePosition(seconds);
}

int PlayingSource::DecoderALFormat() const
{
    return m_HookDecoder != nullptr ? m_HookFormat : m_Stream.GetALFormat();
}

int PlayingSource::DecoderFrequency() const
{
    return m_HookDecoder != nullptr ? m_HookFrequency : m_Stream.GetFrequency();
}
