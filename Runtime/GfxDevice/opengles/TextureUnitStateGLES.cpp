/*
 * Resets one unit's record: sentinels for ids, combiners and bias, an identity matrix, the enabled
 * flag cleared.
 */
#include "Runtime/GfxDevice/opengles/TextureUnitStateGLES.h"

void TextureUnitStateGLES::Invalidate()
{
    textureID = -1;
    combColor = 0xFFFFFFFFu;
    combAlpha = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        color[i] = -1.0F;
    texGen = -1;
    textureMatrix.SetIdentity();
    bias = 1000000.0F;
    enabled = false;
}
