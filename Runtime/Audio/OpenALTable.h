#pragma once

// Every OpenAL call the audio code makes goes through this table, so that
// tests can put a recording table in place of the sound library or drive the
// real one through a loopback device. Call sites read
//
//     const OpenALTable& al = GetOpenAL();
//     al.alSourcePlay(name);
//
// The members carry the names and signatures of the library's functions.
// The default table points at OpenAL Soft; its two loopback entries are
// fetched from the library at first use and may be null when the library
// lacks the extension.

#include <AL/al.h>
#include <AL/alc.h>

struct OpenALTable
{
    // Device and context.
    ALCdevice* (*alcOpenDevice)(const ALCchar* deviceName);
    ALCboolean (*alcCloseDevice)(ALCdevice* device);
    ALCcontext* (*alcCreateContext)(ALCdevice* device, const ALCint* attributes);
    void (*alcDestroyContext)(ALCcontext* context);
    ALCboolean (*alcMakeContextCurrent)(ALCcontext* context);
    void (*alcProcessContext)(ALCcontext* context);
    void (*alcSuspendContext)(ALCcontext* context);
    ALCcontext* (*alcGetCurrentContext)();
    ALCdevice* (*alcGetContextsDevice)(ALCcontext* context);
    ALCenum (*alcGetError)(ALCdevice* device);

    // Loopback devices (ALC_SOFT_loopback); null when the library has none.
    ALCdevice* (*alcLoopbackOpenDeviceSOFT)(const ALCchar* deviceName);
    void (*alcRenderSamplesSOFT)(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);

    // Global state.
    ALboolean (*alIsExtensionPresent)(const ALchar* extensionName);
    ALenum (*alGetEnumValue)(const ALchar* enumName);
    void (*alSpeedOfSound)(ALfloat value);
    void (*alDopplerFactor)(ALfloat value);
    void (*alDistanceModel)(ALenum model);

    // Listener.
    void (*alListenerf)(ALenum param, ALfloat value);
    void (*alListenerfv)(ALenum param, const ALfloat* values);

    // Sources.
    void (*alGenSources)(ALsizei count, ALuint* sources);
    void (*alDeleteSources)(ALsizei count, const ALuint* sources);
    void (*alSourcef)(ALuint source, ALenum param, ALfloat value);
    void (*alSourcefv)(ALuint source, ALenum param, const ALfloat* values);
    void (*alSourcei)(ALuint source, ALenum param, ALint value);
    void (*alGetSourcei)(ALuint source, ALenum param, ALint* value);
    void (*alSourcePlay)(ALuint source);
    void (*alSourcePause)(ALuint source);
    void (*alSourceStop)(ALuint source);
    void (*alSourceRewind)(ALuint source);
    void (*alSourceQueueBuffers)(ALuint source, ALsizei count, const ALuint* buffers);
    void (*alSourceUnqueueBuffers)(ALuint source, ALsizei count, ALuint* buffers);

    // Buffers.
    void (*alGenBuffers)(ALsizei count, ALuint* buffers);
    void (*alDeleteBuffers)(ALsizei count, const ALuint* buffers);
    ALboolean (*alIsBuffer)(ALuint buffer);
    void (*alBufferData)(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency);
};

// The table in force: the installed one, or the OpenAL Soft table when none
// is installed. Safe to call from the streaming thread.
const OpenALTable& GetOpenAL();

// The table that calls OpenAL Soft itself.
const OpenALTable& GetDefaultOpenAL();

// Puts a table in force (null: back to OpenAL Soft) and returns the one it
// replaces (null when the default was in force). The table must outlive its
// installation. Install from the main thread while no streaming thread runs.
const OpenALTable* InstallOpenAL(const OpenALTable* table);
