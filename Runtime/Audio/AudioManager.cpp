/*
 * Owns the OpenAL device and context and the state shared by all sounds: volume, pause, speed of
 * sound and Doppler factor. InitializeClass opens the device before a manager is built, whose
 * constructor then probes formats and sets the listener defaults. Each frame and each fixed step,
 * the manager updates the first listener in its list and then the registered sources, working from
 * a copy of the set. CleanupClass undoes the start in reverse: sources go while the context is
 * still current, then the context, then the device.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cstdlib>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Whether the device and context opened at start-up.
bool s_HaveAudio = true;
// The OpenAL context (null when none) and whether device and context are open.
ALCcontext* impl_AlutContext = nullptr;
bool impl_AlutDone = false;

const float kDefaultVolume = 1.0F;
const float kDefaultSpeedOfSound = 343.3F;
const float kDefaultDopplerFactor = 0.0F;
// The stored volume's transfer flag, as stored type trees carry it.
const int kVolumeFlags = 0x800;

// The sources to visit, copied first: an update may enable, disable or
// destroy sources, which changes the set.
std::vector<PPtr<AudioSource>> Snapshot(const std::set<PPtr<AudioSource>>& sources)
{
    return std::vector<PPtr<AudioSource>>(sources.begin(), sources.end());
}

// Pauses a source and records its name only if it is playing now, so a resume does not start
// sounds that were already stopped or paused. Name 0 means that the playback holds no OpenAL
// source. The state starts at 0, so a failed query counts as not playing.
void PauseIfPlaying(unsigned name, std::set<int>& paused)
{
    if (name == 0)
        return;
    const OpenALTable& al = GetOpenAL();
    ALint state = 0;
    al.alGetSourcei(name, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        return;
    paused.insert(static_cast<int>(name));
    al.alSourcePause(name);
}
} // namespace

// OpenAL source names kept for reuse and shared by the whole process. CleanupClass deletes them
// while the context is still current.
std::vector<unsigned> AudioManager::m_ReusableOpenALSourceIDs;

// Requires an existing manager, since the pointer is dereferenced unchecked. Code that may run
// without one uses GetAudioManagerPtr and tests for null.
AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

IMPLEMENT_CLASS(AudioManager, &AudioManager::InitializeClass, &AudioManager::CleanupClass)

bool AudioManager::HasAudio()
{
    return s_HaveAudio && impl_AlutDone;
}

// Set once the class clean-up has run (whether or not closing the device
// worked), so the exit handler does not try, and report, a second time.
static bool s_CleanupClassDone = false;

// The shell ends the process without tearing the engine down: the
// streaming thread still has to stop before the library goes, and the
// device is closed so the library has nothing left to complain about.
static void CloseAudioAtExit()
{
    PlayingSource::SetPauseStreaming(true);
    if (!s_CleanupClassDone)
        AudioManager::CloseAudioDevice();
}

void AudioManager::InitializeClass()
{
    // Opened at most once per process.
    if (impl_AlutDone)
        return;
    OpenAudioDevice();
    // A reopened device needs closing again, so the exit handler is re-armed even though an
    // earlier clean-up had set the flag.
    s_CleanupClassDone = false;
    static bool s_ExitHandlerInstalled = false;
    // Handlers registered with atexit run once per registration, so a second class initialization
    // must not add another.
    if (!s_ExitHandlerInstalled)
    {
        s_ExitHandlerInstalled = true;
        std::atexit(&CloseAudioAtExit);
    }
}

// Takes three steps: device, context, making the context current. A failure at any step releases
// what the earlier ones acquired, prints a message and leaves s_HaveAudio false, so the engine
// goes on without sound.
void AudioManager::OpenAudioDevice()
{
    const OpenALTable& al = GetOpenAL();
    impl_AlutContext = nullptr;
    bool available = false;
    if (ALCdevice* device = al.alcOpenDevice(nullptr))
    {
        if (ALCcontext* context = al.alcCreateContext(device, nullptr))
        {
            if (al.alcMakeContextCurrent(context))
            {
                al.alcProcessContext(context);
                impl_AlutContext = context;
                impl_AlutDone = true;
                available = true;
            }
            else
            {
                printf_console("Failed openal making context active initialization\n");
                // The context goes before its device, because OpenAL refuses to close a device
                // that still has contexts.
                al.alcDestroyContext(context);
                al.alcCloseDevice(device);
            }
        }
        else
        {
            printf_console("Failed OpenAL context initialization\n");
            al.alcCloseDevice(device);
        }
    }
    else
    {
        printf_console("Failed OpenAL device initialization\n");
    }
    s_HaveAudio = available;
    PlayingSource::SetPauseStreaming(false);
}

// The order matters: deleting source names needs a current context, and streaming has to be paused
// before the context is taken away.
void AudioManager::CleanupClass()
{
    SoundEngine_Teardown();
    const OpenALTable& al = GetOpenAL();
    for (unsigned name : m_ReusableOpenALSourceIDs)
        al.alDeleteSources(1, &name);
    // Deleted names must never be handed out again.
    m_ReusableOpenALSourceIDs.clear();
    PlayingSource::SetPauseStreaming(true);
    CloseAudioDevice();
    s_CleanupClassDone = true;
}

void AudioManager::CloseAudioDevice()
{
    // Nothing was opened, or it is already closed, so there is nothing to undo and no failure to
    // report.
    if (!s_HaveAudio || !impl_AlutDone)
        return;
    const OpenALTable& al = GetOpenAL();
    bool closed = false;
    // A context has to stop being current before it can be destroyed.
    if (al.alcMakeContextCurrent(nullptr))
    {
        // Fetched while the context still exists, as the device can't be asked for through a
        // destroyed one.
        ALCdevice* device = al.alcGetContextsDevice(impl_AlutContext);
        al.alcDestroyContext(impl_AlutContext);
        impl_AlutContext = nullptr;
        // The error code tells whether destroying the context worked. Only then is the device
        // closed and impl_AlutDone cleared, which lets InitializeClass open it again.
        if (al.alcGetError(device) == ALC_NO_ERROR)
        {
            al.alcCloseDevice(device);
            impl_AlutDone = false;
            closed = true;
        }
    }
    if (!closed)
        DebugStringToFile("OpenAL cleanup failed", 0, "Runtime/Audio/AudioManager", 137, kError);
}

AudioManager::AudioManager(ObjectCreationMode mode)
    : Super(mode)
    , m_Volume(kDefaultVolume)
    , m_CurrentVolume(kDefaultVolume)
    , m_SpeedOfSound(kDefaultSpeedOfSound)
    , m_DopplerFactor(kDefaultDopplerFactor)
    , m_IsPaused(false)
{
    // Both calls talk to OpenAL and so rely on the context opened by InitializeClass. The second
    // also reads the speed of sound and Doppler factor set in the initializer list.
    AudioClip::InitOpenALFormats();
    InitializeOpenALState();
}

AudioManager::~AudioManager()
{
    // The nodes are members of the listeners, which may outlive the manager, so each is unlinked
    // rather than left pointing into a destroyed list.
    while (!m_Listeners.empty())
        m_Listeners.RemoveNode(m_Listeners.front());
}

void AudioManager::InitializeOpenALState()
{
    const OpenALTable& al = GetOpenAL();
    const ALfloat zero[3] = {0.0F, 0.0F, 0.0F};
    // Facing -z with +y up.
    const ALfloat orientation[6] = {0.0F, 0.0F, -1.0F, 0.0F, 1.0F, 0.0F};
    al.alListenerfv(AL_POSITION, zero);
    al.alListenerfv(AL_VELOCITY, zero);
    al.alListenerfv(AL_ORIENTATION, orientation);
    al.alSpeedOfSound(m_SpeedOfSound);
    al.alDopplerFactor(m_DopplerFactor);
    al.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m_IsPaused = false;
}

// Loading makes the stored volume the current one, replacing whatever SetVolume had set, and then
// passes the loaded values on to OpenAL and the sources.
void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CurrentVolume = m_Volume;
    const OpenALTable& al = GetOpenAL();
    al.alSpeedOfSound(m_SpeedOfSound);
    al.alDopplerFactor(m_DopplerFactor);
    UpdateSourceVolumes();
}

// Changes only the current volume. m_Volume, the stored value, stays as it is, so a volume set
// during play is not saved.
void AudioManager::SetVolume(float volume)
{
    m_CurrentVolume = volume;
    UpdateSourceVolumes();
}

void AudioManager::UpdateSourceVolumes()
{
    for (const PPtr<AudioSource>& reference : Snapshot(m_Sources))
    {
        // An earlier source in this loop may have removed this one from the set, and the copy
        // would still list it.
        if (m_Sources.count(reference) == 0)
            continue;
        if (AudioSource* source = reference)
            source->UpdateListenerVolume();
    }
}

// Pausing records and pauses the playing sources, silences the listener, suspends the context and
// stops streaming. Resuming restarts the recorded sources before the context runs again and the
// gain returns.
void AudioManager::SetPause(bool pause)
{
    const OpenALTable& al = GetOpenAL();
    if (pause)
    {
        // A pause while paused keeps the record of the first one, so that
        // the resume restarts what the first pause stopped; sources started
        // in between are added.
        if (!m_IsPaused)
            m_PausedSourceIDs.clear();
        m_IsPaused = true;
        for (const PPtr<AudioSource>& reference : Snapshot(m_Sources))
        {
            AudioSource* source = reference;
            if (source == nullptr)
                continue;
            PauseIfPlaying(source->GetMainPlayingSource().GetSourceID(), m_PausedSourceIDs);
            // One-shot sounds play on their own OpenAL sources, so pausing the main one does not
            // stop them.
            for (const AudioSource::OneShotSound* shot : source->GetOneShots())
                PauseIfPlaying(shot->m_Source.GetSourceID(), m_PausedSourceIDs);
        }
        al.alListenerf(AL_GAIN, 0.0F);
        if (impl_AlutContext != nullptr)
            al.alcSuspendContext(impl_AlutContext);
        PlayingSource::SetPauseStreaming(true);
    }
    else
    {
        m_IsPaused = false;
        for (int name : m_PausedSourceIDs)
        {
            // A name stopped during the pause may have gone back to the pool
            // and been handed to another playback since: only a source that
            // is still paused is ours to restart.
            const ALuint source = static_cast<ALuint>(name);
            ALint state = 0;
            al.alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED)
                al.alSourcePlay(source);
        }
        m_PausedSourceIDs.clear();
        if (impl_AlutContext != nullptr)
            al.alcProcessContext(impl_AlutContext);
        // Full gain is right here whatever the volume, because the volume reaches the sources
        // through UpdateSourceVolumes; the listener gain only switches between 0 and 1 for the
        // pause.
        al.alListenerf(AL_GAIN, 1.0F);
        PlayingSource::SetPauseStreaming(false);
    }
}

void AudioManager::AddAudioSource(PPtr<AudioSource> source)
{
    // The set ignores a source that is already registered. One added during an update pass is
    // first visited in the next pass, since the running one uses its copy.
    m_Sources.insert(source);
}

void AudioManager::RemoveAudioSource(PPtr<AudioSource> source)
{
    m_Sources.erase(source);
}

void AudioManager::AddAudioListener(AudioListener* listener, ListNode<AudioListener>& node)
{
    // Joins at the back, so a listener enabled earlier stays the active one until it leaves the
    // list.
    m_Listeners.push_back(node);
    listener->Update();
}

void AudioManager::RemoveAudioListener(AudioListener*, ListNode<AudioListener>& node)
{
    m_Listeners.RemoveNode(node);
}

AudioListener* AudioManager::GetActiveListener()
{
    return m_Listeners.empty() ? nullptr : m_Listeners.front().GetData();
}

// Walks from the object up through its parents and picks the fixed step if it meets a Rigidbody,
// else per frame. A listener on a camera whose grandparent has a Rigidbody therefore gets the
// fixed step, as physics moves it there. An object without a transform ends the walk.
int AudioManager::GetAutomaticUpdateMode(Torvu::GameObject* gameObject)
{
    while (gameObject != nullptr)
    {
        if (gameObject->QueryComponentImplementation(ClassID(Rigidbody)) != nullptr)
            return kUpdateModeFixedStep;
        Transform* transform = gameObject->QueryComponent<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return kUpdateModePerFrame;
}

// An explicit mode passes through unchanged. Without a manager or a game object the mode stays
// automatic, so a caller that stores the result asks again at its next update.
int AudioManager::ResolveUpdateMode(int mode, Torvu::GameObject* gameObject)
{
    if (mode != kUpdateModeAutomatic)
        return mode;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || gameObject == nullptr)
        return mode;
    return manager->GetAutomaticUpdateMode(gameObject);
}

// The listener goes first, so the sources are updated against its position for this frame.
void AudioManager::Update()
{
    if (AudioListener* listener = GetActiveListener())
        listener->Update();
    for (const PPtr<AudioSource>& reference : Snapshot(m_Sources))
    {
        if (m_Sources.count(reference) == 0)
            continue;
        if (AudioSource* source = reference)
            source->Update();
    }
}

// Mirrors Update for the fixed step. A listener gets both calls, and its velocity update mode
// decides which one does the work.
void AudioManager::FixedUpdate()
{
    if (AudioListener* listener = GetActiveListener())
        listener->FixedUpdate();
    for (const PPtr<AudioSource>& reference : Snapshot(m_Sources))
    {
        if (m_Sources.count(reference) == 0)
            continue;
        if (AudioSource* source = reference)
            source->FixedUpdate();
    }
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the stored volume is transferred; AwakeFromLoad derives the current one from it.
    transfer.Transfer(m_Volume, "m_Volume", kVolumeFlags);
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
