#pragma once

#include "External/facetlang/Library/FastPropertyName.h"

struct TextureBinding;

namespace Facetlang
{
class IntShader;

// The shader whose properties resolve FloatVal and vec4 references: during a
// parse the shader under construction, afterwards whatever the shader asset
// made current. Not owned.
extern IntShader* currentShader;

// Seam to the property sheets. The parsed shader, its sheets and the global
// sheets are built with the materials; until then, and in tests, the language
// reads properties through this table. With no table (or no entry) every
// property is missing: floats read 0, vectors (0, 0, 0, 0), texture
// environments are unknown, and no global sheet exists.
struct ShaderPropertyHooks
{
    // The shader's current sheet, then global sheet 1, then global sheet 0.
    float (*getFloat)(const IntShader& shader, FastPropertyName name) = nullptr;
    void (*getVector)(const IntShader& shader, FastPropertyName name, float out[4]) = nullptr;
    // Dimension and texgen mode of the texture environment; false when no
    // sheet has it.
    bool (*getTexEnvInfo)(const IntShader& shader, FastPropertyName name, int& dimension, int& texGen) = nullptr;
    // Applies the stage's texture environment to the unit (the device has
    // selected the unit already).
    void (*applyTexEnv)(const IntShader& shader, const ::TextureBinding& binding, int unit) = nullptr;

    // Global sheet 0: created by InitFacetlang, destroyed by CleanupFacetlang.
    void (*createGlobalSheet)() = nullptr;
    void (*destroyGlobalSheets)() = nullptr;
    // Device texture name of global sheet 0's environment of that name; 0: none.
    int (*findGlobalTexture)(FastPropertyName name) = nullptr;
};

// Lookups against currentShader through the installed table.
float GetCurrentShaderFloat(FastPropertyName name);
void GetCurrentShaderVector(FastPropertyName name, float out[4]);
// Dimension and texgen mode of the current shader's texture property; -1 and
// -1 when there is no current shader or none of its sheets has it.
void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen);
} // namespace Facetlang
