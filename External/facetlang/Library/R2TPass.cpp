#include "External/facetlang/Library/R2TPass.h"

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Service.h"

#include <climits>
#include <cmath>

namespace Facetlang
{
const char kFAPropGrabTexture[] = "_GrabTexture";
const char kFAPropOffScreenTexture[] = "_OffScreenTexture";
const char kFAPropBorderSize[] = "_BorderSize";

namespace
{
// Largest side a computed size may take; keeps the float-to-int conversion
// defined for any scale a shader writes.
const int kMaxTextureSide = INT_MAX / 2;

int ScaledSide(int side, float scale)
{
    const double scaled = static_cast<double>(side) * static_cast<double>(scale);
    // NaN fails both comparisons and ends up as 1 too.
    if (!(scaled >= 1.0))
        return 1;
    if (scaled >= static_cast<double>(kMaxTextureSide))
        return kMaxTextureSide;
    return static_cast<int>(scaled);
}
} // namespace

R2TPass::R2TPass(const ShaderState& state, int textureSlot)
    : Pass(state)
    , m_BorderScale(0.0F)
    , m_TextureSize(0)
    , m_TextureScale(0.5F)
    , m_TextureSlot(textureSlot)
{
}

void R2TPass::CalcTextureSize(int targetWidth, int targetHeight, int& width, int& height) const
{
    if (m_TextureSize != 0)
    {
        width = ScaledSide(m_TextureSize, 1.0F);
        height = width;
        return;
    }
    width = ScaledSide(targetWidth, m_TextureScale);
    height = ScaledSide(targetHeight, m_TextureScale);
}

void R2TPass::CalcBorderSize(int textureWidth) const
{
    GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetDefault);
    if (sheet == nullptr)
        return;
    const float size = m_BorderScale.ToFloat() * static_cast<float>(textureWidth) * 0.1F;
    sheet->SetFloat(FastPropertyName(kFAPropBorderSize), size);
}

Pass* R2TPass::Clone() const
{
    return new R2TPass(*this);
}

bool R2TPass::IsRenderToTextureSupported()
{
    return GetService<RenderToTexturePassTargets>().RenderTexturesEnabled() &&
           gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects];
}

// Without the render pipeline the device's render-texture flag stands in for
// RenderTexture::IsEnabled, which is that flag and a switch.
bool RenderToTexturePassTargets::RenderTexturesEnabled()
{
    return gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures];
}
} // namespace Facetlang
