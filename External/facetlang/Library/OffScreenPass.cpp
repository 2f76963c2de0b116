#include "External/facetlang/Library/OffScreenPass.h"

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Utilities/Hooks.h"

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
    bool (*begin)(OffScreenPass&) = GetHook(&RenderToTexturePassHooks::beginOffScreenPass);
    if (begin == nullptr || GetHook(&RenderToTexturePassHooks::endOffScreenPass) == nullptr)
        return false;
    if (!begin(*this))
        return false;
    g_CleanupFunction = &OffScreenPass::PostApply;
    return Pass::ApplyPass();
}

void OffScreenPass::PostApply()
{
    if (void (*end)() = GetHook(&RenderToTexturePassHooks::endOffScreenPass))
        end();
}

Pass* OffScreenPass::Clone() const
{
    return new OffScreenPass(*this);
}
} // namespace Facetlang
