/*
 * Owns an ordered list of reference-counted passes and answers for it as a whole. ResolveUsePasses
 * has to run before IsSubShaderSupported, because an unresolved UsePass reports itself as
 * unsupported and would normally fail the whole subshader. Copying clones the passes, and
 * destruction gives the references back.
 */
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/Utilities/Word.h"

#include <cctype>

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
    // The result only borrows the pointers: a caller that keeps one must add its own reference, as
    // UsePass::PassReference does.
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() == name)
            result.push_back(pass);
    }
}

namespace
{
bool IsShadowLightMode(const std::string& value)
{
    const std::string upper = ToUpper(value);
    return upper == "SHADOWCASTER" || upper == "SHADOWCOLLECTOR";
}
} // namespace

bool SubShader::IsSubShaderSupported()
{
    for (Pass* pass : m_Passes)
    {
        if (pass->IsPassSupported())
            continue;
        const TagMap& tags = pass->GetTags();
        TagMap::const_iterator lightMode = tags.find("LIGHTMODE");
        if (lightMode != tags.end() && IsShadowLightMode(lightMode->second))
            continue;
        return false;
    }
    // An empty pass list also counts as supported.
    return true;
}

void SubShader::ResolveUsePasses()
{
    for (size_t i = 0; i < m_Passes.size(); i++)
    {
        PassList resolved;
        // An empty result has to be skipped as well, since the size minus one below would wrap
        // around.
        if (!m_Passes[i]->ResolveUsePasses(resolved) || resolved.empty())
            continue;
        m_Passes[i]->Release();
        m_Passes.erase(m_Passes.begin() + i);
        // The new passes arrive with a reference that this list takes over. For A, U, B with U
        // resolving to X, Y the list becomes A, X, Y, B and i moves from 1 to 2, so the loop goes
        // on at B.
        m_Passes.insert(m_Passes.begin() + i, resolved.begin(), resolved.end());
        // The inserted passes are references, which resolve no further.
        i += resolved.size() - 1;
    }
}

void SubShader::CollectChannels(ChannelAssigns& target, bool& flag)
{
    ChannelAssigns& channels = GetChannels();
    // Starting from empty keeps repeated calls from piling up old channels.
    channels = ChannelAssigns();
    for (Pass* pass : m_Passes)
        pass->CollectChannels(channels, flag);
    target.MergeWith(channels);
}
} // namespace Facetlang
