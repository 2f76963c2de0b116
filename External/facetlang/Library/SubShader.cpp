#include "External/facetlang/Library/SubShader.h"

namespace Facetlang
{
SubShader::SubShader(const ShaderState& state)
    : ShaderState(state)
{
}

SubShader::SubShader(const SubShader& other)
    : ShaderState(other)
{
    m_Passes.reserve(other.m_Passes.size());
    for (const Pass* pass : other.m_Passes)
        m_Passes.push_back(pass->Clone());
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::FindNamedPasses(const std::string& name, PassList& result) const
{
    result.clear();
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() == name)
            result.push_back(pass);
    }
}
} // namespace Facetlang
