#pragma once

#include "External/facetlang/Library/FastPropertyName.h"

namespace Facetlang
{
// A parsed number that may instead name a float property ([_Shininess]); a
// reference is resolved against the current shader each time it is read, so
// one parsed state follows every material drawn with it.
class FloatVal
{
public:
    FloatVal()
        : m_Value(0.0F)
        , m_IsVar(false)
    {
    }
    explicit FloatVal(float value)
        : m_Value(value)
        , m_IsVar(false)
    {
    }

    void SetVal(float value);
    void SetVar(FastPropertyName name);

    // The constant, or the current shader's float of that name (0 with no
    // current shader or no such property).
    float ToFloat() const;

    bool IsVar() const { return m_IsVar; }
    float GetVal() const { return m_Value; }
    FastPropertyName GetVar() const { return m_Var; }

private:
    float m_Value;
    FastPropertyName m_Var;
    bool m_IsVar;
};
} // namespace Facetlang
