#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Audio/VorbisStream.h"
#include "Runtime/BaseClasses/PPtr.h"

class AudioClip;

// How a clip's samples reach its OpenAL source (AudioClip::GetStreamType).
enum
{
    kStreamTypeStatic = 0,   // the clip's own buffer attached to the source
    kStreamTypeDecoded = 1,  // three buffers refilled by the streaming thread
    kStreamTypeDownload = 2, // fed by a running download
};

// A decoder that stands in for VorbisStream behind the same operations, for
// decoded streams (stream type 1). The Vorbis decoder of this system reports
// failure for everything, so without an installed table no decoded stream can
// start; a real decoder (or a test's) is put in here. `open` returns null on
// failure; the other entries get what `open` returned.
struct StreamDecoderHooks
{
    void* (*open)(const uint8_t* data, int size, int* alFormat, int* frequency) = nullptr;
    // Bytes written, 0 at the end of the data, negative on error; more than
    // `bytes` is an error too.
    int (*read)(void* decoder, void* out, int bytes, int* section) = nullptr;
    void (*rewind)(void* decoder) = nullptr;
    void (*close)(void* decoder) = nullptr;
    double (*getTimePosition)(void* decoder) = nullptr;
    void (*setTimePosition)(void* decoder, double seconds) = nullptr;
};

// One playback of one clip: an OpenAL source with the clip's buffer (static),
// with three buffers refilled by the process-wide streaming thread (decoded),
// bound to a download, or, for native clips, forwarded to the music track.
// A download stream is a seam: feeding the downloaded bytes into the source
// needs the download's sample format, which nothing provides, so it plays an
// empty source (see Setup).
// Embedded by value in its owner, which calls Stop() or Cleanup() before
// destroying it so the OpenAL source and buffers go back.
class PlayingSource
{
public:
    enum
    {
        kStreamBufferCount = 3,
        kStreamChunkSize = 16384,
    };

    PlayingSource();
    // Releases only the decoder.
    ~PlayingSource();
    PlayingSource(const PlayingSource&) = delete;
    PlayingSource& operator=(const PlayingSource&) = delete;

    // Binds the clip and prepares the OpenAL source; false when nothing can be
    // played (a source name taken by then has gone back to the pool).
    bool Setup(AudioClip* clip, bool loop);

    void Play();
    void Pause();
    // Releases the OpenAL source; the next play sets the playback up again.
    void Stop();
    // Ask only while GetSourceID() is not 0 (native clips excepted).
    bool IsPlaying();

    // Reaches only the music track; OpenAL gain is the owner's.
    void SetVolume(float volume);
    void SetLooping(bool loop);

    // Gives back the OpenAL source (to the pool) and the stream buffers.
    void Cleanup();
    // Releases a started playback that OpenAL reports stopped and whose data
    // has ended; restarts a decoded stream that ran dry. True when released.
    bool CleanupIfStopped();

    bool IsStream() const { return m_StreamType != kStreamTypeStatic; }
    void StreamTimeSeek(float seconds);
    float StreamTimeTell() const;

    unsigned GetSourceID() const { return m_SourceID; }
    int GetStreamType() const { return m_StreamType; }
    PPtr<AudioClip> GetClip() const { return m_Clip; }
    bool GetLoop() const { return m_Loop; }
    bool IsStreamEnded() const { return m_StreamEnded; }
    bool IsStarted() const { return m_Started; }
    const unsigned* GetStreamBuffers() const { return m_StreamBuffers; }

    // Called with false at audio start-up and resume, with true on pause and
    // at clean-up. Pausing joins the streaming thread before returning, so no
    // refill runs afterwards; unpausing starts it once a decoded stream has
    // ever been set up.
    static void SetPauseStreaming(bool pause);
    static bool IsStreamingThreadRunning();
    static bool IsStreamingPaused();
    // Entry of the streaming thread; public so tests can run one refill pass
    // on their own thread (RunStreamingPass) without waiting for the period.
    static void* UpdateStreams(void* userData);
    static void RunStreamingPass();
    // Period of the streaming thread, in seconds.
    static double GetStreamingPeriod() { return 4096.0 / 44100.0; }

private:
    bool IsNativeClip() const;
    bool StreamIntoBuffer(unsigned buffer);
    void UpdateStream();

    // The decoder calls: the installed StreamDecoderHooks when there are any,
    // else the Vorbis decoder.
    bool DecoderInit(const uint8_t* data, int size);
    int DecoderRead(void* out, int bytes, int* section);
    void DecoderRewind();
    void DecoderCleanup();
    double DecoderGetTime() const;
    void DecoderSetTime(double seconds);
    int DecoderALFormat() const;
    int DecoderFrequency() const;

    unsigned m_SourceID;
    PPtr<AudioClip> m_Clip;
    unsigned m_StreamBuffers[kStreamBufferCount];
    VorbisStream m_Stream;
    // Decoder opened through StreamDecoderHooks, with a copy of the
    // functions that opened it: it is closed by them even if the table is
    // replaced, uninstalled or gone by then.
    void* m_HookDecoder;
    StreamDecoderHooks m_HookFunctions;
    int m_HookFormat;
    int m_HookFrequency;
    int m_StreamType;
    // Read by the streaming thread while the main thread may write them.
    std::atomic<bool> m_Loop;
    std::atomic<bool> m_StreamEnded;
    bool m_Started;
};
