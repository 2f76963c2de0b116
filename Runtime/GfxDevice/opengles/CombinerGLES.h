#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

struct TextureBinding;

// Combiner word, the same layout for the colour and the alpha half:
//   bits  0-1   source of argument 1          (kCombinerSourceTable)
//   bits  2-7   operand of argument 1         (kCombinerOperandTable)
//   bits  8-15  combine function              (kCombinerFuncTable), when bit 15 is clear
//   bit   15    three-argument form; then bits 8-14 read as:
//     bits  8-9   source of argument 3, the interpolation factor
//     bits 10-12  operand of argument 3 (always taken as an alpha operand)
//     bits 13-14  function: 0 interpolate; anything else is not supported
//   bits 16-17  source of argument 0
//   bits 18-23  operand of argument 0
//   bits 24-31  scale (1, 2 or 4)
// Argument 0 is GL's SRC0, argument 1 SRC1 and argument 3 SRC2.
enum
{
    kCombinerThreeArgumentBit = 1u << 15,
    kCombinerFuncDot3RGB = 6,
    kCombinerFuncDot3RGBA = 7,
};

// Program the colour (alpha) half of the current texture unit's environment.
void ApplyRGBCombiner(unsigned int word);
void ApplyAlphaCombiner(unsigned int word);

// Sends what differs from the unit's cached words and updates them. A dot3
// colour word already writes alpha, so the alpha word is left alone then.
void ApplyCombinerGLES(unsigned int& cachedColor, unsigned int& cachedAlpha, unsigned int color, unsigned int alpha);

// A pass's validated texture stages. The bindings belong to the pass and
// must outlive this record.
struct TextureCombinersGLES
{
    int count;
    const TextureBinding* bindings;

    // Null when the device cannot render these stages: more stages than
    // texture units, a three-argument function other than interpolation, or
    // a texture the device cannot sample.
    static TextureCombinersGLES* Create(int count, const TextureBinding* bindings);
};

class GfxDevice;

// The shader language sits above the device; it installs what the texture
// stages need to know from it as a service (Runtime/Utilities/Service.h).
// The members here are what the device does without the shader language.
class TextureStageSetup
{
public:
    virtual ~TextureStageSetup() = default;
    // Whether the stage's texture property can be sampled on this device
    // (its dimension and, for light textures, the device's support). Without
    // the shader language every stage can.
    virtual bool IsTexEnvSupported(const TextureBinding& /*binding*/) { return true; }
    // Applies the stage's texture environment to `unit` of `device`: selects
    // the unit and binds its texture. Without the shader language the unit is
    // only selected.
    virtual void ApplyTexEnv(GfxDevice& device, const TextureBinding& binding, int unit);
};
