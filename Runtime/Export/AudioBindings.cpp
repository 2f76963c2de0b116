// Hand-written internal calls of the audio classes: the listener's static
// volume and pause (the audio manager's) and the source's one-shot.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Audio/AudioManager.h"

float AudioListener_Get_Custom_PropVolume()
{
    return GetAudioManager().GetVolume();
}

void AudioListener_Set_Custom_PropVolume(float value)
{
    GetAudioManager().SetVolume(value);
}

ScriptingBoolResult AudioListener_Get_Custom_PropPause()
{
    return GetAudioManager().IsPaused() ? 1 : 0;
}

void AudioListener_Set_Custom_PropPause(ScriptingBool value)
{
    GetAudioManager().SetPause(value != 0);
}

void AudioSource_CUSTOM_PlayOneShot(Reference<AudioSource> self, Reference<AudioClip> clip, float volumeScale)
{
    // Both resolve before anything plays: a null clip raises and nothing
    // starts.
    AudioSource* source = self.GetReference();
    AudioClip* shot = clip.GetReference();
    source->PlayOneShot(shot, volumeScale);
}
