/*
 * Turns packed combiner words into fixed-function texture environment calls and applies whole sets
 * of texture stages. CreateSetTextures has TextureCombinersGLES::Create check the stages and keeps
 * the record in a handle; ApplySetTextures later walks that record unit by unit, and
 * DeleteSetTextures frees it. ApplyCombinerGLES skips words that match the unit's cache, and
 * ApplyCombiner decodes the rest, one routine serving both halves through a table of GL names. The
 * glTexEnv calls act on the active unit, so a unit must be selected before its words are sent.
 */
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

#include <algorithm>

namespace
{
const GLint kCombinerSourceTable[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// Bit 0 selects alpha, bit 1 the one-minus form.
const GLint kCombinerOperandTable[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLint kCombinerFuncTable[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                     GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

// The GL names of one half of the environment.
struct CombinerTargets
{
    GLenum combine;
    GLenum source[3];
    GLenum operand[3];
    GLenum scale;
    // Alpha arguments can only be alpha operands.
    unsigned int operandMask;
};

const CombinerTargets kRGBTargets = {
    GL_COMBINE_RGB,
    {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
    {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
    GL_RGB_SCALE,
    0,
};

// Mask 1 sets the low operand bit, which turns GL_SRC_COLOR (0) into GL_SRC_ALPHA (1) and
// GL_ONE_MINUS_SRC_COLOR (2) into GL_ONE_MINUS_SRC_ALPHA (3).
const CombinerTargets kAlphaTargets = {
    GL_COMBINE_ALPHA,
    {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
    {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
    GL_ALPHA_SCALE,
    1,
};

inline bool IsThreeArgumentWord(unsigned int word)
{
    return (word & kCombinerThreeArgumentBit) != 0;
}
inline unsigned int AdvancedFunction(unsigned int word)
{
    return (word >> 13) & 3;
}

// Operand fields are wider than the table; only 0 to 3 are ever written, and
// anything else is kept inside the table.
void SetArgument(const CombinerTargets& targets, int argument, unsigned int source, unsigned int operand)
{
    // Callers pass the word merely shifted, with higher fields still in it; the masks here cut out
    // the two bits that count.
    gGL.glTexEnvi(GL_TEXTURE_ENV, targets.source[argument], kCombinerSourceTable[source & 3]);
    gGL.glTexEnvi(GL_TEXTURE_ENV, targets.operand[argument],
                  kCombinerOperandTable[(operand | targets.operandMask) & 3]);
}

void ApplyCombiner(const CombinerTargets& targets, unsigned int word)
{
    if (!IsThreeArgumentWord(word))
    {
        // For the colour half, 0x01040101 decodes to GL_MODULATE of the previous stage's alpha
        // (argument 0) and the texture colour (argument 1), with scale 1.
        gGL.glTexEnvi(GL_TEXTURE_ENV, targets.combine, kCombinerFuncTable[(word >> 8) & 7]);
        SetArgument(targets, 0, word >> 16, word >> 18);
        SetArgument(targets, 1, word, word >> 2);
    }
    else if (AdvancedFunction(word) != 0)
    {
        ErrorString("Advanced 3 arguments combiner functions are not supported by OpenGLES (only LERP is supported)!");
    }
    else
    {
        // GL computes argument 0 * factor + argument 1 * (1 - factor), so a factor of 1 yields
        // argument 0.
        gGL.glTexEnvi(GL_TEXTURE_ENV, targets.combine, GL_INTERPOLATE);
        SetArgument(targets, 0, word >> 16, word >> 18);
        SetArgument(targets, 1, word, word >> 2);
        // The interpolation factor is always an alpha.
        SetArgument(targets, 2, word >> 8, ((word >> 10) & 7) | 1);
    }
    gGL.glTexEnvf(GL_TEXTURE_ENV, targets.scale, static_cast<GLfloat>(word >> 24));
}

bool IsDot3Word(unsigned int word)
{
    // Has to come first, since the three-argument form reuses bits 8-10: 0x8600 would read as
    // function 6 although it is an interpolation.
    if (IsThreeArgumentWord(word))
        return false;
    const unsigned int func = (word >> 8) & 7;
    return func == kCombinerFuncDot3RGB || func == kCombinerFuncDot3RGBA;
}
} // namespace

void ApplyRGBCombiner(unsigned int word)
{
    gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    ApplyCombiner(kRGBTargets, word);
}

// Leaves the environment mode alone and so counts on ApplyRGBCombiner having set GL_COMBINE on
// this unit.
void ApplyAlphaCombiner(unsigned int word)
{
    ApplyCombiner(kAlphaTargets, word);
}

void ApplyCombinerGLES(unsigned int& cachedColor, unsigned int& cachedAlpha, unsigned int color, unsigned int alpha)
{
    if (color != cachedColor)
    {
        ApplyRGBCombiner(color);
        cachedColor = color;
        // The alpha word was not sent, so cachedAlpha keeps the last one that was.
        if (IsDot3Word(color))
            return;
    }
    if (alpha != cachedAlpha)
    {
        ApplyAlphaCombiner(alpha);
        cachedAlpha = alpha;
    }
}

void TextureStageSetup::ApplyTexEnv(GfxDevice& device, const TextureBinding&, int unit)
{
    device.ActivateTextureUnit(unit);
}

TextureCombinersGLES* TextureCombinersGLES::Create(int count, const TextureBinding* bindings)
{
    if (count > gGraphicsCaps.maxTextureUnits)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& binding = bindings[i];
        if (IsThreeArgumentWord(binding.combColor) && AdvancedFunction(binding.combColor) != 0)
            return nullptr;
        if (!GetService<TextureStageSetup>().IsTexEnvSupported(binding))
            return nullptr;
    }
    // All checks are done before this allocation, so a refusal has nothing to free. A count of 0
    // gives an empty record, not null.
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    combiners->bindings = bindings;
    return combiners;
}

TextureCombinersHandle GfxDevice::CreateSetTextures(int count, const TextureBinding* bindings, bool unused1,
                                                    bool unused2)
{
    return TextureCombinersHandle(TextureCombinersGLES::Create(count, bindings));
}

void GfxDevice::DeleteSetTextures(TextureCombinersHandle& textures)
{
    // The cast restores the record's real type for delete; a null object is fine.
    delete static_cast<TextureCombinersGLES*>(textures.object);
    textures.Reset();
}

void GfxDevice::ApplySetTextures(TextureCombinersHandle textures, int firstUnit)
{
    const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(textures.object);
    // A handle without a record counts as zero stages, so the units from firstUnit up are just
    // cleared.
    const int stageCount = combiners != nullptr ? combiners->count : 0;
    const int unitCount = std::min<int>(gGraphicsCaps.maxTextureUnits, kMaxSupportedTextureUnits);
    int unit = std::max(firstUnit, 0);
    // Stages are indexed by the absolute unit, not shifted: with 3 stages, 4 units and firstUnit
    // 1, stages 1 and 2 go to units 1 and 2, and unit 3 is cleared.
    for (; unit < unitCount && unit < stageCount; ++unit)
    {
        const TextureBinding& binding = combiners->bindings[unit];
        // Must precede the glTexEnv calls below, because it selects the unit they change.
        GetService<TextureStageSetup>().ApplyTexEnv(*this, binding, unit);

        TextureUnitStateGLES& cached = m_State->textures[unit];
        for (int i = 0; i < 4; ++i)
            cached.color[i] = binding.constantColor[i];
        gGL.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, cached.color);

        ApplyCombinerGLES(cached.combColor, cached.combAlpha, binding.combColor, binding.combAlpha);
    }
    for (; unit < unitCount; ++unit)
        ClearTexture(unit);
    ActivateTextureUnit(0);
}
