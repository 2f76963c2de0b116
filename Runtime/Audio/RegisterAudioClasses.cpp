/*
 * Ties the audio classes to the player: the table points at each class's force-include function,
 * which ties in the source file holding its registration, and RegisterAudioClasses passes that
 * table to ForceIncludeClasses. The last number in each row follows table order, from 0.
 */
#include "Runtime/Audio/RegisterAudioClasses.h"

void ForceIncludeClass_AudioClip();
void ForceIncludeClass_AudioListener();
void ForceIncludeClass_AudioManager();
void ForceIncludeClass_AudioSource();

namespace
{
const ClassRegistration kAudioClasses[] = {
    {&ForceIncludeClass_AudioClip, "AudioClip", PlayerClassGroup::kAudio, 0},
    {&ForceIncludeClass_AudioListener, "AudioListener", PlayerClassGroup::kAudio, 1},
    {&ForceIncludeClass_AudioManager, "AudioManager", PlayerClassGroup::kAudio, 2},
    {&ForceIncludeClass_AudioSource, "AudioSource", PlayerClassGroup::kAudio, 3},
};
} // namespace

ClassRegistrationList GetAudioClasses()
{
    return MakeClassRegistrationList(kAudioClasses);
}

void RegisterAudioClasses()
{
    ForceIncludeClasses(GetAudioClasses());
}
