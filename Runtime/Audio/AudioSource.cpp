/*
 * Plays one clip through a held OpenAL source and overlapping extra shots through sources of their
 * own, all placed at the object's transform. Play and PlayOneShot get a source through Setup, push
 * the settings with SetupState, place it and start it. Setters store a value and forward it to the
 * sources it affects that currently hold a name; a name of 0 means there is nothing to talk to.
 * Gains are scaled by the listener factor on the way out, while the members keep the unscaled
 * values. DoUpdate, driven by either Update or FixedUpdate, then moves the sources and retires
 * those that have ended.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"

namespace
{
// Marks the plain settings for the type tree only.
const int kSettingFlags = kSettingFieldMask;

// Due at once; run at the next mode-2 point of the frame (after the scripts'
// update or late update).
const float kPlayOnAwakeDelay = -10.0F;
const int kPlayOnAwakeMode = 2;

float ClampPitch(float pitch)
{
    if (pitch < AudioSource::kMinPitch)
        return AudioSource::kMinPitch;
    if (pitch > AudioSource::kMaxPitch)
        return AudioSource::kMaxPitch;
    return pitch;
}
} // namespace

// The order here is the stored order, and the strings are the names under which the data is found,
// so changing either breaks existing data. The ignore-listener flag is not transferred, so a
// loaded source starts with the constructor's false.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The clip is an asset: cloning a source shares it.
    transfer.Transfer(m_AudioClip, "m_audioClip", kDontRemapReferenceMask);
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kSettingFlags);
    // Pads after the single bool so that the floats that follow start on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume", kSettingFlags);
    transfer.Transfer(m_Pitch, "m_Pitch", kSettingFlags);
    transfer.Transfer(m_MinVolume, "m_MinVolume");
    transfer.Transfer(m_MaxVolume, "m_MaxVolume");
    transfer.Transfer(m_RolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
}

AudioSource::AudioSource(ObjectCreationMode mode)
    : Super(mode)
    , m_LastPosition(0.0F, 0.0F, 0.0F)
    , m_Pitch(1.0F)
    , m_Volume(1.0F)
    , m_MinVolume(0.0F)
    , m_MaxVolume(1.0F)
    , m_RolloffFactor(0.1F)
    , m_Loop(false)
    , m_IgnoreListenerVolume(false)
    , m_PlayOnAwake(true)
    , m_VelocityUpdateMode(0)
{
    // Set in the body because the member belongs to a base class and cannot appear in the
    // initialiser list.
    m_Enabled = true;
}

AudioSource::~AudioSource()
{
    // The list holds raw owning pointers, so this call is what frees the shots still in it.
    StopOneShots();
    m_Source.Stop();
    // The behaviour's destructor can no longer reach our RemoveFromManager,
    // and the manager must not keep a destroyed source.
    if (IsAddedToManager())
        RemoveFromManager();
}

// Loaded data bypasses SetPitch, so the pitch range is enforced again here.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Pitch = ClampPitch(m_Pitch);
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Changed properties reach a sound that is already running.
    if ((mode & kDidLoadFromDisk) == 0 && m_Source.GetSourceID() != 0)
        SetupState(m_Source, m_Volume, m_Loop);
    // Runs in every mode, so changing a property of a live source also cuts off its one-shots.
    StopOneShots();
}

void AudioSource::Activate()
{
    Super::Activate();
}

void AudioSource::Deactivate(Torvu::DeactivateOperation operation)
{
    // Objects that survive a level load keep playing and stay registered.
    if (operation == Torvu::kDeactivateForLevelLoad)
        return;
    Super::Deactivate(operation);
    m_Source.Stop();
    StopOneShots();
}

void AudioSource::AddToManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioSource(PPtr<AudioSource>(this));
    // The start is deferred rather than made here, and PlayOnAwakeDelayed checks the conditions
    // again, since they can change before it runs.
    if (m_PlayOnAwake && IsWorldPlaying())
        CallDelayed(&AudioSource::PlayOnAwakeDelayed, PPtr<Object>(this), kPlayOnAwakeDelay, nullptr, 0.0F, nullptr,
                    kPlayOnAwakeMode);
}

void AudioSource::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(PPtr<AudioSource>(this));
}

// Doing nothing is the normal outcome if the source is gone, is already playing, sits on an
// inactive object or has had play-on-awake switched off since the call was scheduled.
void AudioSource::PlayOnAwakeDelayed(Object* object, void*)
{
    AudioSource* source = static_cast<AudioSource*>(object);
    if (source == nullptr || !IsWorldPlaying() || source->IsPlaying())
        return;
    Torvu::GameObject* gameObject = source->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !source->m_PlayOnAwake)
        return;
    source->Play();
}

// Multiplier applied to every gain sent out. Without a manager it is 1, so volumes pass through
// unscaled.
float AudioSource::GetListenerFactor() const
{
    if (m_IgnoreListenerVolume)
        return 1.0F;
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 1.0F;
}

// Minimum and maximum gain are scaled along with the gain itself, so the limits keep their
// proportion to it. With volume 0.5, maximum 0.8 and listener 0.5, OpenAL receives gain 0.25 and
// maximum 0.4. The source must already hold a name.
void AudioSource::SetupState(PlayingSource& source, float volume, bool loop)
{
    const float listener = GetListenerFactor();
    const OpenALTable& al = GetOpenAL();
    const ALuint name = source.GetSourceID();
    source.SetVolume(volume * listener);
    al.alSourcef(name, AL_GAIN, volume * listener);
    al.alSourcef(name, AL_MIN_GAIN, m_MinVolume * listener);
    al.alSourcef(name, AL_MAX_GAIN, m_MaxVolume * listener);
    al.alSourcef(name, AL_ROLLOFF_FACTOR, m_RolloffFactor);
    al.alSourcef(name, AL_PITCH, m_Pitch);
    source.SetLooping(loop);
}

bool AudioSource::Setup(AudioClip* clip, PlayingSource& source, float volume, bool loop)
{
    // On failure no state is sent, because there may be no name to send it to.
    if (!source.Setup(clip, loop))
        return false;
    SetupState(source, volume, loop);
    // A per-frame source is placed at once.
    Update();
    return true;
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

void AudioSource::Play()
{
    // A source that still holds a name is reused as it is; only a missing one is set up.
    if (m_Source.GetSourceID() == 0)
    {
        Setup(m_AudioClip, m_Source, m_Volume, m_Loop);
        // The name decides, not Setup's result: without one there is nothing to position or start.
        if (m_Source.GetSourceID() == 0)
            return;
    }
    UpdatePosition(m_Source.GetSourceID());
    m_Source.Play();
    // Sends the gain again with the current listener factor, which may have changed since a reused
    // source was set up. It also refreshes the one-shots and marks the object dirty.
    SetVolume(m_Volume);
}

void AudioSource::Pause()
{
    m_Source.Pause();
}

void AudioSource::Stop()
{
    m_Source.Stop();
}

bool AudioSource::IsPlaying()
{
    if (m_Source.GetSourceID() == 0)
        return false;
    return m_Source.IsPlaying();
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // Native clips play only on the single music track, which a one-shot
    // must not take over; such a shot is discarded before it holds a name.
    if (clip != nullptr && clip->IsAppleNative())
        return;
    OneShotSound* shot = new OneShotSound(clip);
    // The scale is multiplied in here for the first gain and stored below, because later volume
    // changes recompute the gain from it. Scale 0.5, volume 0.5 and listener 0.8 give 0.2.
    Setup(clip, shot->m_Source, volumeScale * m_Volume, false);
    shot->m_VolumeScale = volumeScale;
    const unsigned name = shot->m_Source.GetSourceID();
    if (name == 0)
    {
        DestroyOneShot(shot);
        return;
    }
    UpdatePosition(name);
    // Through Play, so the shot counts as started and is retired once it ends.
    shot->m_Source.Play();
    // Only started shots enter the list, so the update that Setup triggers cannot see this one
    // before it plays.
    m_OneShots.push_back(shot);
}

// Does not touch the list: the caller must have removed the shot already, or never added it.
void AudioSource::DestroyOneShot(OneShotSound* shot)
{
    // A retired shot holds no source; one that still does gives it back.
    shot->m_Source.Cleanup();
    delete shot;
}

void AudioSource::StopOneShots()
{
    const OpenALTable& al = GetOpenAL();
    for (OneShotSound* shot : m_OneShots)
    {
        const unsigned name = shot->m_Source.GetSourceID();
        if (name != 0)
        {
            al.alSourceStop(name);
            shot->m_Source.Cleanup();
        }
        delete shot;
    }
    m_OneShots.clear();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int instanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    // Assigning the clip already in use returns early, so it does not interrupt the sound. Null
    // counts as ID 0.
    if (instanceID == m_AudioClip.GetInstanceID())
        return;
    m_Source.Stop();
    m_AudioClip.SetInstanceID(instanceID);
    SetDirty();
}

void AudioSource::SetVolume(float volume)
{
    const float listener = GetListenerFactor();
    const OpenALTable& al = GetOpenAL();
    m_Source.SetVolume(volume * listener);
    if (m_Source.GetSourceID() != 0)
        al.alSourcef(m_Source.GetSourceID(), AL_GAIN, volume * listener);
    // One-shots follow the source's volume while they play, each keeping its own scale.
    for (OneShotSound* shot : m_OneShots)
    {
        if (shot->m_Source.GetSourceID() != 0)
            al.alSourcef(shot->m_Source.GetSourceID(), AL_GAIN, volume * shot->m_VolumeScale * listener);
    }
    m_Volume = volume;
    SetDirty();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    SetVolume(m_Volume);
}

void AudioSource::SetMinVolume(float volume)
{
    m_MinVolume = volume;
    // The limits are sent scaled by the listener factor, so the shared refresh is used instead of
    // sending the raw value.
    UpdateListenerVolume();
    SetDirty();
}

void AudioSource::SetMaxVolume(float volume)
{
    m_MaxVolume = volume;
    UpdateListenerVolume();
    SetDirty();
}

void AudioSource::SetPitch(float pitch)
{
    pitch = ClampPitch(pitch);
    const OpenALTable& al = GetOpenAL();
    if (m_Source.GetSourceID() != 0)
        al.alSourcef(m_Source.GetSourceID(), AL_PITCH, pitch);
    for (OneShotSound* shot : m_OneShots)
    {
        if (shot->m_Source.GetSourceID() != 0)
            al.alSourcef(shot->m_Source.GetSourceID(), AL_PITCH, pitch);
    }
    m_Pitch = pitch;
    SetDirty();
}

void AudioSource::SetRolloffFactor(float factor)
{
    m_RolloffFactor = factor;
    const OpenALTable& al = GetOpenAL();
    if (m_Source.GetSourceID() != 0)
        al.alSourcef(m_Source.GetSourceID(), AL_ROLLOFF_FACTOR, factor);
    for (OneShotSound* shot : m_OneShots)
    {
        if (shot->m_Source.GetSourceID() != 0)
            al.alSourcef(shot->m_Source.GetSourceID(), AL_ROLLOFF_FACTOR, factor);
    }
    SetDirty();
}

// Affects the main source only; one-shots are always set up without looping.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Source.SetLooping(loop);
    SetDirty();
}

// Read when the source is registered and again when the delayed start runs. Turning it off in
// between cancels the start; turning it on after registration schedules nothing.
void AudioSource::SetPlayOnAwake(bool playOnAwake)
{
    m_PlayOnAwake = playOnAwake;
    SetDirty();
}

// Recomputes all three gains from the unscaled members, so repeated calls do not accumulate the
// factor.
void AudioSource::UpdateListenerVolume()
{
    const float listener = GetListenerFactor();
    const OpenALTable& al = GetOpenAL();
    m_Source.SetVolume(m_Volume * listener);
    if (const unsigned name = m_Source.GetSourceID())
    {
        al.alSourcef(name, AL_GAIN, m_Volume * listener);
        al.alSourcef(name, AL_MIN_GAIN, m_MinVolume * listener);
        al.alSourcef(name, AL_MAX_GAIN, m_MaxVolume * listener);
    }
    for (OneShotSound* shot : m_OneShots)
    {
        if (const unsigned name = shot->m_Source.GetSourceID())
        {
            al.alSourcef(name, AL_GAIN, m_Volume * shot->m_VolumeScale * listener);
            al.alSourcef(name, AL_MIN_GAIN, m_MinVolume * listener);
            al.alSourcef(name, AL_MAX_GAIN, m_MaxVolume * listener);
        }
    }
}

// Without a clip or a held source the request is dropped, not remembered for the next Play.
void AudioSource::SetSecPosition(float seconds)
{
    AudioClip* clip = m_AudioClip;
    if (clip == nullptr || m_Source.GetSourceID() == 0)
        return;
    if (m_Source.IsStream())
    {
        m_Source.StreamTimeSeek(seconds);
        return;
    }
    // Truncated toward zero; offsets that no int can hold (and NaN) are not
    // converted, since that conversion is undefined.
    const float offset = static_cast<float>(clip->GetFrequency()) * seconds;
    // At 44100 Hz, 1.5 seconds gives sample 66150, while 50000 seconds gives about 2.2 billion and
    // is ignored.
    if (!(offset > -2147483648.0F && offset < 2147483648.0F))
        return;
    GetOpenAL().alSourcei(m_Source.GetSourceID(), AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
}

float AudioSource::GetSecPosition() const
{
    if (m_Source.GetSourceID() == 0)
        return 0.0F;
    if (m_Source.IsStream())
        return m_Source.StreamTimeTell();
    AudioClip* clip = m_AudioClip;
    // A frequency of zero or less would make the division below meaningless. Otherwise offset
    // 22050 at 44100 Hz reads as 0.5 seconds.
    if (clip == nullptr || clip->GetFrequency() <= 0)
        return 0.0F;
    ALint offset = 0;
    GetOpenAL().alGetSourcei(m_Source.GetSourceID(), AL_SAMPLE_OFFSET, &offset);
    return static_cast<float>(offset) / static_cast<float>(clip->GetFrequency());
}

Vector3f AudioSource::GetOpenALPosition() const
{
    Transform* transform = QueryComponent<Transform>();
    Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    // OpenAL's coordinates are right-handed, so z is mirrored: (1, 2, 3) becomes (1, 2, -3).
    // DoUpdate takes velocity from these mirrored positions, so it needs no flip of its own.
    position.z = -position.z;
    return position;
}

void AudioSource::UpdatePosition(unsigned sourceName)
{
    if (sourceName == 0)
        return;
    const Vector3f position = GetOpenALPosition();
    GetOpenAL().alSourcefv(sourceName, AL_POSITION, position.GetPtr());
}

void AudioSource::DoUpdate()
{
    if (m_Source.GetSourceID() == 0 && m_OneShots.empty())
        return;

    const Vector3f position = GetOpenALPosition();
    TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0F;
    // Moving 0.5 units in a 0.02 second step gives 0.5 * 50 = 25 units per second. Without a time
    // manager the factor is 0 and the sources count as still.
    Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    // Faster than 1000 units per second is a jump, not a move (NaN too).
    if (!(Dot(velocity, velocity) <= kMaxVelocitySquared))
        velocity = Vector3f(0.0F, 0.0F, 0.0F);

    const OpenALTable& al = GetOpenAL();
    // The cleanup check comes second and may release the source; when it reports that, nothing
    // more is sent to it.
    if (m_Source.GetSourceID() != 0 && !m_Source.CleanupIfStopped())
    {
        al.alSourcefv(m_Source.GetSourceID(), AL_POSITION, position.GetPtr());
        al.alSourcefv(m_Source.GetSourceID(), AL_VELOCITY, velocity.GetPtr());
    }

    size_t index = 0;
    while (index < m_OneShots.size())
    {
        OneShotSound* shot = m_OneShots[index];
        if (shot->m_Source.GetSourceID() != 0)
            shot->m_Source.CleanupIfStopped();
        // The name is read again because the cleanup above may just have released it.
        if (const unsigned name = shot->m_Source.GetSourceID())
        {
            al.alSourcefv(name, AL_POSITION, position.GetPtr());
            al.alSourcefv(name, AL_VELOCITY, velocity.GetPtr());
            index++;
            continue;
        }
        // The last shot fills the gap, so order is not kept. The index stays put so that the moved
        // shot is handled next.
        m_OneShots[index] = m_OneShots.back();
        m_OneShots.pop_back();
        DestroyOneShot(shot);
    }
}

// Update and FixedUpdate both resolve the mode first, then each calls DoUpdate only if the mode
// assigns the work to it. Velocity is a difference between successive DoUpdate calls, so it
// depends on them coming at the matching step.
void AudioSource::Update()
{
    m_VelocityUpdateMode = AudioManager::ResolveUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr());
    if (AudioManager::RunsInUpdate(m_VelocityUpdateMode, AudioManager::kUpdateModePerFrame))
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    m_VelocityUpdateMode = AudioManager::ResolveUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr());
    if (AudioManager::RunsInUpdate(m_VelocityUpdateMode, AudioManager::kUpdateModeFixedStep))
        DoUpdate();
}

IMPLEMENT_CLASS(AudioSource, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
