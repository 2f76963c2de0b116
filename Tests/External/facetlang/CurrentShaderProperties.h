#pragma once

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"

// A shader made current, whose current sheet the setters below fill: property
// references of states, values and programs resolve against it while it lives.
class CurrentShaderProperties
{
public:
    CurrentShaderProperties();
    ~CurrentShaderProperties();
    CurrentShaderProperties(const CurrentShaderProperties&) = delete;
    CurrentShaderProperties& operator=(const CurrentShaderProperties&) = delete;

    void SetFloat(const char* name, float value);
    void SetVector(const char* name, float x, float y, float z, float w);
    // A texture property declared with this dimension and texgen mode.
    void SetTexEnv(const char* name, int dimension, int texGen);

    // Drops currentShader.
    void MakeNoShaderCurrent();

    Facetlang::IntShader shader;
    Facetlang::PropertySheet sheet;

private:
    Facetlang::IntShader* m_PreviousShader;
};
