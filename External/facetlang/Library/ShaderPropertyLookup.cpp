/*
 * Forwards property lookups to currentShader, with fixed results when it is null. The pointer is
 * read on each call, so it must be replaced or cleared before that shader is destroyed.
 */
#include "External/facetlang/Library/ShaderPropertyLookup.h"

#include "External/facetlang/Library/IntShader.h"

namespace Facetlang
{
IntShader* currentShader = nullptr;

float GetCurrentShaderFloat(FastPropertyName name)
{
    return currentShader != nullptr ? currentShader->GetFloat(name) : 0.0F;
}

void GetCurrentShaderVector(FastPropertyName name, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0F;
    if (currentShader != nullptr)
        currentShader->GetVector(name, out);
}

void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen)
{
    // Preset so both outputs are defined without a shader.
    dimension = -1;
    texGen = -1;
    if (currentShader != nullptr)
        currentShader->GetTexEnvInfo(name, dimension, texGen);
}
} // namespace Facetlang
