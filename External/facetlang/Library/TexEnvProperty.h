#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Facetlang
{
// Texture dimensions as declarations write them, beside the device's 2D, 3D,
// cube and rectangle: "no texture yet" and "any" (the property takes whatever
// texture it is given).
enum
{
    kTexDimNone = 0,
    kTexDimAny = 6
};

// The declaration of a texture property ("_MainTex ("Base", 2D) = "white" { }"):
// what a texture environment starts from when a property sheet is made.
struct TexEnvProperty
{
    Matrix4x4f matrix;
    FastPropertyName matrixName;
    // The texture used while no texture is assigned, as a global property name.
    FastPropertyName defaultTextureName;
    int declaredDimension = kTexDimAny;
    int dimension = kTexDimAny;
    int texGen = 0;
    bool hasMatrix = false;
    bool lightmapMode = false;
};
} // namespace Facetlang
