/*
 * Holds a vector as four FloatVals or as a property name and resolves it on each read. A valid
 * m_Var wins over the components, so setting components clears it, while SetVar leaves them stored
 * but unread by get.
 */
#include "External/facetlang/Library/Vec4.h"

#include "External/facetlang/Library/ShaderPropertyLookup.h"

namespace Facetlang
{
vec4::vec4()
{
}

vec4::vec4(float x, float y, float z, float w)
{
    set(x, y, z, w);
}

void vec4::set(const FloatVal& x, const FloatVal& y, const FloatVal& z)
{
    set(x, y, z, FloatVal(1.0F));
}

void vec4::set(const FloatVal& x, const FloatVal& y, const FloatVal& z, const FloatVal& w)
{
    m_Components[0] = x;
    m_Components[1] = y;
    m_Components[2] = z;
    m_Components[3] = w;
    // Without this reset, get would go on returning the old property instead of the new
    // components.
    m_Var = FastPropertyName();
}

void vec4::set(float x, float y, float z, float w)
{
    set(FloatVal(x), FloatVal(y), FloatVal(z), FloatVal(w));
}

void vec4::SetVar(FastPropertyName name)
{
    m_Var = name;
}

void vec4::get(float out[4]) const
{
    if (m_Var.IsValid())
    {
        GetCurrentShaderVector(m_Var, out);
        return;
    }
    for (int i = 0; i < 4; i++)
        out[i] = m_Components[i].ToFloat();
}

Vec4Floats vec4::ToFloats() const
{
    Vec4Floats result;
    get(result.values);
    return result;
}
} // namespace Facetlang
