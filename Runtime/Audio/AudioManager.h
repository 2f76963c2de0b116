#pragma once

#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener;
class AudioSource;
namespace Torvu
{
class GameObject;
}

// The audio subsystem's global manager (manager slot 3). The class start-up
// opens the OpenAL device and context once; the manager holds the global
// volume, the speed of sound and the Doppler factor, keeps the enabled
// sources (by instance ID) and listeners (in registration order), drives
// their updates, pauses and resumes all playback, and owns the pool of
// OpenAL source names that playing sources reuse.
class AudioManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioManager(ObjectCreationMode mode);
    virtual ~AudioManager();

    // Opens OpenAL (or says why not, once, and runs silently).
    static void InitializeClass();
    // Tears the music track and the pooled sources down and closes OpenAL.
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The global volume in force; the stored one (m_Volume) is not changed.
    float GetVolume() const { return m_CurrentVolume; }
    void SetVolume(float volume);
    float GetStoredVolume() const { return m_Volume; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    float GetDopplerFactor() const { return m_DopplerFactor; }

    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }
    // OpenAL source names that the last pause stopped, ascending.
    const std::set<int>& GetPausedSourceIDs() const { return m_PausedSourceIDs; }

    void AddAudioSource(PPtr<AudioSource> source);
    void RemoveAudioSource(PPtr<AudioSource> source);
    // Appends the listener (unlinking it from any list first) and updates it
    // once, so a listener enabled mid-frame places the OpenAL listener at once.
    void AddAudioListener(AudioListener* listener, ListNode<AudioListener>& node);
    void RemoveAudioListener(AudioListener* listener, ListNode<AudioListener>& node);
    const std::set<PPtr<AudioSource>>& GetSources() const { return m_Sources; }
    // The listener OpenAL follows (the earliest registered still enabled); null when none.
    AudioListener* GetActiveListener();

    // Velocity update modes of sources and listeners; any other value is
    // never updated.
    enum
    {
        kUpdateModeAutomatic = 0,
        kUpdateModeFixedStep = 1,
        kUpdateModePerFrame = 2,
    };

    // 1 (fixed step) when the object or an ancestor has a Rigidbody, else 2
    // (per frame).
    int GetAutomaticUpdateMode(Torvu::GameObject* gameObject);
    // The mode a source or listener keeps: an automatic mode is resolved from
    // its game object (it stays automatic while there is no manager or game
    // object); any other value is returned as it is.
    static int ResolveUpdateMode(int mode, Torvu::GameObject* gameObject);
    // Whether a component in `mode` does its moving update in the update of
    // kind `updateKind` (kUpdateModeFixedStep or kUpdateModePerFrame).
    static bool RunsInUpdate(int mode, int updateKind) { return mode == updateKind; }

    void UpdateSourceVolumes();

    // The player loop's entries: the first listener, then every source in
    // ascending instance-ID order.
    virtual void Update();
    virtual void FixedUpdate();

    // Released OpenAL source names; PlayingSource takes the last one first.
    static std::vector<unsigned> m_ReusableOpenALSourceIDs;

    // Whether the class start-up opened a device and a context.
    static bool HasAudio();

    // The start-up and clean-up of OpenAL alone (what InitializeClass and the
    // OpenAL part of CleanupClass run); tests call them under a recording
    // OpenAL table.
    static void OpenAudioDevice();
    static void CloseAudioDevice();

private:
    void InitializeOpenALState();

    float m_Volume;
    float m_CurrentVolume;
    float m_SpeedOfSound;
    float m_DopplerFactor; // stored as "Doppler Factor"
    bool m_IsPaused;
    std::set<PPtr<AudioSource>> m_Sources;
    List<ListNode<AudioListener>> m_Listeners;
    std::set<int> m_PausedSourceIDs;
};

// Manager slot 3; the reference form expects the manager to exist.
AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
