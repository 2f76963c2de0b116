#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/FloatVal.h"

namespace Facetlang
{
// Four resolved floats, returned by value so that each conversion has its own
// storage: SetMaterial(a.ToFloats(), d.ToFloats(), ...) gets four distinct
// arrays. The pointer is valid until the end of the full expression that made
// the temporary; copy the values out to keep them longer.
struct Vec4Floats
{
    float values[4];

    operator const float*() const { return values; }
    float operator[](int i) const { return values[i]; }
};

// A parsed colour or vector: four FloatVals, or a reference to a whole vector
// property ([_Color]) that is resolved each time the value is read.
class vec4
{
public:
    // (0, 0, 0, 0) constants.
    vec4();
    vec4(float x, float y, float z, float w);

    // Three components give a fourth of 1, as "(r, g, b)" means opaque.
    void set(const FloatVal& x, const FloatVal& y, const FloatVal& z);
    void set(const FloatVal& x, const FloatVal& y, const FloatVal& z, const FloatVal& w);
    void set(float x, float y, float z, float w);
    void SetVar(FastPropertyName name);

    // The four values, or the current shader's vector property
    // ((0, 0, 0, 0) with no current shader or no such property).
    void get(float out[4]) const;
    Vec4Floats ToFloats() const;

    bool IsVar() const { return m_Var.IsValid(); }
    FastPropertyName GetVar() const { return m_Var; }
    const FloatVal& GetComponent(int i) const { return m_Components[i]; }

private:
    FloatVal m_Components[4];
    FastPropertyName m_Var;
};
} // namespace Facetlang
