#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct InputEvent;

// The stack of nested clip areas of one GUI pass (groups, scroll views,
// windows) and the GUI matrix. Every change re-applies the top area: the
// event's mouse position and delta become local to it and, on repaint, the
// projection, viewport and GUI clip rectangle are set so that what a script
// draws in local coordinates lands, cut, where the area is on screen. One
// stack per process, rebuilt by every Begin. Main thread only.
class GUIClip
{
public:
    GUIClip(const Rectf& physicalRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
            const Vector2f& globalScrollOffset);

    static void Begin(InputEvent& event, int type);
    static void End(int type);
    static void EndThroughException();
    static void Push(InputEvent& event, int type, const Rectf& rect, const Vector2f& scrollOffset,
                     const Vector2f& renderOffset, bool resetOffset);
    static void Pop(InputEvent& event, int type);
    static void Reapply(InputEvent& event, int type);
    static void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix);
    static const Matrix4x4f& GetMatrix();
    static const Rectf& GetVisibleRect();

    // Screen point (y down) to a point local to the top area, and back.
    static Vector2f Clip(const Vector2f& point);
    static Vector2f Unclip(const Vector2f& point);
    // Outer rectangle to one local to the top area, and back (no matrix).
    static Rectf Clip(const Rectf& rect);
    static Rectf Unclip(const Rectf& rect);

    static void SetAbsoluteMousePosition(const Vector2f& position);
    static const Vector2f& GetAbsoluteMousePosition();
    static void SetAbsoluteGUIScroll(const Vector2f& scroll);
    static void SetEnabled(bool enabled);
    static bool GetEnabled();

    // The number of areas on the stack (the root counts).
    static int GetStackDepth();
    // The top area; null on an empty stack.
    static const GUIClip* GetTop();

    static void CalculateMouseValues(InputEvent& event, int type);
    static void LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix);

    void Apply(InputEvent& event, int type) const;

    const Rectf& GetPhysicalRect() const { return m_PhysicalRect; }
    const Vector2f& GetScrollOffset() const { return m_ScrollOffset; }
    const Vector2f& GetGlobalScrollOffset() const { return m_GlobalScrollOffset; }
    const Vector2f& GetRenderOffset() const { return m_RenderOffset; }

private:
    Rectf m_PhysicalRect;
    Vector2f m_ScrollOffset;
    Vector2f m_GlobalScrollOffset;
    Vector2f m_RenderOffset;
};
