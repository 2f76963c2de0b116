/*
 * Connects the audio manager to the player through one table that holds its classes, its pause
 * hook and two timed steps, and looks the manager up afresh on each call.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/RegisterAudioClasses.h"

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

const RuntimeModule& GetAudioModule()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Audio";
        module.classes = &GetAudioClasses;
        module.setPause = &AudioSetPause;
        module.steps = {
            {PlayerPhase::kFixedStepStart, &AudioFixedUpdate},
            {PlayerPhase::kAudio, &AudioUpdate},
        };
        return module;
    }();
    return kModule;
}
