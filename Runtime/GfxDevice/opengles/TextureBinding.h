#pragma once

// One texture stage of a pass, as the device reads it: the texture property it
// samples, how it combines with the previous stage (two combiner words, see
// CombinerGLES.h) and the constant colour the combiners can use.
//
// This is the resolved form. The shader language keeps the stage as parsed in
// Facetlang::TextureBinding, whose constant colour may be a property reference
// resolved at apply time; this layer cannot hold that, so the two are kept.
struct TextureBinding
{
    enum
    {
        // texture colour replaces, scale 1
        kDefaultColorCombiner = (1u << 24) | (1u << 16),
        // texture alpha replaces, scale 1
        kDefaultAlphaCombiner = (1u << 24) | (5u << 16) | 4u,
    };

    // Property names of the texture and of its matrix (-1: none).
    int texEnvName = -1;
    int matrixName = -1;
    unsigned int combColor = kDefaultColorCombiner;
    unsigned int combAlpha = kDefaultAlphaCombiner;
    float constantColor[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    bool hasConstantColor = false;
};
