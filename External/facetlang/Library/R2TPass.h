#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/FloatVal.h"
#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
class GrabPass;
class OffScreenPass;

// Temporary render textures of the render-to-texture passes, by slot.
enum R2TTextureSlot
{
    kR2TSlotGrab = 0,
    kR2TSlotOffScreen = 1
};

// The names the passes publish their textures and border under.
extern const char kFAPropGrabTexture[];      // "_GrabTexture"
extern const char kFAPropOffScreenTexture[]; // "_OffScreenTexture"
extern const char kFAPropBorderSize[];       // "_BorderSize"

// Render textures, the render queue's current object and camera and the
// frame count live above this layer; the render pipeline installs this
// service (Runtime/Camera/SpecialPasses.h; Runtime/Utilities/Service.h).
// Without it the device's render-texture flag decides support, and grab and
// off-screen passes apply nothing.
class RenderToTexturePassTargets
{
public:
    virtual ~RenderToTexturePassTargets() = default;
    // RenderTexture::IsEnabled (the device's flag and the enabled switch).
    virtual bool RenderTexturesEnabled();
    // The grab: copies what was drawn so far into the pass's texture (once
    // per frame and camera) and maps it onto the current object.
    virtual void ApplyGrabPass(GrabPass& /*pass*/) {}
    // Makes the pass's texture the target, cleared, with the camera's
    // matrices loaded; the ordinary pass follows. False when the texture
    // cannot be made the target: the pass then draws nothing.
    virtual bool BeginOffScreenPass(OffScreenPass& /*pass*/) { return false; }
    // The previous target back, and the rendered texture published as
    // "_OffScreenTexture". Runs as the pending clean-up function.
    virtual void EndOffScreenPass() {}
};

// A pass that renders into a temporary texture and publishes it under a
// property name.
class R2TPass : public Pass
{
public:
    R2TPass(const ShaderState& state, int textureSlot);

    // "TextureSize": a square texture of this many pixels; 0 sizes it from
    // the target by the texture scale.
    void SetTextureSize(int size) { m_TextureSize = size; }
    int GetTextureSize() const { return m_TextureSize; }
    void SetTextureScale(float scale) { m_TextureScale = scale; }
    float GetTextureScale() const { return m_TextureScale; }
    void SetBorderScale(const FloatVal& scale) { m_BorderScale = scale; }
    const FloatVal& GetBorderScale() const { return m_BorderScale; }
    void SetTextureName(FastPropertyName name) { m_TextureName = name; }
    FastPropertyName GetTextureName() const { return m_TextureName; }
    int GetTextureSlot() const { return m_TextureSlot; }

    // The texture size this pass wants when drawing goes to a target of
    // targetWidth x targetHeight (the active render texture, else the
    // screen): the texture size both ways, or the target scaled and
    // truncated. Never below 1 (a size of 0 or less would be read as a
    // screen-size code by the temporary-buffer pool) and never beyond what
    // an int holds.
    void CalcTextureSize(int targetWidth, int targetHeight, int& width, int& height) const;
    // "_BorderSize" in global sheet 0: border scale x texture width x 0.1.
    void CalcBorderSize(int textureWidth) const;

    Pass* Clone() const override;

    // Render textures are enabled and the device can render into rectangle
    // textures (support flag 6); false on OpenGL ES 1.1.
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
