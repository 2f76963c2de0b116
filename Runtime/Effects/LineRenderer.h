#pragma once

#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Effects/LineBuilder.h"
#include "Runtime/Math/Vector3.h"

// Draws a polyline as one camera-facing strip whose width and colour run from
// a start value to an end value. No geometry is kept between frames: the strip
// is built into the device's dynamic buffer at every draw. The line is visible
// only with more than one point.
class LineRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LineRenderer(ObjectCreationMode mode);
    virtual ~LineRenderer();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // World space, points (0, 0, 0) and (0, 0, 1), opaque white; the widths stay.
    virtual void Reset() override;
    // The box around the points in world space.
    virtual void GetWorldAABB(AABB& result) override;
    virtual void UpdateRenderer() override;
    // The subset index is not used.
    virtual void Render(int subsetIndex) override;
    // The box around the points in the transform's local space.
    virtual void GetLocalAABB(AABB& result) override;

    // New points are (0, 0, 0); visible exactly with more than one point.
    void SetVertexCount(int count);
    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    // Logs and changes nothing for an index outside the points.
    void SetPosition(int index, const Vector3f& position);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool useWorldSpace);

    // Scripts' widths and colours; both mark the renderer changed.
    void SetWidth(float startWidth, float endWidth);
    void SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor);
    const LineParameters& GetParameters() const { return m_Parameters; }

    // The points changed since the last UpdateRenderer.
    bool IsLineBoundsDirty() const { return m_LineBoundsDirty; }

private:
    void LineChanged();

    bool m_LineBoundsDirty;
    bool m_UseWorldSpace;              // "m_UseWorldSpace"
    LineParameters m_Parameters;       // "m_Parameters"
    std::vector<Vector3f> m_Positions; // "m_Positions"
};
