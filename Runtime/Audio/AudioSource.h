#pragma once

#include <vector>

#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class AudioClip;

// Plays an AudioClip at its game object's position: one main playback for
// Play/Pause/Stop and one more per running one-shot. While enabled and active
// it is registered with the AudioManager, which moves it every frame or fixed
// step (its velocity update mode) and lets it release finished playbacks. Its
// gains are its own volume times the global volume (unless it ignores that).
class AudioSource : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // A PlayOneShot in flight; owned by m_OneShots.
    struct OneShotSound
    {
        explicit OneShotSound(AudioClip* clip)
            : m_VolumeScale(1.0F)
            , m_Clip(clip)
        {
        }
        float m_VolumeScale;
        PlayingSource m_Source;
        PPtr<AudioClip> m_Clip;
    };

    // Moves above this speed (units per second, squared) are taken as jumps
    // and get no velocity.
    static constexpr float kMaxVelocitySquared = 1000000.0F;
    static constexpr float kMinPitch = 0.1F;
    static constexpr float kMaxPitch = 10.0F;

    explicit AudioSource(ObjectCreationMode mode);
    virtual ~AudioSource();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the pitch to 0.1..10.
    virtual void CheckConsistency() override;
    virtual void Activate() override;
    // A level load's deactivation (operation 1) changes nothing; any other
    // stops the main playback and the one-shots.
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;
    // Called by the AudioManager: the moving update runs per frame (mode 2)
    // or per fixed step (mode 1).
    virtual void Update() override;
    virtual void FixedUpdate() override;
    // Registered with the AudioManager instead of the behaviour managers.
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying();
    // Starts the clip on a playback of its own; never loops.
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void StopOneShots();

    AudioClip* GetAudioClip() const;
    PPtr<AudioClip> GetAudioClipReference() const { return m_AudioClip; }
    // Assigning the clip already set does not interrupt the sound.
    void SetAudioClip(AudioClip* clip);

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Clamped to 0.1..10.
    void SetPitch(float pitch);
    float GetMinVolume() const { return m_MinVolume; }
    void SetMinVolume(float volume);
    float GetMaxVolume() const { return m_MaxVolume; }
    void SetMaxVolume(float volume);
    float GetRolloffFactor() const { return m_RolloffFactor; }
    void SetRolloffFactor(float factor);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    // 0 automatic, 1 fixed step, 2 per frame; other values are never updated.
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    void SetSecPosition(float seconds);
    float GetSecPosition() const;

    // Re-applies the global volume to every gain (AudioManager::UpdateSourceVolumes).
    void UpdateListenerVolume();

    // Scheduled by AddToManager for the next mode-2 point of the frame.
    static void PlayOnAwakeDelayed(Object* object, void* userData);

    // Read-only views for the AudioManager's pause and for tests.
    const PlayingSource& GetMainPlayingSource() const { return m_Source; }
    const std::vector<OneShotSound*>& GetOneShots() const { return m_OneShots; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

private:
    // The listener factor: 1 when ignoring the global volume, else that volume.
    float GetListenerFactor() const;
    void SetupState(PlayingSource& source, float volume, bool loop);
    bool Setup(AudioClip* clip, PlayingSource& source, float volume, bool loop);
    void UpdatePosition(unsigned sourceName);
    // The world position with z negated (OpenAL's z points the other way).
    Vector3f GetOpenALPosition() const;
    void DoUpdate();
    static void DestroyOneShot(OneShotSound* shot);

    PlayingSource m_Source;
    PPtr<AudioClip> m_AudioClip; // "m_audioClip"
    Vector3f m_LastPosition;
    float m_Pitch;               // "m_Pitch"
    float m_Volume;              // "m_Volume"
    float m_MinVolume;           // "m_MinVolume"
    float m_MaxVolume;           // "m_MaxVolume"
    float m_RolloffFactor;       // "m_RolloffFactor"
    bool m_Loop;                 // "Loop"
    bool m_IgnoreListenerVolume; // not stored
    bool m_PlayOnAwake;          // "m_PlayOnAwake"
    int m_VelocityUpdateMode;    // not stored
    std::vector<OneShotSound*> m_OneShots;
};
