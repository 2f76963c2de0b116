// The GUI clip stack: nested areas cut to their parents with the cut-off
// moved into the scroll offset, the offsets carried down the stack, points
// and rects to local space and back, the GUI matrix, the event's mouse values,
// unbalanced pushes and pops, and the repaint's viewport, projection and clip
// rectangle (read back from a real device, and a quad drawn in local
// coordinates probed at its pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Event types are plain ints here, as MakeEvent stores them and as the GUIClip calls take them.
// The numbers also show up in the log: End puts the type it was given at the end of its balance
// message, so kRepaint is expected there as "7)".
const int kMouseDown = 0;
const int kMouseMove = 2;
const int kMouseDrag = 3;
const int kScrollWheel = 6;
const int kRepaint = 7;
const int kLayout = 8;
const int kIgnore = 11;
const int kUsed = 12;

// This and kPoppingMessage are only the front part of the logged text. EndReportsUnbalancedStacks
// appends the type number and a closing bracket before it compares.
const char* const kPushingMessage =
    "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:";
const char* const kPoppingMessage =
    "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:";
// CountExact is given this string whole, so it has to match the logged text letter for letter,
// spelling included.
const char* const kInvalidMatrixMessage = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                          "invertible. Did you scale by 0 on Z-axis?";

InputEvent MakeEvent(int type, const Vector2f& mouse = Vector2f(0.0F, 0.0F),
                     const Vector2f& delta = Vector2f(0.0F, 0.0F))
{
    InputEvent event;
    event.type = type;
    event.mousePosition = mouse;
    event.delta = delta;
    return event;
}

// Builds the matrix that maps x to sx * x + tx and y to sy * y + ty, with z left at scale 1 so
// that it stays invertible as long as sx and sy are not 0. With (2, 2, 6, 8) the point (5, 7) goes
// to (16, 22).
Matrix4x4f ScaleTranslate(float sx, float sy, float tx, float ty)
{
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(sx, sy, 1.0F));
    matrix.SetPosition(Vector3f(tx, ty, 0.0F));
    return matrix;
}

// EXPECT_FLOAT_EQ allows a few units in the last place, which is next to nothing around 0. Values
// that have passed through the root's offsets of 10000 with fractions in them need EXPECT_NEAR
// instead.
void ExpectVector(const Vector2f& expected, const Vector2f& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
}

void ExpectRect(const Rectf& expected, const Rectf& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.width, actual.width) << what;
    EXPECT_FLOAT_EQ(expected.height, actual.height) << what;
}

// One GUIClip::Push call written as data, so that a table row can hold a whole chain of nested
// areas. Area and ResetArea fill it by position, so the order of the fields must stay as it is or
// both have to change with it.
struct PushArgs
{
    Rectf rect;
    // Moves the area's content: the local origin lies at the area's position plus this, before any
    // cut-off is added.
    Vector2f scroll;
    // Matters in these tables only together with resetOffset; Area passes zero and leaves the flag
    // off.
    Vector2f renderOffset;
    // When false, the child keeps the render offset of its parent. When true, a new one is worked
    // out from the area's own position, its scroll and renderOffset.
    bool resetOffset;
};

PushArgs Area(float x, float y, float width, float height, float scrollX = 0.0F, float scrollY = 0.0F)
{
    return PushArgs{Rectf(x, y, width, height), Vector2f(scrollX, scrollY), Vector2f(0.0F, 0.0F), false};
}

PushArgs ResetArea(float x, float y, float width, float height, float scrollX, float scrollY, float renderX,
                   float renderY)
{
    return PushArgs{Rectf(x, y, width, height), Vector2f(scrollX, scrollY), Vector2f(renderX, renderY), true};
}

// Pushes from the outermost area inwards, so each rect is relative to the area before it. The
// event must already have been through Begin, because a push on an empty stack is refused. The
// type handed on is the event's own, which is what makes a kRepaint event set up the device.
void PushAll(InputEvent& event, const std::vector<PushArgs>& pushes)
{
    for (const PushArgs& push : pushes)
        GUIClip::Push(event, event.type, push.rect, push.scroll, push.renderOffset, push.resetOffset);
}

// Each test starts with no stack, no GUI scroll and leaves it so.
class GUIClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stack is static and outlives a test, also one that left early through a failed
        // ASSERT. This empties it at whatever depth it stands, without the balance check that End
        // does.
        GUIClip::EndThroughException();
        // The scroll is kept apart from the stack and survives the end of a pass, so it has to be
        // cleared by itself.
        GUIClip::SetAbsoluteGUIScroll(Vector2f(0.0F, 0.0F));
    }
    void TearDown() override
    {
        GUIClip::EndThroughException();
        GUIClip::SetAbsoluteGUIScroll(Vector2f(0.0F, 0.0F));
    }
};
} // namespace

TEST_F(GUIClipTest, BeginPushesTheRootAroundTheScreen)
{
    // The pointer's y is negative, so it lies off the screen but still inside the root, which
    // spans -10000 to 30000 on both axes. That is why GetEnabled is expected to be true at the
    // end.
    InputEvent event = MakeEvent(kLayout, Vector2f(37.0F, -5.0F), Vector2f(2.0F, 3.0F));
    // Set before Begin on purpose: the identity check below shows that Begin drops a matrix left
    // over from earlier. Code that wants a GUI matrix must therefore set it after Begin.
    GUIClip::SetMatrix(event, kLayout, ScaleTranslate(2.0F, 2.0F, 0.0F, 0.0F));
    GUIClip::Begin(event, kLayout);

    // Fatal on purpose, since GetTop gives null for an empty stack and is dereferenced on the next
    // line.
    ASSERT_EQ(1, GUIClip::GetStackDepth());
    const GUIClip& root = *GUIClip::GetTop();
    ExpectRect(Rectf(-10000.0F, -10000.0F, 40000.0F, 40000.0F), root.GetPhysicalRect(), "root rect");
    // Position plus scroll, -10000 + 10000, puts the root's local origin at screen 0. This scroll
    // only balances the far-off corner, and so it is not counted in the global scroll checked
    // next.
    ExpectVector(Vector2f(10000.0F, 10000.0F), root.GetScrollOffset(), "root scroll");
    ExpectVector(Vector2f(0.0F, 0.0F), root.GetGlobalScrollOffset(), "root global scroll");
    ExpectVector(Vector2f(0.0F, 0.0F), root.GetRenderOffset(), "root render offset");
    EXPECT_TRUE(GUIClip::GetMatrix().IsIdentity());

    // With no scroll the root's local space is the screen's.
    ExpectVector(Vector2f(37.0F, -5.0F), GUIClip::Clip(Vector2f(37.0F, -5.0F)), "clip at the root");
    ExpectVector(Vector2f(37.0F, -5.0F), event.mousePosition, "event position");
    ExpectVector(Vector2f(2.0F, 3.0F), event.delta, "event delta");
    ExpectVector(Vector2f(37.0F, -5.0F), GUIClip::GetAbsoluteMousePosition(), "absolute position");
    EXPECT_TRUE(GUIClip::GetEnabled());
}

// A child's place on screen is its parent's position plus the parent's scroll plus its own rect
// position. In "scrolls add up" that is 10 + 3 + 5 = 18 and 20 + 4 + 5 = 29; the child's own
// scroll moves its content, not its area.
TEST_F(GUIClipTest, PushIntersectsWithTheParentAndCarriesOffsets)
{
    struct Case
    {
        const char* name;
        Vector2f guiScroll;
        // From the outermost area to the innermost; the expected values below are those of the
        // last one, which is the top of the stack.
        std::vector<PushArgs> pushes;
        // The area in screen units after the cut. For "cut at the right and bottom" the child
        // would span 90 to 140, but the parent ends at 110, so 20 is left. With no overlap, or
        // with a negative size, the size is 0 and not below. The position is raised to the
        // parent's left and top edge but not pulled back to its right edge, hence x 210 in "right
        // of the parent".
        Rectf physical;
        // The given scroll plus whatever was cut off at the left and top. A child at -5 with
        // scroll 2 loses 5 on the left and ends with -3. A cut at the right or bottom changes
        // nothing here.
        Vector2f scroll;
        // The sum of the scrolls down the stack, cut-offs included, starting from the absolute GUI
        // scroll: 3 - 1 = 2 and 4 - 2 = 2 in "scrolls add up".
        Vector2f globalScroll;
        // For a reset area this is position + scroll + the given offset, 10 + 3 + 1 = 14 and 20 +
        // 4 + 2 = 26, taken after the cut. In the last row the cut position 10 and the cut scroll
        // -5 give 5.
        Vector2f renderOffset;
    };
    const Vector2f zero(0.0F, 0.0F);
    const Case cases[] = {
        {"one area", zero, {Area(10, 20, 100, 50)}, Rectf(10, 20, 100, 50), zero, zero, zero},
        {"nested inside", zero, {Area(10, 20, 100, 50), Area(5, 5, 30, 30)}, Rectf(15, 25, 30, 30), zero, zero, zero},
        {"cut at the right and bottom",
         zero,
         {Area(10, 20, 100, 50), Area(80, 40, 50, 50)},
         Rectf(90, 60, 20, 10),
         zero,
         zero,
         zero},
        {"starts left of and above the parent",
         zero,
         {Area(10, 20, 100, 50), Area(-5, -8, 30, 30)},
         Rectf(10, 20, 25, 22),
         Vector2f(-5, -8),
         Vector2f(-5, -8),
         zero},
        {"scrolls add up",
         zero,
         {Area(10, 20, 100, 50, 3, 4), Area(5, 5, 30, 30, -1, -2)},
         Rectf(18, 29, 30, 30),
         Vector2f(-1, -2),
         Vector2f(2, 2),
         zero},
        {"cut-off adds to a given scroll",
         zero,
         {Area(10, 20, 100, 50), Area(-5, 0, 30, 30, 2, 0)},
         Rectf(10, 20, 25, 30),
         Vector2f(-3, 0),
         Vector2f(-3, 0),
         zero},
        {"right of the parent",
         zero,
         {Area(10, 20, 100, 50), Area(200, 0, 30, 30)},
         Rectf(210, 20, 0, 30),
         zero,
         zero,
         zero},
        {"above the parent",
         zero,
         {Area(10, 20, 100, 50), Area(0, -100, 30, 30)},
         Rectf(10, 20, 30, 0),
         Vector2f(0, -100),
         Vector2f(0, -100),
         zero},
        {"negative size", zero, {Area(10, 20, -5, -7)}, Rectf(10, 20, 0, 0), zero, zero, zero},
        {"absolute GUI scroll",
         Vector2f(7, 9),
         {Area(10, 20, 100, 50)},
         Rectf(17, 29, 100, 50),
         zero,
         Vector2f(7, 9),
         zero},
        {"reset render offset",
         zero,
         {ResetArea(10, 20, 100, 50, 3, 4, 1, 2)},
         Rectf(10, 20, 100, 50),
         Vector2f(3, 4),
         Vector2f(3, 4),
         Vector2f(14, 26)},
        {"render offset carried to a child",
         zero,
         {ResetArea(10, 20, 100, 50, 3, 4, 1, 2), Area(5, 5, 30, 30)},
         Rectf(18, 29, 30, 30),
         zero,
         Vector2f(3, 4),
         Vector2f(14, 26)},
        {"reset uses the cut position and scroll",
         zero,
         {Area(10, 20, 100, 50), ResetArea(-5, 0, 30, 30, 0, 0, 0, 0)},
         Rectf(10, 20, 25, 30),
         Vector2f(-5, 0),
         Vector2f(-5, 0),
         Vector2f(5, 20)},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Comes before Begin, so that the root pushed there carries the scroll. It is set for
        // every row because the value of the row before would otherwise stay in force.
        GUIClip::SetAbsoluteGUIScroll(c.guiScroll);
        InputEvent event = MakeEvent(kLayout);
        GUIClip::Begin(event, kLayout);
        PushAll(event, c.pushes);
        // The root counts too, hence the + 1. A failure here stops the test before the wrong area
        // is compared.
        ASSERT_EQ(static_cast<int>(c.pushes.size()) + 1, GUIClip::GetStackDepth());
        const GUIClip& top = *GUIClip::GetTop();
        ExpectRect(c.physical, top.GetPhysicalRect(), "physical rect");
        EXPECT_GE(top.GetPhysicalRect().width, 0.0F);
        EXPECT_GE(top.GetPhysicalRect().height, 0.0F);
        ExpectVector(c.scroll, top.GetScrollOffset(), "scroll");
        ExpectVector(c.globalScroll, top.GetGlobalScrollOffset(), "global scroll");
        ExpectVector(c.renderOffset, top.GetRenderOffset(), "render offset");
        GUIClip::EndThroughException();
    }
}

TEST_F(GUIClipTest, CutChildKeepsItsLocalCoordinatesOnScreen)
{
    InputEvent event = MakeEvent(kLayout);
    GUIClip::Begin(event, kLayout);
    GUIClip::Push(event, kLayout, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // Asked while the parent is still the top, since Unclip works from the top area. It gives the
    // screen point at which the child's corner would lie without a cut: 10 - 5 = 5 and 20 - 8 =
    // 12.
    const Vector2f childOrigin = GUIClip::Unclip(Vector2f(-5, -8));
    GUIClip::Push(event, kLayout, Rectf(-5, -8, 30, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    // The child's local origin is where the parent put it, though the
    // child's area starts at the parent's corner.
    ExpectVector(childOrigin, GUIClip::Unclip(Vector2f(0, 0)), "child origin");
    ExpectVector(Vector2f(5, 12), childOrigin, "child origin on screen");
}

TEST_F(GUIClipTest, ClipAndUnclipAreInverse)
{
    InputEvent event = MakeEvent(kLayout);
    // The fractions here are halves, which floats hold exactly. The round trips below can thus
    // give back even a 0 under the tight float comparison.
    GUIClip::SetAbsoluteGUIScroll(Vector2f(1.5F, -2.0F));
    GUIClip::Begin(event, kLayout);
    GUIClip::Push(event, kLayout, Rectf(10, 20, 100, 50), Vector2f(3, 4), Vector2f(0, 0), false);
    // This area begins at x 11.5 + 3 - 5 = 9.5, left of its parent's edge at 11.5, so 2 is cut off
    // and its scroll becomes -9. The round trips therefore also cover a cut area, whose local
    // origin is at (2.5, 29).
    GUIClip::Push(event, kLayout, Rectf(-5, 6, 40, 20), Vector2f(-7, 1), Vector2f(0, 0), false);

    // Some of the points, such as (-300, 1000), lie far outside the area. Clip and Unclip only
    // convert coordinates; they do not limit a point to the area.
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(50.25F, 60.5F), Vector2f(-300, 1000), Vector2f(17, -3)};
    for (const Vector2f& p : points)
    {
        ExpectVector(p, GUIClip::Unclip(GUIClip::Clip(p)), "point clip then unclip");
        ExpectVector(p, GUIClip::Clip(GUIClip::Unclip(p)), "point unclip then clip");
        const Rectf rect(p.x, p.y, 12.5F, 3);
        ExpectRect(rect, GUIClip::Unclip(GUIClip::Clip(rect)), "rect clip then unclip");
        ExpectRect(rect, GUIClip::Clip(GUIClip::Unclip(rect)), "rect unclip then clip");
    }

    // One area down: screen minus the area's position and scroll.
    GUIClip::Pop(event, kLayout);
    // The area's screen position is 10 + 1.5 = 11.5 and 20 - 2 = 18 because of the absolute GUI
    // scroll, so the expected point is (35.5, 38).
    ExpectVector(Vector2f(50 - 3 - 11.5F, 60 - 4 - 18), GUIClip::Clip(Vector2f(50, 60)), "point in the area");
    ExpectRect(Rectf(50 - 3 - 11.5F, 60 - 4 - 18, 7, 8), GUIClip::Clip(Rectf(50, 60, 7, 8)), "rect in the area");
}

TEST_F(GUIClipTest, ClipPointsGoThroughTheGUIMatrixRectsDoNot)
{
    InputEvent event = MakeEvent(kLayout);
    GUIClip::Begin(event, kLayout);
    GUIClip::Push(event, kLayout, Rectf(10, 20, 100, 50), Vector2f(3, 4), Vector2f(0, 0), false);
    // Set after the push, yet the area's own numbers stay: position (10, 20) and scroll (3, 4),
    // which put the local origin at (13, 24) before the matrix.
    GUIClip::SetMatrix(event, kLayout, ScaleTranslate(2, 2, 6, 8));

    // Clip takes the matrix back first and subtracts the local origin after: (50 - 6) / 2 = 22,
    // minus 13 is 9, and (60 - 8) / 2 = 26, minus 24 is 2.
    ExpectVector(Vector2f((50 - 6) / 2.0F - 13, (60 - 8) / 2.0F - 24), GUIClip::Clip(Vector2f(50, 60)), "clip");
    // Unclip also begins with the matrix and then adds the origin: 2 * 5 + 6 = 16, plus 13 is 29,
    // and 2 * 7 + 8 = 22, plus 24 is 46.
    ExpectVector(Vector2f(2 * 5 + 6 + 13, 2 * 7 + 8 + 24), GUIClip::Unclip(Vector2f(5, 7)), "unclip");
    // For rects just the origin is subtracted, and the size passes through unscaled.
    ExpectRect(Rectf(50 - 13, 60 - 24, 7, 8), GUIClip::Clip(Rectf(50, 60, 7, 8)), "clip rect");
    ExpectRect(Rectf(5 + 13, 7 + 24, 7, 8), GUIClip::Unclip(Rectf(5, 7, 7, 8)), "unclip rect");
}

TEST_F(GUIClipTest, EmptyStackAnswersZero)
{
    // Relies on SetUp having emptied the stack; no Begin has been called in this test.
    EXPECT_EQ(0, GUIClip::GetStackDepth());
    EXPECT_EQ(nullptr, GUIClip::GetTop());
    ExpectVector(Vector2f(0, 0), GUIClip::Clip(Vector2f(5, 6)), "clip point");
    ExpectVector(Vector2f(0, 0), GUIClip::Unclip(Vector2f(5, 6)), "unclip point");
    ExpectRect(Rectf(0, 0, 0, 0), GUIClip::Clip(Rectf(5, 6, 7, 8)), "clip rect");
    ExpectRect(Rectf(0, 0, 0, 0), GUIClip::Unclip(Rectf(5, 6, 7, 8)), "unclip rect");

    // Nothing on the stack to apply: the event is left alone.
    InputEvent event = MakeEvent(kMouseMove, Vector2f(5, 6), Vector2f(1, 1));
    GUIClip::Reapply(event, kMouseMove);
    GUIClip::CalculateMouseValues(event, kMouseMove);
    ExpectVector(Vector2f(5, 6), event.mousePosition, "untouched position");
    ExpectVector(Vector2f(1, 1), event.delta, "untouched delta");
}

TEST_F(GUIClipTest, SetMatrixRefusesWhatCannotBeInverted)
{
    InputEvent event = MakeEvent(kMouseMove, Vector2f(50, 60));
    GUIClip::Begin(event, kMouseMove);
    GUIClip::Push(event, kMouseMove, Rectf(10, 20, 100, 50), Vector2f(3, 4), Vector2f(0, 0), false);
    const Matrix4x4f scale = ScaleTranslate(2, 2, 0, 0);
    {
        LogCapture log;
        GUIClip::SetMatrix(event, kMouseMove, scale);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    // The new matrix is applied at once.
    ExpectVector(Vector2f(25 - 13, 30 - 24), event.mousePosition, "position under the matrix");

    const float nan = std::nanf("");
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    // Three ways to be refused: no extent in z, no extent in x, and a NaN in the translation,
    // where the scale alone would be fine.
    const Matrix4x4f invalid[] = {flat, ScaleTranslate(0, 1, 0, 0), ScaleTranslate(1, 1, nan, 0)};
    for (const Matrix4x4f& matrix : invalid)
    {
        LogCapture log;
        // A marker value. Had the refused call still worked out the mouse values, the position
        // would be back at (12, 6) instead of (0, 0).
        event.mousePosition = Vector2f(0, 0);
        GUIClip::SetMatrix(event, kMouseMove, matrix);
        EXPECT_EQ(1, log.CountExact(kInvalidMatrixMessage, kError)) << log.Dump();
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        // Compared exactly, not nearly: a refused matrix must leave the earlier one in place in
        // all 16 elements.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(scale[i], GUIClip::GetMatrix()[i]) << i;
        ExpectVector(Vector2f(12, 6), GUIClip::Clip(Vector2f(50, 60)), "clipping kept");
        // Not re-applied either.
        ExpectVector(Vector2f(0, 0), event.mousePosition, "event untouched");
    }
}

TEST_F(GUIClipTest, MouseValuesAreLocalToTheTopArea)
{
    // The top area: (10, 20, 100, 50) on screen, local origin at (13, 24).
    struct Case
    {
        const char* name;
        Matrix4x4f matrix;
        Vector2f mouse;
        Vector2f mouseDelta;
        // Decides how the delta is handled: a drag's delta is divided by the matrix scale like a
        // distance on screen, (2, -3) to (1, -1.5), while a scroll wheel's delta stays as it came.
        int type;
        Vector2f expectedPosition;
        Vector2f expectedDelta;
        // True when the pointer, with the matrix taken back, lies in the area. The left and top
        // edges belong to it, the right and bottom ones do not: x 10 is inside, x 110 is outside.
        // Under the doubled matrix (15, 30) becomes (7.5, 15), which is left of 10 and so outside.
        bool expectedEnabled;
    };
    const Matrix4x4f identity;
    const Matrix4x4f twice = ScaleTranslate(2, 2, 0, 0);
    const Case cases[] = {
        {"inside", identity, Vector2f(50, 60), Vector2f(2, -3), kMouseMove, Vector2f(37, 36), Vector2f(2, -3), true},
        {"left top corner is inside", identity, Vector2f(10, 20), Vector2f(0, 0), kMouseDown, Vector2f(-3, -4),
         Vector2f(0, 0), true},
        {"just inside the right bottom", identity, Vector2f(109.9F, 69.9F), Vector2f(0, 0), kMouseDown,
         Vector2f(96.9F, 45.9F), Vector2f(0, 0), true},
        {"right edge is outside", identity, Vector2f(110, 40), Vector2f(0, 0), kMouseDown, Vector2f(97, 16),
         Vector2f(0, 0), false},
        {"bottom edge is outside", identity, Vector2f(50, 70), Vector2f(0, 0), kMouseDown, Vector2f(37, 46),
         Vector2f(0, 0), false},
        {"left of the area", identity, Vector2f(9.9F, 30), Vector2f(0, 0), kMouseDown, Vector2f(-3.1F, 6),
         Vector2f(0, 0), false},
        {"drag under a scaled matrix", twice, Vector2f(50, 60), Vector2f(2, -3), kMouseDrag, Vector2f(12, 6),
         Vector2f(1, -1.5F), true},
        {"scaled point outside", twice, Vector2f(15, 30), Vector2f(0, 0), kMouseDown, Vector2f(-5.5F, -9),
         Vector2f(0, 0), false},
        {"scroll wheel keeps its delta", twice, Vector2f(50, 60), Vector2f(0, 5), kScrollWheel, Vector2f(12, 6),
         Vector2f(0, 5), true},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputEvent event = MakeEvent(c.type, c.mouse, c.mouseDelta);
        GUIClip::Begin(event, c.type);
        GUIClip::Push(event, c.type, Rectf(10, 20, 100, 50), Vector2f(3, 4), Vector2f(0, 0), false);
        // The event is converted anew by this call, so the checks below see the matrix although
        // the area was pushed before it.
        GUIClip::SetMatrix(event, c.type, c.matrix);
        ExpectVector(c.expectedPosition, event.mousePosition, "position");
        ExpectVector(c.expectedDelta, event.delta, "delta");
        EXPECT_EQ(c.expectedEnabled, GUIClip::GetEnabled());
        // Stays in raw screen units, whatever the matrix and the areas do to event.mousePosition.
        ExpectVector(c.mouse, GUIClip::GetAbsoluteMousePosition(), "absolute position");

        // Popping back to the root brings the screen's values back.
        GUIClip::SetMatrix(event, c.type, identity);
        GUIClip::Pop(event, c.type);
        // The root's offsets are large: fractions survive to about 1e-3.
        EXPECT_NEAR(c.mouse.x, event.mousePosition.x, 1e-3F);
        EXPECT_NEAR(c.mouse.y, event.mousePosition.y, 1e-3F);
        // The delta is held to the same tolerance as the position. Near 10000 neighbouring floats
        // are about 0.001 apart, so a value worked out through offsets of that size loses its
        // finer digits.
        EXPECT_NEAR(c.mouseDelta.x, event.delta.x, 1e-3F);
        EXPECT_NEAR(c.mouseDelta.y, event.delta.y, 1e-3F);
        EXPECT_TRUE(GUIClip::GetEnabled());
        GUIClip::EndThroughException();
    }
}

TEST_F(GUIClipTest, PopAndPushRefuseToBreakTheStack)
{
    InputEvent event = MakeEvent(kMouseMove);
    GUIClip::Begin(event, kMouseMove);
    {
        LogCapture log;
        // Only the root is on the stack, and Pop will not take it off; that is left to End or
        // EndThroughException. The depth stays 1.
        GUIClip::Pop(event, kMouseMove);
        EXPECT_EQ(1, log.CountExact("Invalid GUIClip stack popping", kError)) << log.Dump();
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(1, GUIClip::GetStackDepth());
    }
    {
        LogCapture log;
        GUIClip::Push(event, kMouseMove, Rectf(1, 2, 3, 4), Vector2f(0, 0), Vector2f(0, 0), false);
        GUIClip::Pop(event, kMouseMove);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(1, GUIClip::GetStackDepth());
    }
    GUIClip::EndThroughException();
    {
        LogCapture log;
        GUIClip::Pop(event, kMouseMove);
        EXPECT_EQ(1, log.CountExact("Invalid GUIClip stack popping", kError)) << log.Dump();
        GUIClip::Push(event, kMouseMove, Rectf(1, 2, 3, 4), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(1, log.CountExact("GUIClip pushing empty stack not allowed.", kError)) << log.Dump();
        // Two in all, one for the pop above and one for the push, as this capture spans both
        // calls.
        EXPECT_EQ(2u, log.Count());
        EXPECT_EQ(0, GUIClip::GetStackDepth());
    }
}

TEST_F(GUIClipTest, EndReportsUnbalancedStacks)
{
    struct Case
    {
        int extraPushes; // -1: no Begin, an empty stack
        // The type handed to End, not the event's: the event is a layout one throughout, yet the
        // messages carry 7 and 0. With kIgnore and kUsed the balance is not reported at all.
        int type;
        std::string message;
        // End takes one area off if there is one, balanced or not, and also when it keeps quiet.
        // Begin and two pushes make a depth of 3, so 2 are left.
        int depthAfter;
    };
    const Case cases[] = {
        {0, kRepaint, "", 0},
        {1, kRepaint, std::string(kPushingMessage) + "7)", 1},
        {2, kMouseDown, std::string(kPushingMessage) + "0)", 2},
        {-1, kLayout, std::string(kPoppingMessage) + "8)", 0},
        {1, kIgnore, "", 1},
        {1, kUsed, "", 1},
        {0, kIgnore, "", 0},
        {-1, kUsed, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("pushes " + std::to_string(c.extraPushes) + ", type " + std::to_string(c.type));
        InputEvent event = MakeEvent(kLayout);
        // Needed between rows: an unbalanced one leaves areas behind, and the rows with -1 are
        // meant to find an empty stack.
        GUIClip::EndThroughException();
        if (c.extraPushes >= 0)
            GUIClip::Begin(event, kLayout);
        for (int i = 0; i < c.extraPushes; ++i)
            GUIClip::Push(event, kLayout, Rectf(1, 2, 3, 4), Vector2f(0, 0), Vector2f(0, 0), false);

        // Created after Begin and the pushes, so only what End logs is counted.
        LogCapture log;
        GUIClip::End(c.type);
        if (c.message.empty())
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
        }
        else
        {
            EXPECT_EQ(1u, log.Count()) << log.Dump();
            EXPECT_EQ(1, log.CountExact(c.message, kError)) << log.Dump();
        }
        EXPECT_EQ(c.depthAfter, GUIClip::GetStackDepth());
    }
}

TEST_F(GUIClipTest, GUIScrollPersistsBetweenPasses)
{
    GUIClip::SetAbsoluteGUIScroll(Vector2f(4, 5));
    // The second pass is the real check. The scroll is set just once, so the pointer can only come
    // out as 10 - 4 = 6 and 10 - 5 = 5 again if End has kept it.
    for (int pass = 0; pass < 2; ++pass)
    {
        InputEvent event = MakeEvent(kLayout, Vector2f(10, 10));
        GUIClip::Begin(event, kLayout);
        ExpectVector(Vector2f(6, 5), event.mousePosition, "position at the scrolled root");
        ExpectVector(Vector2f(4, 5), GUIClip::GetTop()->GetGlobalScrollOffset(), "root global scroll");
        GUIClip::End(kLayout);
    }
}

// The repaint side on a real device.
class GUIClipRepaintTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the device is there while the
        // GUI state and the surface size are set and put back.
        HeadlessDeviceTest::SetUp();
        GUIClip::EndThroughException();
        GUIClip::SetAbsoluteGUIScroll(Vector2f(0.0F, 0.0F));
        const ScreenManager::Resolution surface = GetScreenManager().GetCurrentResolution();
        // The tests change the surface size of the shared screen manager. TearDown restores these
        // two values so that later tests find the size they expect.
        m_SavedSurface[0] = surface.width;
        m_SavedSurface[1] = surface.height;
    }
    void TearDown() override
    {
        GUIClip::EndThroughException();
        GetScreenManager().SetSurfaceSize(m_SavedSurface[0], m_SavedSurface[1]);
        HeadlessDeviceTest::TearDown();
    }

    // Where the loaded projection and model-view put a point, in screen
    // pixels with y down.
    Vector2f ProjectToScreen(const Vector2f& local)
    {
        float projection[16];
        float modelView[16];
        gGL.glGetFloatv(GL_PROJECTION_MATRIX, projection);
        gGL.glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        // The model-view acts on the point first, so it stands on the right. The matrices are read
        // back from GL rather than worked out from the clip, so this checks what a draw call would
        // really use.
        const Matrix4x4f mvp = Matrix4x4f(projection) * Matrix4x4f(modelView);
        const float* m = mvp.GetPtr();
        // GL stores matrices by column, so the x row is made of elements 0, 4 and 12. Element 8 is
        // left out because the points have z 0.
        const float x = m[0] * local.x + m[4] * local.y + m[12];
        const float y = m[1] * local.x + m[5] * local.y + m[13];
        const float w = m[3] * local.x + m[7] * local.y + m[15];
        const float width = static_cast<float>(GetScreenManager().GetWidth());
        const float height = static_cast<float>(GetScreenManager().GetHeight());
        // Maps -1..1 to 0..size, with y turned over because GL counts it upwards. On a 320 by 480
        // screen the middle (0, 0) becomes (160, 240). This holds only while the viewport covers
        // the whole screen, which the apply test checks separately.
        return Vector2f((x / w + 1.0F) * 0.5F * width, (1.0F - y / w) * 0.5F * height);
    }

    void ExpectScreenPoint(const Vector2f& expected, const Vector2f& local, const char* what)
    {
        const Vector2f actual = ProjectToScreen(local);
        EXPECT_NEAR(expected.x, actual.x, 0.01F) << what << " local (" << local.x << ", " << local.y << ")";
        EXPECT_NEAR(expected.y, actual.y, 0.01F) << what << " local (" << local.x << ", " << local.y << ")";
    }

    // An area of zero width or height could bring a division by zero into the projection. Checking
    // each element names the bad one, where a projected point would merely come out as NaN.
    void ExpectFiniteProjection()
    {
        float projection[16];
        gGL.glGetFloatv(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(projection[i])) << "element " << i << " is " << projection[i];
    }

    void DrawLocalQuad(float left, float top, float right, float bottom)
    {
        // Local y runs down, so bottom is the larger y. The corners go round counter-clockwise as
        // seen on screen, in the order a triangle fan needs to fill the rectangle.
        const float positions[12] = {left, bottom, 0, right, bottom, 0, right, top, 0, left, top, 0};
        gGL.glDisable(GL_TEXTURE_2D);
        gGL.glColor4f(1.0F, 0.0F, 0.0F, 1.0F);
        gGL.glEnableClientState(GL_VERTEX_ARRAY);
        // GL keeps just the pointer and reads the corners at the draw call, so positions must stay
        // alive until glDrawArrays is done.
        gGL.glVertexPointer(3, GL_FLOAT, 0, positions);
        device->BeforeDrawCall();
        gGL.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        gGL.glDisableClientState(GL_VERTEX_ARRAY);
    }

    // Red or black, by pixel centre counted from the top left of the screen.
    bool IsRedAt(int x, int yDown)
    {
        // ReadPixel counts rows from the bottom: row 0 from the top is row kSize - 1. The surface
        // must therefore be kSize high, as the quad test sets it.
        const Pixel p = ReadPixel(x, kSize - 1 - yDown);
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    }

private:
    int m_SavedSurface[2] = {0, 0};
};

TEST_F(GUIClipRepaintTest, ApplySetsViewportProjectionAndClipRect)
{
    // Width and height differ, so mixing them up would show.
    GetScreenManager().SetSurfaceSize(320, 480);
    // Scale 2 and a shift of 5, loaded before each case. If the repaint did not replace it, both
    // the identity check and the projected points would fail.
    const float modelView[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 5, 0, 1};

    struct Case
    {
        const char* name;
        PushArgs area;
        Matrix4x4f matrix;
        // The area in its own local coordinates: its screen position minus the local origin, 10 -
        // 13 = -3 and 20 - 24 = -4, with the size unrounded and without the GUI matrix.
        Rectf visibleRect;
        // Two local points and where they land on screen.
        Vector2f local[2];
        // The area's position and scroll, less the render offset, then through the GUI matrix: 2 *
        // (10 + 13) + 5 = 51. The fractional position 10.5 lands on the whole pixel 11.
        Vector2f screen[2];
    };
    const Matrix4x4f identity;
    const Case cases[] = {
        {"scrolled area",
         Area(10, 20, 100, 50, 3, 4),
         identity,
         Rectf(-3, -4, 100, 50),
         {Vector2f(-3, -4), Vector2f(97, 46)},
         {Vector2f(10, 20), Vector2f(110, 70)}},
        {"under a GUI matrix",
         Area(10, 20, 100, 50, 3, 4),
         ScaleTranslate(2, 2, 5, 7),
         Rectf(-3, -4, 100, 50),
         {Vector2f(0, 0), Vector2f(10, 1)},
         {Vector2f(2 * 13 + 5, 2 * 24 + 7), Vector2f(2 * 23 + 5, 2 * 25 + 7)}},
        {"reset render offset draws at the origin",
         ResetArea(10, 20, 100, 50, 3, 4, 0, 0),
         identity,
         Rectf(-3, -4, 100, 50),
         {Vector2f(0, 0), Vector2f(10, 1)},
         {Vector2f(0, 0), Vector2f(10, 1)}},
        {"fractional position rounds half up",
         Area(10.5F, 20.5F, 100.4F, 50.6F),
         identity,
         Rectf(0, 0, 100.4F, 50.6F),
         {Vector2f(0, 0), Vector2f(4, 2)},
         {Vector2f(11, 21), Vector2f(15, 23)}},
        // The render offset becomes (8, 23): 10.5 - 8 = 2.5 rounds to 3 and
        // 20.5 - 23 = -2.5 to -3.
        {"halves round away from zero",
         ResetArea(10.5F, 20.5F, 100, 50, 0, 0, -2.5F, 2.5F),
         identity,
         Rectf(0, 0, 100, 50),
         {Vector2f(0, 0), Vector2f(4, 2)},
         {Vector2f(3, -3), Vector2f(7, -1)}},
        {"empty area",
         Area(10, 20, 0, 0, 3, 4),
         identity,
         Rectf(-3, -4, 0, 0),
         {Vector2f(0, 0), Vector2f(5, 6)},
         {Vector2f(13, 24), Vector2f(18, 30)}},
        {"empty width",
         Area(10, 20, 0, 30),
         ScaleTranslate(2, 2, 0, 0),
         Rectf(0, 0, 0, 30),
         {Vector2f(0, 0), Vector2f(5, 6)},
         {Vector2f(20, 40), Vector2f(30, 52)}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An odd viewport no case expects, so the values read back below can only come from the
        // repaint.
        device->SetViewport(1, 2, 3, 4);
        device->SetMatrix(modelView);
        InputEvent event = MakeEvent(kRepaint);
        GUIClip::Begin(event, kRepaint);
        // Has to follow Begin, which resets the matrix. The push after it then sets up the device
        // under the new matrix.
        GUIClip::SetMatrix(event, kRepaint, c.matrix);
        PushAll(event, {c.area});

        int viewport[4];
        device->GetViewport(viewport);
        EXPECT_EQ(0, viewport[0]);
        EXPECT_EQ(0, viewport[1]);
        EXPECT_EQ(320, viewport[2]);
        EXPECT_EQ(480, viewport[3]);

        float loadedModelView[16];
        device->GetMatrix(loadedModelView);
        EXPECT_TRUE(Matrix4x4f(loadedModelView).IsIdentity());

        ExpectRect(c.visibleRect, GUIClip::GetVisibleRect(), "visible rect");
        ExpectRect(c.visibleRect, GUIStyle::GetGUIClipRect(), "GUI clip rect");
        ExpectFiniteProjection();
        // One point would fix just the offset; two that differ in x and y fix the scale on both
        // axes as well.
        for (int i = 0; i < 2; ++i)
            ExpectScreenPoint(c.screen[i], c.local[i], "projected");
        GUIClip::EndThroughException();
    }
}

// The type argument decides, not the event's own type: the event stays a layout one here, and the
// later calls still reach the device because they are passed kRepaint.
TEST_F(GUIClipRepaintTest, OnlyRepaintTouchesTheDevice)
{
    GetScreenManager().SetSurfaceSize(320, 480);
    device->SetViewport(1, 2, 3, 4);
    InputEvent event = MakeEvent(kLayout);
    GUIClip::Begin(event, kLayout);
    GUIClip::Push(event, kLayout, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    int viewport[4];
    device->GetViewport(viewport);
    // Still the values set above, so neither Begin nor Push has touched the viewport during
    // layout.
    EXPECT_EQ(1, viewport[0]);
    EXPECT_EQ(4, viewport[3]);

    // Popping in a repaint sets up the area below again.
    GUIClip::Push(event, kRepaint, Rectf(5, 5, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    ExpectRect(Rectf(0, 0, 10, 10), GUIClip::GetVisibleRect(), "child visible rect");
    GUIClip::Pop(event, kRepaint);
    ExpectRect(Rectf(0, 0, 100, 50), GUIClip::GetVisibleRect(), "parent visible rect");
    // The parent was pushed in a layout, so its projection is loaded for the first time by the
    // pop: 10 + 2 = 12 and 20 + 3 = 23.
    ExpectScreenPoint(Vector2f(12, 23), Vector2f(2, 3), "parent projection");
}

TEST_F(GUIClipRepaintTest, QuadDrawnInLocalCoordinatesLandsInTheArea)
{
    // IsRedAt turns rows over with kSize, so the surface has to have that size for screen and
    // read-back pixels to agree.
    GetScreenManager().SetSurfaceSize(kSize, kSize);
    InputEvent event = MakeEvent(kRepaint);
    GUIClip::Begin(event, kRepaint);
    GUIClip::Push(event, kRepaint, Rectf(4, 6, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    // Local origin at screen (4 + 4 + 2, 6 + 8 + 1) = (10, 15).
    GUIClip::Push(event, kRepaint, Rectf(4, 8, 30, 20), Vector2f(2, 1), Vector2f(0, 0), false);
    // Spans x 10 to 22 and y 15 to 21 on screen. The inner area covers x 8 to 38 and y 14 to 34,
    // so the quad fits and is not cut.
    DrawLocalQuad(0, 0, 12, 6);

    // Covered: x 10..21, y 15..20 (pixel centres).
    EXPECT_TRUE(IsRedAt(10, 15));
    EXPECT_TRUE(IsRedAt(21, 20));
    EXPECT_TRUE(IsRedAt(16, 18));
    // The four outside probes sit one pixel beyond the left, right, top and bottom edges, yet
    // still in the inner area. They are black because the quad ends there, not because of the
    // clip, so a shift by a single pixel would be caught.
    EXPECT_FALSE(IsRedAt(9, 18));
    EXPECT_FALSE(IsRedAt(22, 18));
    EXPECT_FALSE(IsRedAt(16, 14));
    EXPECT_FALSE(IsRedAt(16, 21));
}
