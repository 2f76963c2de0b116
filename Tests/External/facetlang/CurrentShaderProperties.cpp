/*
 * Makes a test's own shader current for as long as the object lives, then puts back whichever
 * shader was current before. The setters fill the one sheet attached in the constructor.
 */
#include "Tests/External/facetlang/CurrentShaderProperties.h"

#include "External/facetlang/Library/ShaderPropertyLookup.h"

using namespace Facetlang;

CurrentShaderProperties::CurrentShaderProperties()
    : m_PreviousShader(currentShader)
{
    shader.SetCurrentProperties(&sheet);
    currentShader = &shader;
}

CurrentShaderProperties::~CurrentShaderProperties()
{
    // Runs even after MakeNoShaderCurrent, so nested objects must be destroyed in reverse order of
    // creation.
    currentShader = m_PreviousShader;
}

void CurrentShaderProperties::SetFloat(const char* name, float value)
{
    sheet.SetFloat(FastPropertyName(name), value);
}

void CurrentShaderProperties::SetVector(const char* name, float x, float y, float z, float w)
{
    sheet.SetVector(FastPropertyName(name), x, y, z, w);
}

void CurrentShaderProperties::SetTexEnv(const char* name, int dimension, int texGen)
{
    TexEnvProperty declaration;
    declaration.dimension = dimension;
    // Both fields get the same value, so actual and declared dimension agree.
    declaration.declaredDimension = dimension;
    declaration.texGen = texGen;
    sheet.AddTexEnv(FastPropertyName(name), declaration);
}

void CurrentShaderProperties::MakeNoShaderCurrent()
{
    currentShader = nullptr;
}
