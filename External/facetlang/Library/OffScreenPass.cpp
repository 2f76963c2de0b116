/*
 * Redirects a pass's draw into an off-screen texture: ApplyPass asks RenderToTexturePassTargets
 * for the target and then applies the ordinary pass, while PostApply, registered as the clean-up
 * function, ends the redirection.
 */
#include "External/facetlang/Library/OffScreenPass.h"

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Utilities/Service.h"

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

bool OffScreenPass::ApplyPass()
{
    if (!GetService<RenderToTexturePassTargets>().BeginOffScreenPass(*this))
        return false;
    // Registered only after the target is set, so a failed begin registers no matching end.
    g_CleanupFunction = &OffScreenPass::PostApply;
    return Pass::ApplyPass();
}

void OffScreenPass::PostApply()
{
    GetService<RenderToTexturePassTargets>().EndOffScreenPass();
}

Pass* OffScreenPass::Clone() const
{
    return new OffScreenPass(*this);
}
} // namespace Facetlang
