/*
 * Stands in for passes of another shader until that shader can be looked up by name.
 * ResolveUsePasses splits the stored name, finds the passes in the first subshader and wraps them
 * in PassReference objects, which SubShader then puts in place of the UsePass. The wrappers share
 * the original passes instead of copying them.
 */
#include "External/facetlang/Library/UsePass.h"

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/SubShader.h"

namespace Facetlang
{
UsePass::UsePass(const std::string& name)
    : Pass()
    , m_UseName(name)
{
}

bool UsePass::SplitUseName(const std::string& name, std::string& shaderName, std::string& passName)
{
    // Shader names may contain slashes themselves: "Effects/Glow/BASE" gives "Effects/Glow" and
    // "BASE". A trailing slash is accepted and gives an empty pass name.
    const std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    shaderName = name.substr(0, slash);
    passName = name.substr(slash + 1);
    return true;
}

bool UsePass::ResolveUsePasses(PassList& result)
{
    std::string shaderName, passName;
    if (!SplitUseName(m_UseName, shaderName, passName))
    {
        AddParseError("UsePass: unable to separate shader/passname part in '" + m_UseName + "'", -1, kParseErrorSyntax);
        return false;
    }
    IntShader* shader = FindFacetlangShader(shaderName);
    // An unknown shader fails without a parse error, unlike a malformed name.
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return false;
    shader->GetSubShader(0).FindNamedPasses(passName, result);
    // Replaces the borrowed pointers in place with new references owned by the caller. With no
    // matching pass the result is empty and still true, which SubShader treats as unresolved.
    for (Pass*& pass : result)
        pass = new PassReference(pass);
    return true;
}

Pass* UsePass::Clone() const
{
    return new UsePass(*this);
}

UsePass::PassReference::PassReference(Pass* pass)
    : Pass(*pass)
    , m_Pass(pass)
{
    // The copy above is of the state and stages only; drawing goes to the
    // referenced pass, which is kept alive by this reference.
    m_Pass->Ref();
    // The name is set separately so that FindNamedPasses can also find this reference.
    SetName(pass->GetName());
}

UsePass::PassReference::~PassReference()
{
    m_Pass->Release();
}

Pass* UsePass::PassReference::Clone() const
{
    // The clone shares the same referenced pass and adds its own reference to it.
    return new PassReference(m_Pass);
}
} // namespace Facetlang
