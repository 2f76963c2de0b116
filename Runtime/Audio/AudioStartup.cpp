/*
 * Looks the audio manager up again on each call and forwards to it, so a missing one just drops
 * the call.
 */
#include "Runtime/Audio/AudioStartup.h"

#include "Runtime/Audio/AudioManager.h"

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
