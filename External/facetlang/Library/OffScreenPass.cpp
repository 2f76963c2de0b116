#include "External/facetlang/Library/OffScreenPass.h"

namespace Facetlang
{
OffScreenPass::OffScreenPass(const ShaderState& state)
    : R2TPass(state, kR2TSlotOffScreen)
    , m_ClearsColor(false)
    , m_ClearDepth(false)
{
}

void OffScreenPass::SetClearColor(const vec4& color)
{
    m_ClearColor = color;
    m_ClearsColor = true;
}

bool OffScreenPass::IsPassSupported()
{
    return R2TPass::IsRenderToTextureSupported() && Pass::IsPassSupported();
}

Pass* OffScreenPass::Clone() const
{
    return new OffScreenPass(*this);
}
} // namespace Facetlang
