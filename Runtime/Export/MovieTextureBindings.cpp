// Hand-written internal calls of TorvuEngine.MovieTexture.
//
// There is no movie decoder on this device, so no movie texture is ever made
// here. The rows still resolve the texture first, as every instance row does,
// so a script holding a null or destroyed one gets its NullReferenceException;
// past that they answer for a movie that never becomes ready.

#include "Runtime/Export/Generated/Graphics.h"

void MovieTexture_Play(Reference<Texture> self)
{
    self.GetReference();
}

void MovieTexture_Stop(Reference<Texture> self)
{
    self.GetReference();
}

void MovieTexture_Pause(Reference<Texture> self)
{
    self.GetReference();
}

ScriptingBoolResult MovieTexture_GetLoop(Reference<Texture> self)
{
    self.GetReference();
    return 0;
}

void MovieTexture_SetLoop(Reference<Texture> self, ScriptingBool)
{
    self.GetReference();
}

ScriptingBoolResult MovieTexture_IsPlaying(Reference<Texture> self)
{
    self.GetReference();
    return 0;
}

ScriptingBoolResult MovieTexture_ReadyToPlay(Reference<Texture> self)
{
    self.GetReference();
    return 0;
}

MonoObject* MovieTexture_GetMovieAudioClip(Reference<Texture> self)
{
    self.GetReference();
    return nullptr;
}
