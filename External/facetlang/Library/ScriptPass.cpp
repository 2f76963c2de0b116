#include "External/facetlang/Library/ScriptPass.h"

namespace Facetlang
{
ScriptPass::ScriptPass(const ShaderState& state)
    : Pass(state)
{
}

Pass* ScriptPass::Clone() const
{
    return new ScriptPass(*this);
}
} // namespace Facetlang
