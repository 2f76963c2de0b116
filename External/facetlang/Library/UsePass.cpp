#include "External/facetlang/Library/UsePass.h"

namespace Facetlang
{
UsePass::UsePass(const std::string& name)
    : Pass()
    , m_UseName(name)
{
}

bool UsePass::SplitUseName(const std::string& name, std::string& shaderName, std::string& passName)
{
    const std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    shaderName = name.substr(0, slash);
    passName = name.substr(slash + 1);
    return true;
}

Pass* UsePass::Clone() const
{
    return new UsePass(*this);
}
} // namespace Facetlang
