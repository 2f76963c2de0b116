#include "External/facetlang/Library/GrabPass.h"

namespace Facetlang
{
GrabPass::GrabPass(const ShaderState& state)
    : R2TPass(state, kR2TSlotGrab)
{
    SetTextureName(FastPropertyName("_GrabTexture"));
}

bool GrabPass::IsPassSupported()
{
    return R2TPass::IsRenderToTextureSupported() && Pass::IsPassSupported();
}

void GrabPass::CollectChannels(ChannelAssigns& target, bool& flag)
{
    Pass::CollectChannels(target, flag);
    flag = true;
}

Pass* GrabPass::Clone() const
{
    return new GrabPass(*this);
}
} // namespace Facetlang
