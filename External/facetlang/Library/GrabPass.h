#pragma once

#include "External/facetlang/Library/R2TPass.h"

namespace Facetlang
{
// Copies what has been drawn so far into "_GrabTexture" (once per frame and
// camera) and maps it onto the object at its screen position. The copy and
// the mapping come with the render queue.
class GrabPass : public R2TPass
{
public:
    explicit GrabPass(const ShaderState& state);
    // Needs render textures and image effects on the device.
    bool IsPassSupported() override;
    // As a plain pass, and marks that the shader grabs.
    void CollectChannels(ChannelAssigns& target, bool& flag) override;
    Pass* Clone() const override;

protected:
    GrabPass(const GrabPass& other) = default;
};
} // namespace Facetlang
