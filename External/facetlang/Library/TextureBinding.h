#pragma once

#include <cstdint>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/Vec4.h"

namespace Facetlang
{
// Combiner word fields: source A in bits 16-23, operation in bits 8-15,
// source B in bits 0-7, scale in bits 24-31. Sources 0-3 are previous,
// texture, constant and primary; 4-7 their alpha; +8 their "one minus".
enum CombinerSource
{
    kCombinerSrcPrevious = 0,
    kCombinerSrcTexture = 1,
    kCombinerSrcConstant = 2,
    kCombinerSrcPrimary = 3,
    kCombinerSrcAlphaBit = 4,
    kCombinerSrcOneMinusBit = 8
};

enum CombinerOperation
{
    kCombinerOpReplace = 0,
    kCombinerOpModulate = 1,
    kCombinerOpAdd = 2,
    kCombinerOpAddSigned = 3,
    kCombinerOpSubtract = 4,
    kCombinerOpDot3 = 6,
    kCombinerOpDot3RGBA = 7,
    // Plus the interpolation source.
    kCombinerOpLerp = 128,
    // A * B + C, A * B +- C and A * B - C, plus B; C goes in the source B field.
    kCombinerOpMultiplyAdd = 160,
    kCombinerOpMultiplyAddSigned = 192,
    kCombinerOpMultiplySubtract = 224
};

inline uint32_t MakeCombinerWord(int sourceA, int operation, int sourceB, int scale)
{
    return (static_cast<uint32_t>(scale & 0xFF) << 24) | (static_cast<uint32_t>(sourceA & 0xFF) << 16) |
           (static_cast<uint32_t>(operation & 0xFF) << 8) | static_cast<uint32_t>(sourceB & 0xFF);
}

inline int GetCombinerSourceA(uint32_t word)
{
    return (word >> 16) & 0xFF;
}
inline int GetCombinerOperation(uint32_t word)
{
    return (word >> 8) & 0xFF;
}
inline int GetCombinerSourceB(uint32_t word)
{
    return word & 0xFF;
}
inline int GetCombinerScale(uint32_t word)
{
    return (word >> 24) & 0xFF;
}

// "combine a, b": the second word reads the alpha of both of its sources.
inline uint32_t MakeAlphaCombinerWord(uint32_t word)
{
    return word | (static_cast<uint32_t>(kCombinerSrcAlphaBit) << 16) | kCombinerSrcAlphaBit;
}

// One "SetTexture" of a pass: which texture property feeds the stage and how
// the stage combines with the previous one.
//
// This is the stage as the text wrote it: the constant colour may still name a
// property ([_Color]) that is read when the pass is applied. The device's
// ::TextureBinding (Runtime/GfxDevice/opengles/TextureBinding.h) is the same
// stage resolved for drawing (plain property indices and four floats); the
// two stay apart because only this one can hold property references.
struct TextureBinding
{
    // Texture replaces the previous stage, colour and alpha alike.
    static const uint32_t kDefaultColorCombiner = (1u << 24) | (kCombinerSrcTexture << 16) | kCombinerSrcPrevious;
    static const uint32_t kDefaultAlphaCombiner = (1u << 24) | ((kCombinerSrcTexture | kCombinerSrcAlphaBit) << 16) |
                                                  (kCombinerSrcPrevious | kCombinerSrcAlphaBit);

    FastPropertyName texEnvName;
    // Set by "Matrix [name]" inside the stage; -1 uses the environment's own.
    FastPropertyName matrixName;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    vec4 constantColor;
    bool hasConstantColor = false;
};
} // namespace Facetlang
