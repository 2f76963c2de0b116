#include "External/facetlang/Library/ShaderPropertyLookup.h"

#include "Runtime/Utilities/Hooks.h"

namespace Facetlang
{
IntShader* currentShader = nullptr;

float GetCurrentShaderFloat(FastPropertyName name)
{
    float (*getFloat)(const IntShader&, FastPropertyName) = GetHook(&ShaderPropertyHooks::getFloat);
    if (currentShader == nullptr || getFloat == nullptr)
        return 0.0F;
    return getFloat(*currentShader, name);
}

void GetCurrentShaderVector(FastPropertyName name, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0F;
    void (*getVector)(const IntShader&, FastPropertyName, float*) = GetHook(&ShaderPropertyHooks::getVector);
    if (currentShader != nullptr && getVector != nullptr)
        getVector(*currentShader, name, out);
}

void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen)
{
    dimension = -1;
    texGen = -1;
    bool (*getTexEnvInfo)(const IntShader&, FastPropertyName, int&, int&) =
        GetHook(&ShaderPropertyHooks::getTexEnvInfo);
    if (currentShader == nullptr || getTexEnvInfo == nullptr)
        return;
    if (!getTexEnvInfo(*currentShader, name, dimension, texGen))
    {
        dimension = -1;
        texGen = -1;
    }
}
} // namespace Facetlang
