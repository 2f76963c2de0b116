/*
 * Keeps a stack of nested GUI areas in file-wide state and turns changes to it into mouse values
 * and, on repaint, into a projection and a clip rectangle. Begin resets the matrix and lays down a
 * root area, Push cuts a child against the top area, Pop returns to the parent, and End takes the
 * root away. Begin has to run before Push, which refuses an empty stack. Begin and each successful
 * Push, Pop or SetMatrix end in Apply, which refreshes the event from the absolute mouse positions
 * kept here and sets rendering state for repaint events alone.
 */
#include "Runtime/GUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kEventScrollWheel = 6;
const int kEventUsed = 12;

// The root area reaches far beyond the screen on every side, so that nothing
// a script places at a negative position is cut before its own areas cut it.
const float kRootExtent = 10000.0F;

struct GUIClipGlobals
{
    std::vector<GUIClip> clipStack;
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    // Mouse positions before matrix and areas. Local values are worked out from these afresh each
    // time, so nested areas do not pile up their offsets in the event.
    Vector2f absoluteMousePosition;
    Vector2f absoluteLastMousePosition;
    Vector2f absoluteGUIScroll;
    // In the top area's local coordinates. Written only while applying a repaint, so during other
    // events it still holds the last repaint's value.
    Rectf visibleRect;
    // Whether the mouse is inside the top area. Each Apply on a filled stack works it out again,
    // replacing what SetEnabled stored.
    bool enabled = true;

    GUIClipGlobals()
        : visibleRect(0.0F, 0.0F, 0.0F, 0.0F)
    {
    }
};

GUIClipGlobals gGlobals;

// Nearest integer, halves away from zero.
float RoundHalfAway(float value)
{
    return std::round(value);
}

bool IsFinite(const Matrix4x4f& matrix)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(matrix[i]))
            return false;
    }
    return true;
}

// The matrix applied to (point, 0) with the division by w; a point on the
// matrix's eye plane gives (0, 0).
Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f result;
    matrix.PerspectiveMultiplyPoint3(Vector3f(point.x, point.y, 0.0F), result);
    return Vector2f(result.x, result.y);
}

// One axis of the repaint projection: the scale that shrinks the screen to
// the area's rounded extent, and the pixel span the projection covers. The
// two cancel, so a local point lands at its screen position whatever the
// area's size; an empty area (or screen) keeps that mapping with scale 1
// instead of dividing by zero.
void AxisScaleAndSpan(float roundedExtent, float screenExtent, float& scale, float& span)
{
    // An extent of 200 on a screen of 800 gives scale 0.25 and span 200. A local distance of 40
    // shrinks to 10, and 10 / 200 of 800 pixels is 40 again.
    if (roundedExtent > 0.0F && screenExtent > 0.0F)
    {
        scale = roundedExtent / screenExtent;
        span = roundedExtent;
    }
    else
    {
        scale = 1.0F;
        span = screenExtent > 0.0F ? screenExtent : 1.0F;
    }
}
} // namespace

GUIClip::GUIClip(const Rectf& physicalRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                 const Vector2f& globalScrollOffset)
    : m_PhysicalRect(physicalRect)
    , m_ScrollOffset(scrollOffset)
    , m_GlobalScrollOffset(globalScrollOffset)
    , m_RenderOffset(renderOffset)
{
}

void GUIClip::Begin(InputEvent& event, int type)
{
    gGlobals.absoluteMousePosition = event.mousePosition;
    // Where the mouse was before this move, kept unclipped so that the delta can be expressed in
    // whichever area is on top.
    gGlobals.absoluteLastMousePosition = event.mousePosition - event.delta;

    gGlobals.clipStack.clear();
    gGlobals.matrix.SetIdentity();
    gGlobals.inverseMatrix.SetIdentity();

    const Vector2f& scroll = gGlobals.absoluteGUIScroll;
    // The extra kRootExtent in the scroll offset cancels the rectangle's negative origin. Without
    // GUI scroll, a point at 50 becomes 50 - 10000 + 10000 = 50, so root coordinates equal screen
    // coordinates.
    gGlobals.clipStack.push_back(GUIClip(Rectf(-kRootExtent, -kRootExtent, 4.0F * kRootExtent, 4.0F * kRootExtent),
                                         scroll + Vector2f(kRootExtent, kRootExtent), Vector2f(0.0F, 0.0F), scroll));
    gGlobals.clipStack.back().Apply(event, type);
}

void GUIClip::End(int type)
{
    std::vector<GUIClip>& stack = gGlobals.clipStack;
    if (stack.size() == 1)
    {
        stack.pop_back();
        return;
    }
    // An ignored or used event may leave its pass early, with areas open.
    if (type == InputEvent::kIgnore || type == kEventUsed)
    {
        // Takes off one area only and does not reapply the one below; the next Begin clears
        // whatever is left.
        if (!stack.empty())
            stack.pop_back();
        return;
    }
    if (stack.size() > 1)
    {
        ErrorString(
            "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:" +
            std::to_string(type) + ")");
        stack.pop_back();
        return;
    }
    ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:" +
                std::to_string(type) + ")");
}

void GUIClip::EndThroughException()
{
    // Drops all areas with no balance check and applies nothing. The matrix stays as it was until
    // the next Begin.
    gGlobals.clipStack.clear();
}

void GUIClip::Push(InputEvent& event, int type, const Rectf& rect, const Vector2f& scrollOffset,
                   const Vector2f& renderOffset, bool resetOffset)
{
    std::vector<GUIClip>& stack = gGlobals.clipStack;
    if (stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }

    // A copy: the push below may move the stack.
    const GUIClip parent = stack.back();
    const Rectf& parentRect = parent.m_PhysicalRect;
    Vector2f scroll = scrollOffset;

    // The rectangle is given in the parent's local coordinates; this moves it to the space of the
    // physical rectangles. With a parent at 100 and no scroll, a rectangle at -30 of width 50
    // spans 70 to 120. The cut below makes x0 100 and the scroll -30, leaving a width of 20; local
    // 30 then lands at 30 - 30 + 100 = 100, the area's edge.
    float x0 = rect.x + parentRect.x + parent.m_ScrollOffset.x;
    // Taken before x0 is cut, so that trimming the left side does not push the right edge
    // outwards.
    float x1 = x0 + rect.width;
    float y0 = rect.y + parentRect.y + parent.m_ScrollOffset.y;
    float y1 = y0 + rect.height;

    // What is cut off at the left and top moves into the scroll offset, so
    // local coordinates keep their place on screen.
    if (x0 < parentRect.x)
    {
        scroll.x += x0 - parentRect.x;
        x0 = parentRect.x;
    }
    if (y0 < parentRect.y)
    {
        scroll.y += y0 - parentRect.y;
        y0 = parentRect.y;
    }
    x1 = std::min(x1, parentRect.x + parentRect.width);
    y1 = std::min(y1, parentRect.y + parentRect.height);
    // An area wholly outside its parent ends with zero size, not a negative one. It is still
    // pushed, so its Pop stays balanced.
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);

    // Inherited unless reset. A reset makes it the position of the new area's local origin plus
    // the given renderOffset, and Apply subtracts it from the area's position.
    Vector2f render = parent.m_RenderOffset;
    if (resetOffset)
        render = Vector2f(x0 + scroll.x + renderOffset.x, y0 + scroll.y + renderOffset.y);

    // The global offset sums the scrolls along the stack, including the parts cut off at the left
    // and top.
    stack.push_back(GUIClip(Rectf(x0, y0, x1 - x0, y1 - y0), scroll, render, parent.m_GlobalScrollOffset + scroll));
    stack.back().Apply(event, type);
}

void GUIClip::Pop(InputEvent& event, int type)
{
    std::vector<GUIClip>& stack = gGlobals.clipStack;
    // The root is not popped here; that is left to End.
    if (stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    stack.pop_back();
    stack.back().Apply(event, type);
}

void GUIClip::Reapply(InputEvent& event, int type)
{
    // An empty stack is accepted, so SetMatrix may be called outside a pass, though the next Begin
    // resets the matrix.
    if (!gGlobals.clipStack.empty())
        gGlobals.clipStack.back().Apply(event, type);
}

void GUIClip::SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // A matrix holding NaN or infinity may invert "successfully" into
    // garbage; it is refused like a singular one.
    if (!InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr()) || !IsFinite(matrix) || !IsFinite(inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    // Stored only after all checks, so a refused matrix leaves the previous matrix and its inverse
    // in place as a matching pair.
    gGlobals.matrix = matrix;
    gGlobals.inverseMatrix = inverse;
    Reapply(event, type);
}

const Matrix4x4f& GUIClip::GetMatrix()
{
    return gGlobals.matrix;
}

const Rectf& GUIClip::GetVisibleRect()
{
    return gGlobals.visibleRect;
}

Vector2f GUIClip::Clip(const Vector2f& point)
{
    if (gGlobals.clipStack.empty())
        return Vector2f(0.0F, 0.0F);
    const GUIClip& top = gGlobals.clipStack.back();
    // The matrix is undone first, because the area's rectangle and scroll are in coordinates that
    // do not include it.
    const Vector2f q = TransformPoint(gGlobals.inverseMatrix, point);
    return Vector2f(q.x - top.m_ScrollOffset.x - top.m_PhysicalRect.x,
                    q.y - top.m_ScrollOffset.y - top.m_PhysicalRect.y);
}

Vector2f GUIClip::Unclip(const Vector2f& point)
{
    if (gGlobals.clipStack.empty())
        return Vector2f(0.0F, 0.0F);
    const GUIClip& top = gGlobals.clipStack.back();
    const Vector2f q = TransformPoint(gGlobals.matrix, point);
    return Vector2f(q.x + top.m_ScrollOffset.x + top.m_PhysicalRect.x,
                    q.y + top.m_ScrollOffset.y + top.m_PhysicalRect.y);
}

Rectf GUIClip::Clip(const Rectf& rect)
{
    if (gGlobals.clipStack.empty())
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const GUIClip& top = gGlobals.clipStack.back();
    // Only the origin moves. The size is kept, and nothing is trimmed to the area.
    return Rectf(rect.x - top.m_ScrollOffset.x - top.m_PhysicalRect.x,
                 rect.y - top.m_ScrollOffset.y - top.m_PhysicalRect.y, rect.width, rect.height);
}

Rectf GUIClip::Unclip(const Rectf& rect)
{
    if (gGlobals.clipStack.empty())
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const GUIClip& top = gGlobals.clipStack.back();
    return Rectf(rect.x + top.m_ScrollOffset.x + top.m_PhysicalRect.x,
                 rect.y + top.m_ScrollOffset.y + top.m_PhysicalRect.y, rect.width, rect.height);
}

void GUIClip::SetAbsoluteMousePosition(const Vector2f& position)
{
    // Reaches an event only at the next CalculateMouseValues, directly or through Apply.
    gGlobals.absoluteMousePosition = position;
}

const Vector2f& GUIClip::GetAbsoluteMousePosition()
{
    return gGlobals.absoluteMousePosition;
}

void GUIClip::SetAbsoluteGUIScroll(const Vector2f& scroll)
{
    // Read by Begin alone, so a new scroll takes effect with the next pass.
    gGlobals.absoluteGUIScroll = scroll;
}

void GUIClip::SetEnabled(bool enabled)
{
    gGlobals.enabled = enabled;
}

bool GUIClip::GetEnabled()
{
    return gGlobals.enabled;
}

int GUIClip::GetStackDepth()
{
    return static_cast<int>(gGlobals.clipStack.size());
}

const GUIClip* GUIClip::GetTop()
{
    // Points into the vector, so it must not be held across a Push, Pop, Begin or End.
    return gGlobals.clipStack.empty() ? nullptr : &gGlobals.clipStack.back();
}

// Works from the top of the stack and the absolute positions. The delta is the difference of two
// clipped points, so the area's offsets cancel and the matrix alone changes it: under a GUI scale
// of 2, a move of 10 pixels gives a delta of 5.
void GUIClip::CalculateMouseValues(InputEvent& event, int type)
{
    if (gGlobals.clipStack.empty())
        return;
    const GUIClip& top = gGlobals.clipStack.back();
    event.mousePosition = Clip(gGlobals.absoluteMousePosition);

    const Vector2f unscaled = TransformPoint(gGlobals.inverseMatrix, gGlobals.absoluteMousePosition);
    gGlobals.enabled = top.m_PhysicalRect.Contains(unscaled);

    // The scroll wheel's delta is the wheel's, not the mouse's.
    if (type != kEventScrollWheel)
        event.delta = event.mousePosition - Clip(gGlobals.absoluteLastMousePosition);
}

void GUIClip::LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;

    Matrix4x4f pixelMatrix;
    if (right != left && top != bottom)
    {
        Matrix4x4f ortho;
        // Apply passes a bottom greater than top, since y grows downwards, so the height given
        // here is negative.
        CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), ortho);
        pixelMatrix = ortho * matrix;
        ApplyTexelOffsetsToPixelMatrix(true, pixelMatrix);
    }
    else
    {
        // An empty rectangle shows nothing: every vertex collapses onto one
        // point, so no triangle has any area.
        pixelMatrix.SetZero();
        // Keeps w at 1, so that the perspective division stays defined for the collapsed vertices.
        pixelMatrix[15] = 1.0F;
    }
    device->SetProjectionMatrix(pixelMatrix.GetPtr(), true);
    // Placement and GUI matrix are already part of the projection, so no further transform may be
    // added here.
    device->SetIdentityMatrix();
}

void GUIClip::Apply(InputEvent& event, int type) const
{
    // Reads the stack's top and not this object, so an area has to be pushed before it is applied.
    CalculateMouseValues(event, type);
    if (type != InputEvent::kRepaint)
        return;

    // Whole pixels for size and position; a negative size counts as empty.
    const float width = RoundHalfAway(std::max(m_PhysicalRect.width, 0.0F));
    const float height = RoundHalfAway(std::max(m_PhysicalRect.height, 0.0F));
    const Vector2f position(RoundHalfAway(m_PhysicalRect.x - m_RenderOffset.x),
                            RoundHalfAway(m_PhysicalRect.y - m_RenderOffset.y));

    const ScreenManager& screen = GetScreenManager();
    const float screenWidth = static_cast<float>(screen.GetWidth());
    const float screenHeight = static_cast<float>(screen.GetHeight());
    Vector3f scale(1.0F, 1.0F, 1.0F);
    float spanX, spanY;
    AxisScaleAndSpan(width, screenWidth, scale.x, spanX);
    AxisScaleAndSpan(height, screenHeight, scale.y, spanY);

    const Matrix4x4f& guiMatrix = gGlobals.matrix;
    const Vector3f q = guiMatrix.MultiplyPoint3(Vector3f(position.x, position.y, 0.0F));
    Matrix4x4f placement;
    placement.SetScale(scale);
    // The translation is not multiplied by the matrix's own scale, so it is scaled here to match
    // the shrunken span.
    placement.SetPosition(Vector3f(q.x * scale.x, q.y * scale.y, 0.0F));

    SetGLViewport(Rectf(0.0F, 0.0F, screenWidth, screenHeight));

    // The visible part in local coordinates. A scroll of -30 from a cut left side, with width 20,
    // shows local x 30 to 50.
    gGlobals.visibleRect = Rectf(-m_ScrollOffset.x, -m_ScrollOffset.y, m_PhysicalRect.width, m_PhysicalRect.height);
    GUIStyle::SetGUIClipRect(gGlobals.visibleRect);

    const Vector3f r = guiMatrix.MultiplyPoint3(Vector3f(-m_ScrollOffset.x, -m_ScrollOffset.y, 0.0F));
    const float left = r.x * scale.x;
    const float top = r.y * scale.y;
    // With an identity matrix, no scroll or render offset, and an area at x 100 of width 200 on a
    // screen of 800, the scale is 0.25, the span 0 to 200 and the placement 25. Local 0 goes to
    // 25, and 25 / 200 of 800 pixels is 100, the area's place on screen.
    LoadPixelMatrix(left, left + spanX, top + spanY, top, placement * guiMatrix);
}
