#pragma once

#include "External/facetlang/Library/FastPropertyName.h"

namespace Facetlang
{
class IntShader;

// The shader whose properties resolve FloatVal and vec4 references: during a
// parse the shader under construction, afterwards whatever the shader asset
// made current. Not owned.
extern IntShader* currentShader;

// Lookups against currentShader (its current sheet, then global sheets 1 and
// 0). Without a current shader floats read 0 and vectors (0, 0, 0, 0).
float GetCurrentShaderFloat(FastPropertyName name);
void GetCurrentShaderVector(FastPropertyName name, float out[4]);
// Dimension and texgen mode of the current shader's texture property; -1 and
// -1 when there is no current shader or none of its sheets has it.
void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen);
} // namespace Facetlang
