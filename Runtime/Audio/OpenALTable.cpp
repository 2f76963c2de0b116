#include "Runtime/Audio/OpenALTable.h"

#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
// Probing for a device makes the sound libraries below OpenAL (ALSA among
// them) print their own complaints when there is no sound card; the engine
// says once that audio is off, so their lines are kept out of the player's
// output. ALSOFT_LOGLEVEL set in the environment lets them through for
// debugging.
ALCdevice* OpenDeviceQuietly(const ALCchar* name)
{
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr)
        return ::alcOpenDevice(name);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0)
    {
        if (saved >= 0)
            close(saved);
        if (null >= 0)
            close(null);
        return ::alcOpenDevice(name);
    }
    close(null);
    ALCdevice* device = ::alcOpenDevice(name);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return device;
}

OpenALTable MakeDefaultTable()
{
    OpenALTable table = {};
    table.alcOpenDevice = &OpenDeviceQuietly;
    table.alcCloseDevice = &::alcCloseDevice;
    table.alcCreateContext = &::alcCreateContext;
    table.alcDestroyContext = &::alcDestroyContext;
    table.alcMakeContextCurrent = &::alcMakeContextCurrent;
    table.alcProcessContext = &::alcProcessContext;
    table.alcSuspendContext = &::alcSuspendContext;
    table.alcGetCurrentContext = &::alcGetCurrentContext;
    table.alcGetContextsDevice = &::alcGetContextsDevice;
    table.alcGetError = &::alcGetError;

    // The loopback functions are not exported; the library hands them out
    // by name. The names are checked against the extension first so a
    // library without it leaves the entries null.
    if (::alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    {
        table.alcLoopbackOpenDeviceSOFT =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(::alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        table.alcRenderSamplesSOFT =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(::alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    }

    table.alIsExtensionPresent = &::alIsExtensionPresent;
    table.alGetEnumValue = &::alGetEnumValue;
    table.alSpeedOfSound = &::alSpeedOfSound;
    table.alDopplerFactor = &::alDopplerFactor;
    table.alDistanceModel = &::alDistanceModel;

    table.alListenerf = &::alListenerf;
    table.alListenerfv = &::alListenerfv;

    table.alGenSources = &::alGenSources;
    table.alDeleteSources = &::alDeleteSources;
    table.alSourcef = &::alSourcef;
    table.alSourcefv = &::alSourcefv;
    table.alSourcei = &::alSourcei;
    table.alGetSourcei = &::alGetSourcei;
    table.alSourcePlay = &::alSourcePlay;
    table.alSourcePause = &::alSourcePause;
    table.alSourceStop = &::alSourceStop;
    table.alSourceRewind = &::alSourceRewind;
    table.alSourceQueueBuffers = &::alSourceQueueBuffers;
    table.alSourceUnqueueBuffers = &::alSourceUnqueueBuffers;

    table.alGenBuffers = &::alGenBuffers;
    table.alDeleteBuffers = &::alDeleteBuffers;
    table.alIsBuffer = &::alIsBuffer;
    table.alBufferData = &::alBufferData;
    return table;
}

// Read by the streaming thread too, hence atomic.
std::atomic<const OpenALTable*> g_Installed{nullptr};
} // namespace

const OpenALTable& GetDefaultOpenAL()
{
    static const OpenALTable table = MakeDefaultTable();
    return table;
}

const OpenALTable& GetOpenAL()
{
    const OpenALTable* installed = g_Installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : GetDefaultOpenAL();
}

const OpenALTable* InstallOpenAL(const OpenALTable* table)
{
    return g_Installed.exchange(table, std::memory_order_acq_rel);
}
