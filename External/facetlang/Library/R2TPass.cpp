#include "External/facetlang/Library/R2TPass.h"

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

namespace Facetlang
{
R2TPass::R2TPass(const ShaderState& state, int textureSlot)
    : Pass(state)
    , m_BorderScale(0.0F)
    , m_TextureSize(0)
    , m_TextureScale(0.5F)
    , m_TextureSlot(textureSlot)
{
}

Pass* R2TPass::Clone() const
{
    return new R2TPass(*this);
}

bool R2TPass::IsRenderToTextureSupported()
{
    return gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures] &&
           gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects];
}
} // namespace Facetlang
