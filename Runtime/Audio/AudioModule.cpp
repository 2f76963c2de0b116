#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/MusicTrackHooks.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/Utilities/Hooks.h"

void AudioFixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

void AudioSetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause);
}

namespace
{
void InstallMusicTrackHooks()
{
    InstallHooks(&GetMusicTrackHooks());
}
} // namespace

const RuntimeModule& GetAudioModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Audio";
        module.classes = &GetAudioClasses;
        module.setPause = &AudioSetPause;
        module.steps = {
            {PlayerPhase::kScriptRuntimeStarted, &InstallMusicTrackHooks},
            {PlayerPhase::kFixedStepStart, &AudioFixedUpdate},
            {PlayerPhase::kAudio, &AudioUpdate},
        };
        return module;
    }();
    return kModule;
}
