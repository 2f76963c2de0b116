/*
 * Switches a value between a constant and a property reference; m_IsVar alone picks the source, so
 * ToFloat ignores the other, stale field.
 */
#include "External/facetlang/Library/FloatVal.h"

#include "External/facetlang/Library/ShaderPropertyLookup.h"

namespace Facetlang
{
void FloatVal::SetVal(float value)
{
    m_Value = value;
    m_IsVar = false;
}

void FloatVal::SetVar(FastPropertyName name)
{
    m_Var = name;
    m_IsVar = true;
}

float FloatVal::ToFloat() const
{
    return m_IsVar ? GetCurrentShaderFloat(m_Var) : m_Value;
}
} // namespace Facetlang
