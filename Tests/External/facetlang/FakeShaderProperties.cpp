/*
 * Answers shader property lookups from three maps held by the live FakeShaderProperties object.
 * The hook functions get no context argument, so they reach the maps through s_Current, which the
 * constructor sets and the destructor clears. Setters and hooks both key the maps by
 * FastPropertyName index, so a value is found under the name it was set with.
 */
#include "Tests/External/facetlang/FakeShaderProperties.h"

using namespace Facetlang;

namespace
{
FakeShaderProperties* s_Current = nullptr;
char s_ShaderIdentity;

float GetFloat(const IntShader&, FastPropertyName name)
{
    std::map<int, float>::const_iterator found = s_Current->floats.find(name.index);
    return found != s_Current->floats.end() ? found->second : 0.0F;
}

void GetVector(const IntShader&, FastPropertyName name, float out[4])
{
    std::map<int, std::array<float, 4>>::const_iterator found = s_Current->vectors.find(name.index);
    for (int i = 0; i < 4; i++)
        out[i] = found != s_Current->vectors.end() ? found->second[i] : 0.0F;
}

// A missing entry returns false and leaves dimension and texGen untouched, unlike the float and
// vector lookups, which report zeros.
bool GetTexEnvInfo(const IntShader&, FastPropertyName name, int& dimension, int& texGen)
{
    std::map<int, FakeShaderProperties::TexEnvInfo>::const_iterator found = s_Current->texEnvs.find(name.index);
    if (found == s_Current->texEnvs.end())
        return false;
    dimension = found->second.dimension;
    texGen = found->second.texGen;
    return true;
}

ShaderPropertyHooks MakeHooks()
{
    ShaderPropertyHooks hooks;
    hooks.getFloat = &GetFloat;
    hooks.getVector = &GetVector;
    hooks.getTexEnvInfo = &GetTexEnvInfo;
    return hooks;
}
} // namespace

// m_Hooks is filled before m_Scope takes its address, and the old currentShader is saved before
// the body replaces it. Keep the member order in the class.
FakeShaderProperties::FakeShaderProperties()
    : m_Hooks(MakeHooks())
    , m_Scope(&m_Hooks)
    , m_PreviousShader(currentShader)
{
    s_Current = this;
    currentShader = reinterpret_cast<IntShader*>(&s_ShaderIdentity);
}

FakeShaderProperties::~FakeShaderProperties()
{
    currentShader = m_PreviousShader;
    s_Current = nullptr;
}

void FakeShaderProperties::SetFloat(const char* name, float value)
{
    floats[FastPropertyName(name).index] = value;
}

void FakeShaderProperties::SetVector(const char* name, float x, float y, float z, float w)
{
    vectors[FastPropertyName(name).index] = {x, y, z, w};
}

void FakeShaderProperties::SetTexEnv(const char* name, int dimension, int texGen)
{
    texEnvs[FastPropertyName(name).index] = TexEnvInfo{dimension, texGen};
}

void FakeShaderProperties::MakeNoShaderCurrent()
{
    currentShader = nullptr;
}
