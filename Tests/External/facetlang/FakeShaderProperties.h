#pragma once

#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "Runtime/Utilities/Hooks.h"

#include <array>
#include <map>

// Stands in for the current shader and its property sheets: installs the
// property lookup table, answering from the maps below, and makes a shader
// current while it lives. The shader is only an identity; it is never used
// as an object.
class FakeShaderProperties
{
public:
    FakeShaderProperties();
    ~FakeShaderProperties();
    FakeShaderProperties(const FakeShaderProperties&) = delete;
    FakeShaderProperties& operator=(const FakeShaderProperties&) = delete;

    struct TexEnvInfo
    {
        int dimension;
        int texGen;
    };

    std::map<int, float> floats;
    std::map<int, std::array<float, 4>> vectors;
    std::map<int, TexEnvInfo> texEnvs;

    void SetFloat(const char* name, float value);
    void SetVector(const char* name, float x, float y, float z, float w);
    void SetTexEnv(const char* name, int dimension, int texGen);

    // Drops currentShader while keeping the lookups installed.
    void MakeNoShaderCurrent();

private:
    Facetlang::ShaderPropertyHooks m_Hooks;
    ScopedHooks<Facetlang::ShaderPropertyHooks> m_Scope;
    Facetlang::IntShader* m_PreviousShader;
};
