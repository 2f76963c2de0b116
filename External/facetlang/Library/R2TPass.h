#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/FloatVal.h"
#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
// Temporary render textures of the render-to-texture passes, by slot.
enum R2TTextureSlot
{
    kR2TSlotGrab = 0,
    kR2TSlotOffScreen = 1
};

// A pass that renders into a temporary texture and publishes it under a
// property name. Sizing the texture and publishing it come with the render
// queue.
class R2TPass : public Pass
{
public:
    R2TPass(const ShaderState& state, int textureSlot);

    // "TextureSize": a square texture of this many pixels; 0 sizes it from
    // the screen by the texture scale.
    void SetTextureSize(int size) { m_TextureSize = size; }
    int GetTextureSize() const { return m_TextureSize; }
    void SetTextureScale(float scale) { m_TextureScale = scale; }
    float GetTextureScale() const { return m_TextureScale; }
    void SetBorderScale(const FloatVal& scale) { m_BorderScale = scale; }
    const FloatVal& GetBorderScale() const { return m_BorderScale; }
    void SetTextureName(FastPropertyName name) { m_TextureName = name; }
    FastPropertyName GetTextureName() const { return m_TextureName; }
    int GetTextureSlot() const { return m_TextureSlot; }

    Pass* Clone() const override;

    // Whether the device can render into textures and read them back as
    // image effects do (OpenGL ES 1.1 here cannot).
    static bool IsRenderToTextureSupported();

protected:
    R2TPass(const R2TPass& other) = default;

private:
    FloatVal m_BorderScale;
    int m_TextureSize;
    float m_TextureScale;
    FastPropertyName m_TextureName;
    int m_TextureSlot;
};
} // namespace Facetlang
