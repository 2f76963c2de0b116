#pragma once

#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Rect.h"

class ParticleEmitter;

// The value of "m_StretchParticles".
enum ParticleRenderMode
{
    kBillboard = 0,
    kStretchedForward = 1,
    kSortedBillboard = 2,
    kStretched = 3,
    kHorizontalBillboard = 4,
    kVerticalBillboard = 5,
};

// Texture sheet animation settings: columns, rows, passes over a life.
struct UVAnimation
{
    int xTile = 1;       // "x Tile"
    int yTile = 1;       // "y Tile"
    float cycles = 1.0F; // "cycles"
};

// Draws the particles of the emitter on the same game object: one quad per
// particle, already in the camera's view space, written into the device's
// dynamic buffer and drawn in one call. Six modes (billboards, sorted
// billboards, two stretched modes, horizontal and vertical billboards); quads
// are clamped to a share of the view's width, can be scaled and turned over
// the life by three curves and show one frame of a texture sheet.
class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Each tile count is bounded (at most 65,536 frames), so a damaged count sizes nothing absurd.
    static constexpr int kMaxUVTiles = 256;

    explicit ParticleRenderer(ObjectCreationMode mode);
    virtual ~ParticleRenderer();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;
    virtual void Activate() override;
    virtual void GetWorldAABB(AABB& result) override;
    virtual void GetLocalAABB(AABB& result) override;
    virtual void UpdateRenderer() override;
    virtual void Render(int subsetIndex) override;

    // Called by the emitter every frame: joins the frame's renderer updates.
    void UpdateParticleRenderer();

    void GenerateUVFrames();
    void SetUVFrames(const Rectf* frames, int count);
    int GetNumUVFrames() const { return m_NumUVFrames; }
    const std::vector<Rectf>& GetUVFrames() const { return m_UVFrames; }

    // Grows `bounds` by the tail of every moving particle (the stretched mode).
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const;

    AnimationCurve& GetWidthCurve() { return m_WidthCurve; }
    AnimationCurve& GetHeightCurve() { return m_HeightCurve; }
    AnimationCurve& GetRotationCurve() { return m_RotationCurve; }
    // Copy the curve, its keys and wrap settings, and mark the renderer changed.
    void SetWidthCurve(const AnimationCurve& curve);
    void SetHeightCurve(const AnimationCurve& curve);
    void SetRotationCurve(const AnimationCurve& curve);

    // The mode is stored unchecked; values outside 0 to 5 draw nothing.
    int GetRenderMode() const { return m_StretchParticles; }
    void SetRenderMode(int mode) { m_StretchParticles = mode; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    int GetUVAnimationXTile() const { return m_UVAnimation.xTile; }
    void SetUVAnimationXTile(int value) { m_UVAnimation.xTile = value; }
    int GetUVAnimationYTile() const { return m_UVAnimation.yTile; }
    void SetUVAnimationYTile(int value) { m_UVAnimation.yTile = value; }
    float GetUVAnimationCycles() const { return m_UVAnimation.cycles; }
    void SetUVAnimationCycles(float value) { m_UVAnimation.cycles = value; }

private:
    // The emitter's particle bounds as the renderer draws them (stretch tails
    // in mode 3, half the largest particle on every side), in the particles'
    // space, and whether that is world space. False without an emitter or
    // without anything to bound.
    bool CalculateParticleBounds(MinMaxAABB& bounds, bool& worldSpace) const;

    int m_StretchParticles;      // "m_StretchParticles", a ParticleRenderMode
    float m_LengthScale;         // "m_LengthScale"
    float m_VelocityScale;       // "m_VelocityScale"
    float m_MaxParticleSize;     // "m_MaxParticleSize", share of the view's width
    UVAnimation m_UVAnimation;   // "UV Animation"
    float m_CameraVelocityScale; // "m_CameraVelocityScale"
    int m_NumUVFrames;           // 0: the whole texture
    std::vector<Rectf> m_UVFrames;
    AnimationCurve m_HeightCurve;   // "m_HeightCurve"
    AnimationCurve m_WidthCurve;    // "m_WidthCurve"
    AnimationCurve m_RotationCurve; // "m_RotationCurve"
};
