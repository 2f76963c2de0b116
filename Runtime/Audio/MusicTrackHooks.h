#pragma once

class AudioClip;

// The background music track that plays natively compressed clips is not
// built yet; playing sources of native clips and the audio clean-up call it
// through this table (Runtime/Utilities/Hooks.h). Until the music track
// installs it, every call is skipped: native clips stay silent and report not
// playing.
struct MusicTrackHooks
{
    void (*teardown)() = nullptr;                                      // SoundEngine_Teardown
    bool (*isBackgroundMusicPlaying)() = nullptr;                      // SoundEngine_IsBackgroundMusicPlaying
    AudioClip* (*getBackgroundMusicClip)() = nullptr;                  // SoundEngine_GetBackgroundMusicClip
    void (*loadBackgroundMusicTrack)(AudioClip* clip, bool) = nullptr; // SoundEngine_LoadBackgroundMusicTrack
    void (*setBackgroundMusicLooping)(bool loop) = nullptr;            // SoundEngine_SetBackgroundMusicLooping
    void (*startBackgroundMusic)() = nullptr;                          // SoundEngine_StartBackgroundMusic
    void (*pauseBackgroundMusic)() = nullptr;                          // SoundEngine_PauseBackgroundMusic
    void (*stopBackgroundMusic)(bool) = nullptr;                       // SoundEngine_StopBackgroundMusic
    void (*setMasterVolume)(float volume) = nullptr;                   // SoundEngine_SetMasterVolume
};
