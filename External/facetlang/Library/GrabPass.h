#pragma once

#include "External/facetlang/Library/R2TPass.h"

namespace Facetlang
{
// Copies what has been drawn so far into "_GrabTexture" (once per frame and
// camera) and maps it onto the object at its screen position. The copy goes
// through RenderToTexturePassTargets.
class GrabPass : public R2TPass
{
public:
    explicit GrabPass(const ShaderState& state);
    // Needs render textures and support flag 6 on the device.
    bool IsPassSupported() override;
    // As a plain pass, and marks that the shader grabs.
    void CollectChannels(ChannelAssigns& target, bool& flag) override;
    // Grabs and publishes; draws nothing, so always false.
    bool ApplyPass() override;
    Pass* Clone() const override;

    // The blit the grab draws with.
    static const char kGrabShaderText[];

protected:
    GrabPass(const GrabPass& other) = default;
};
} // namespace Facetlang
