#include "External/facetlang/Library/GrabPass.h"

namespace Facetlang
{
GrabPass::GrabPass(const ShaderState& state)
    : R2TPass(state, kR2TSlotGrab)
{
    SetTextureName(FastPropertyName("_GrabTexture"));
}

Pass* GrabPass::Clone() const
{
    return new GrabPass(*this);
}
} // namespace Facetlang
