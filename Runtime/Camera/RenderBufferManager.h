#pragma once

class RenderTexture;

// Temporary render textures by size and format. Released ones are handed out
// again for the same request and destroyed when nobody took them within five
// frames. Width and height may be screen-size codes against the current
// camera's viewport: -1 full, -2 half, -3 a third, -4 a quarter.
namespace RenderBufferManager
{
enum SizeCode
{
    kFullSize = -1,
    kHalfSize = -2,
    kThirdSize = -3,
    kQuarterSize = -4
};

// None for a cube request that is not power-of-two and square (or given in
// size codes), and for size codes without a current camera. A new texture is
// made on the device only when first made active.
RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubeMap, bool powerOfTwo);
// Back to the pool; none is ignored, a texture not handed out is logged.
void ReleaseTempBuffer(RenderTexture* texture);
// Once a frame, from the player loop: advances the frame counter and
// destroys the free textures released more than five frames ago.
void GarbageCollect();
// When every object is cleaned up: destroys every temporary texture, taken or
// free, and then tells whoever keeps temporary textures of their own that
// all of them are gone.
void Cleanup();

// Called at the end of Cleanup, when no temporary texture is left (the
// special passes forget the textures they hold). One callback; null clears it.
void SetTempBuffersClearedCallback(void (*callback)());

// For tests and statistics.
int GetTakenCount();
int GetFreeCount();
} // namespace RenderBufferManager
