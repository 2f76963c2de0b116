#pragma once

#include "External/facetlang/Library/R2TPass.h"
#include "External/facetlang/Library/Vec4.h"

namespace Facetlang
{
// Draws the object into an off-screen texture published as
// "_OffScreenTexture". Targeting the texture goes through
// RenderToTexturePassTargets.
class OffScreenPass : public R2TPass
{
public:
    explicit OffScreenPass(const ShaderState& state);

    // Turns clearing with this colour on.
    void SetClearColor(const vec4& color);
    void SetClearDepth(bool clear) { m_ClearDepth = clear; }
    const vec4& GetClearColor() const { return m_ClearColor; }
    bool GetClearsColor() const { return m_ClearsColor; }
    bool GetClearsDepth() const { return m_ClearDepth; }

    // Needs render textures and support flag 6 on the device.
    bool IsPassSupported() override;
    // Targets the texture, registers PostApply as the clean-up function and
    // applies the pass as an ordinary pass. False, drawing nothing, when the
    // texture cannot be targeted (or without the hooks).
    bool ApplyPass() override;
    // The previous target back and the texture published.
    static void PostApply();
    Pass* Clone() const override;

protected:
    OffScreenPass(const OffScreenPass& other) = default;

private:
    vec4 m_ClearColor;
    bool m_ClearsColor;
    bool m_ClearDepth;
};
} // namespace Facetlang
