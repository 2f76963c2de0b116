#pragma once

// Helpers shared by the playing-source, audio-source, listener and loopback
// tests: clips made in memory, game objects with audio components, and a
// stand-in stream decoder that hands out PCM so decoded streams (which the
// Vorbis decoder of this build cannot start) can be driven.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"

namespace AudioTest
{
// 16-bit mono samples of a sine wave.
inline std::vector<uint8_t> SineMono16(float frequency, int sampleRate, int sampleCount, float amplitude = 0.5F)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(sampleCount) * 2);
    const double kTwoPi = 6.283185307179586;
    for (int i = 0; i < sampleCount; i++)
    {
        const double value = amplitude * std::sin(kTwoPi * frequency * i / sampleRate);
        const int16_t sample = static_cast<int16_t>(std::lround(value * 32767.0));
        std::memcpy(&bytes[static_cast<size_t>(i) * 2], &sample, 2);
    }
    return bytes;
}

// A clip holding `bytes` in the given format; destroyed by the owner (or the
// ObjectScope below).
inline AudioClip* MakeClip(int format, int frequency, const std::vector<uint8_t>& bytes)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::GetClassIDStatic()));
    clip->Reset();
    const int bytesPerSecond = frequency * ((format == AudioClip::kFormatMono16 || format == AudioClip::kFormatStereo8)
                                                ? 2
                                                : (format == AudioClip::kFormatStereo16 ? 4 : 1));
    const float length = bytesPerSecond > 0 ? static_cast<float>(bytes.size()) / bytesPerSecond : 0.0F;
    EXPECT_TRUE(clip->SetData(format, frequency, static_cast<int>(bytes.size()), length,
                              bytes.empty() ? nullptr : bytes.data()));
    return clip;
}

// Objects made by a test, destroyed when the scope ends: first the game
// objects (made by the physics tests' PhysicsObjectScope, with their
// components), then the kept objects, newest first.
class ObjectScope
{
public:
    ObjectScope()
        : m_GameObjects(new PhysicsObjectScope)
    {
    }
    ~ObjectScope()
    {
        m_GameObjects.reset();
        for (auto i = m_IDs.rbegin(); i != m_IDs.rend(); ++i)
            DestroyObject(Object::IDToPointer(*i));
    }
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

    template<class T>
    T* Keep(T* object)
    {
        m_IDs.push_back(object->GetInstanceID());
        return object;
    }

    AudioClip* Clip(int format, int frequency, const std::vector<uint8_t>& bytes)
    {
        return Keep(MakeClip(format, frequency, bytes));
    }

    // A game object with a Transform at `position` (local below `parent`)
    // and the listed components; active unless told otherwise.
    Torvu::GameObject& Make(const std::string& name, std::initializer_list<int> classIDs,
                            const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F), Transform* parent = nullptr,
                            bool activate = true)
    {
        return m_GameObjects->Make(name, classIDs, position, parent, activate);
    }

private:
    std::unique_ptr<PhysicsObjectScope> m_GameObjects;
    std::vector<int> m_IDs;
};

// A decoder for decoded streams that hands out the clip's bytes as PCM of a
// fixed format. Reads are cut to `maxRead` bytes (as a real decoder returns
// what one packet holds); `failAfter` bytes into the data it reports an
// error instead (negative: never), or, with `overclaim`, claims one byte more
// than it was given room for.
struct PcmDecoderSettings
{
    int alFormat = 0x1101; // AL_FORMAT_MONO16
    int frequency = 44100;
    int maxRead = 4096;
    long failAfter = -1;
    bool overclaim = false;
    // Counters the tests look at.
    int opened = 0;
    int closed = 0;
    int rewinds = 0;
    double seekedTo = -1.0;
};

inline PcmDecoderSettings& PcmDecoder()
{
    static PcmDecoderSettings settings;
    return settings;
}

struct PcmDecoderState
{
    const uint8_t* data;
    int size;
    int position;
};

inline void* PcmOpen(const uint8_t* data, int size, int* alFormat, int* frequency)
{
    PcmDecoderSettings& settings = PcmDecoder();
    settings.opened++;
    *alFormat = settings.alFormat;
    *frequency = settings.frequency;
    return new PcmDecoderState{data, size, 0};
}

inline int PcmRead(void* decoder, void* out, int bytes, int* section)
{
    PcmDecoderState* state = static_cast<PcmDecoderState*>(decoder);
    const PcmDecoderSettings& settings = PcmDecoder();
    *section = 0;
    if (settings.failAfter >= 0 && state->position >= settings.failAfter)
        return settings.overclaim ? bytes + 1 : -1;
    int count = state->size - state->position;
    if (count > bytes)
        count = bytes;
    if (count > settings.maxRead)
        count = settings.maxRead;
    if (count <= 0)
        return 0;
    std::memcpy(out, state->data + state->position, static_cast<size_t>(count));
    state->position += count;
    return count;
}

inline void PcmRewind(void* decoder)
{
    PcmDecoder().rewinds++;
    static_cast<PcmDecoderState*>(decoder)->position = 0;
}

inline void PcmClose(void* decoder)
{
    PcmDecoder().closed++;
    delete static_cast<PcmDecoderState*>(decoder);
}

inline double PcmGetTime(void* decoder)
{
    const PcmDecoderState* state = static_cast<PcmDecoderState*>(decoder);
    return state->position / 2.0 / PcmDecoder().frequency;
}

inline void PcmSetTime(void* decoder, double seconds)
{
    PcmDecoder().seekedTo = seconds;
    PcmDecoderState* state = static_cast<PcmDecoderState*>(decoder);
    const double position = seconds * PcmDecoder().frequency * 2.0;
    state->position = position <= 0.0 ? 0 : (position >= state->size ? state->size : static_cast<int>(position) & ~1);
}

inline const StreamDecoderHooks& PcmDecoderHooks()
{
    static const StreamDecoderHooks hooks = {&PcmOpen, &PcmRead, &PcmRewind, &PcmClose, &PcmGetTime, &PcmSetTime};
    return hooks;
}

// Installs the PCM decoder for a test and resets its settings and counters.
class ScopedPcmDecoder
{
public:
    ScopedPcmDecoder()
        : m_Hooks(&PcmDecoderHooks())
    {
        PcmDecoder() = PcmDecoderSettings();
    }

private:
    ScopedHooks<StreamDecoderHooks> m_Hooks;
};
} // namespace AudioTest
