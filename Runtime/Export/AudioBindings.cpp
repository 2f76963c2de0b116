// Hand-written internal calls of the audio classes: the listener's static
// volume and pause (the audio manager's) and the source's one-shot.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Audio/AudioManager.h"

void AudioSource_CUSTOM_PlayOneShot(Reference<AudioSource> self, Reference<AudioClip> clip, float volumeScale)
{
    // Both resolve before anything plays: a null clip raises and nothing
    // starts.
    AudioSource* source = self.GetReference();
    AudioClip* shot = clip.GetReference();
    source->PlayOneShot(shot, volumeScale);
}
