#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/OpenALTable.h"

// An OpenAL table that records every call as a line of text and keeps just
// enough state for the audio code to run: source states, queued buffers,
// buffer contents, the last value set per parameter. Constructing one
// installs it (and makes it the recorder the table's functions talk to);
// destroying it puts back the table and recorder that were in force before.
// Calls may come from the streaming thread: everything is behind one mutex.
//
// Line format: `name(arguments)` and, for calls that hand something back,
// ` = result`. Enums and formats are written as 0x%X (upper-case digits),
// names and counts in decimal, floats with %g, float arrays and name arrays
// as space-separated values, devices and contexts as "device" and "context"
// (whoever made them), null pointers as "null", strings as they are. Examples:
//
//     alcOpenDevice(null) = device
//     alListenerfv(0x100F, 0 0 -1 0 1 0)
//     alSourcef(3, 0x100A, 0.5)
//     alGenSources(1) = 3
//     alGetSourcei(3, 0x1010) = 0x1012
//     alSourceQueueBuffers(3, 2, 1001 1002)
//     alSourceUnqueueBuffers(3, 1) = 1001
//     alBufferData(1001, 0x1101, 8, 22050)
//     alIsExtensionPresent(AL_EXT_vorbis) = 0
//
// Source names start at 1, buffer names at 1001; names are never reused.
class RecordingOpenAL
{
public:
    struct Options
    {
        bool deviceOpens = true;         // alcOpenDevice hands back the fake device
        bool contextCreates = true;      // alcCreateContext hands back the fake context
        bool contextMakesCurrent = true; // alcMakeContextCurrent(context) succeeds
        bool releaseSucceeds = true;     // alcMakeContextCurrent(null) succeeds
        ALCenum deviceError = 0;         // what alcGetError reports
        bool vorbisExtension = false;    // alIsExtensionPresent("AL_EXT_vorbis")
        ALenum vorbisFormat = 0x10003;   // alGetEnumValue("AL_FORMAT_VORBIS_EXT")
    };

    struct BufferContents
    {
        ALenum format = 0;
        std::vector<unsigned char> bytes;
        ALsizei frequency = 0;
    };

    RecordingOpenAL();
    explicit RecordingOpenAL(const Options& options);
    ~RecordingOpenAL();

    RecordingOpenAL(const RecordingOpenAL&) = delete;
    RecordingOpenAL& operator=(const RecordingOpenAL&) = delete;

    // Change before the calls it should affect.
    void SetOptions(const Options& options);

    std::vector<std::string> Calls() const;
    // Only the calls of the named functions, in order.
    std::vector<std::string> CallsTo(std::initializer_list<const char*> functions) const;
    // The recorded calls, then forgets them.
    std::vector<std::string> TakeCalls();
    void ClearCalls();

    // The fake handles the recorder hands out.
    ALCdevice* Device() const;
    ALCcontext* Context() const;
    // The context last made current (null: none).
    ALCcontext* CurrentContext() const;

    // Simulated source state (AL_INITIAL for a generated, untouched source).
    ALint GetSourceState(ALuint source) const;
    void SetSourceState(ALuint source, ALint state);
    bool IsSourceAlive(ALuint source) const;
    bool IsBufferAlive(ALuint buffer) const;
    // Last value set with alSourcef / alSourcefv / alSourcei (absent: the
    // fallback).
    float GetSourceFloat(ALuint source, ALenum param, float fallback = 0.0F) const;
    std::vector<float> GetSourceFloats(ALuint source, ALenum param) const;
    ALint GetSourceInt(ALuint source, ALenum param, ALint fallback = 0) const;
    // What alGetSourcei reports for a parameter the recorder does not
    // simulate itself (e.g. AL_SAMPLE_OFFSET).
    void SetSourceInt(ALuint source, ALenum param, ALint value);
    // What AL_BUFFERS_PROCESSED reports; unqueueing lowers it.
    void SetBuffersProcessed(ALuint source, ALint count);
    std::vector<ALuint> GetQueuedBuffers(ALuint source) const;
    // Contents handed to alBufferData (null: none yet).
    const BufferContents* GetBufferContents(ALuint buffer) const;

    // Last value set with alListenerf / alListenerfv.
    float GetListenerFloat(ALenum param, float fallback = 0.0F) const;
    std::vector<float> GetListenerFloats(ALenum param) const;

    // The recorder the table's functions talk to (null: none).
    static RecordingOpenAL* Current();

private:
    struct Source
    {
        ALint state = 0x1011; // AL_INITIAL
        std::map<ALenum, float> floats;
        std::map<ALenum, std::vector<float>> vectors;
        std::map<ALenum, ALint> ints;
        std::vector<ALuint> queue;
        ALint processed = 0;
    };

    friend struct RecordingOpenALThunks;

    void Record(std::string line);

    mutable std::mutex m_Mutex;
    Options m_Options;
    std::vector<std::string> m_Calls;
    std::map<ALuint, Source> m_Sources;
    std::map<ALuint, BufferContents> m_Buffers;
    std::map<ALenum, float> m_ListenerFloats;
    std::map<ALenum, std::vector<float>> m_ListenerVectors;
    ALuint m_NextSource = 1;
    ALuint m_NextBuffer = 1001;
    ALCcontext* m_CurrentContext = nullptr;

    OpenALTable m_Table;
    const OpenALTable* m_PreviousTable = nullptr;
    RecordingOpenAL* m_PreviousRecorder = nullptr;
};
