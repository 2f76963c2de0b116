/*
 * Implements the grab as a pass that hands its work to the RenderToTexturePassTargets service,
 * with the grab slot and texture name fixed at construction.
 */
#include "External/facetlang/Library/GrabPass.h"

#include "Runtime/Utilities/Service.h"

namespace Facetlang
{
const char GrabPass::kGrabShaderText[] = "Shader \"_GrabTexture\" {\n"
                                         "  SubShader {\n"
                                         "    Pass {\n"
                                         "\t   ZWrite Off Cull Off ZTest Always\n"
                                         "      SetTexture [_GrabTexture] { combine texture }\n"
                                         "    }\n"
                                         "  }\n"
                                         "}\n";

GrabPass::GrabPass(const ShaderState& state)
    : R2TPass(state, kR2TSlotGrab)
{
    SetTextureName(FastPropertyName(kFAPropGrabTexture));
}

bool GrabPass::IsPassSupported()
{
    // Render-texture support is tested first, and the ordinary pass checks run only if it holds.
    return R2TPass::IsRenderToTextureSupported() && Pass::IsPassSupported();
}

void GrabPass::CollectChannels(ChannelAssigns& target, bool& flag)
{
    Pass::CollectChannels(target, flag);
    // Set after the base call, so the result is true whatever that call left in the flag.
    flag = true;
}

bool GrabPass::ApplyPass()
{
    GetService<RenderToTexturePassTargets>().ApplyGrabPass(*this);
    return false;
}

Pass* GrabPass::Clone() const
{
    // The copy is a new heap object that the caller must take over.
    return new GrabPass(*this);
}
} // namespace Facetlang
