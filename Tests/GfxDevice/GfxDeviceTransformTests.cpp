/*
 * Checks the matrix and winding calls the device sends to GL. SetProjectionMatrix has three
 * outcomes: the matrix is loaded as given in portrait, multiplied onto a quarter turn in
 * landscape, or loaded with its y row negated when inversion is on. The inversion flag also feeds
 * the front face rule, together with the app and user backface flags. Projection work ends by
 * selecting GL_MODELVIEW again, and the plain matrix calls depend on that.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <string>
#include <vector>

typedef RecordedDeviceTest GfxDeviceTransforms;
typedef std::vector<std::string> Calls;

namespace
{
// This is the answer IsPortraitProbe gives. It outlives a single test, so each test that installs
// the probe sets it first.
bool gPortrait = true;
bool IsPortraitProbe()
{
    return gPortrait;
}

// In GL's column order, indices 5 and 13 belong to the y row. They are non-zero so that a flip
// shows up in the recorded values.
const float kProjection[16] = {1.5F, 0, 0, 0, 0, 2.5F, 0, 0, 0, 0, -1.2F, -1, 0.25F, 0.75F, -0.4F, 0};
} // namespace

TEST_F(GfxDeviceTransforms, PortraitProjectionIsLoadedUnchanged)
{
    device->SetProjectionMatrix(kProjection, false);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glMatrixMode", GL_PROJECTION),
                              GLCall("glLoadMatrixf", GLFloats(kProjection, 16)),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                          }))
        << "without a screen manager the screen is portrait\n"
        << gl.Dump();

    gPortrait = true;
    deviceHooks.orientation.isPortrait = IsPortraitProbe;
    gl.Clear();
    device->SetProjectionMatrix(kProjection, false);
    EXPECT_EQ(gl.CallsNamed("glLoadMatrixf"), (Calls{GLCall("glLoadMatrixf", GLFloats(kProjection, 16))}));
}

TEST_F(GfxDeviceTransforms, LandscapeProjectionIsTurnedAQuarter)
{
    gPortrait = false;
    deviceHooks.orientation.isPortrait = IsPortraitProbe;
    // GL multiplies each new matrix on the right, so the result is turn times projection and the
    // turn acts on the already projected image: a point at (1, 0) lands on (0, -1). The identity
    // load comes first because both later calls build on the current matrix.
    device->SetProjectionMatrix(kProjection, false);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glMatrixMode", GL_PROJECTION),
                              GLCall("glLoadIdentity"),
                              GLCall("glRotatef", -90.0F, 0.0F, 0.0F, 1.0F),
                              GLCall("glMultMatrixf", GLFloats(kProjection, 16)),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                          }))
        << gl.Dump();
}

TEST_F(GfxDeviceTransforms, InvertedProjectionIsFlippedAndNeverTurned)
{
    gPortrait = false;
    deviceHooks.orientation.isPortrait = IsPortraitProbe;
    // Switching the flag on sends a glFrontFace of its own, which the clear below removes from the
    // comparison.
    device->SetInvertProjectionMatrix(true);
    gl.Clear();
    device->SetProjectionMatrix(kProjection, false);
    float flipped[16];
    std::copy(kProjection, kProjection + 16, flipped);
    // The y row is indices 1, 5, 9 and 13. The first and third are zero here, so only 2.5 and 0.75
    // change sign. The screen is landscape, yet no rotation is expected.
    flipped[5] = -2.5F;
    flipped[13] = -0.75F;
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glMatrixMode", GL_PROJECTION),
                              GLCall("glLoadMatrixf", GLFloats(flipped, 16)),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                          }))
        << gl.Dump();
    EXPECT_TRUE(device->GetInvertProjectionMatrix());
}

TEST_F(GfxDeviceTransforms, FrontFaceRuleTable)
{
    // Three bits count through all eight combinations of the flags.
    for (int bits = 0; bits < 8; ++bits)
    {
        const bool app = (bits & 1) != 0;
        const bool user = (bits & 2) != 0;
        const bool invert = (bits & 4) != 0;
        device->SetAppBackfaceMode(app);
        device->SetUserBackfaceMode(user);
        device->SetInvertProjectionMatrix(invert);
        // Calls sent by the setters are dropped, so the one glFrontFace compared is the one
        // InvalidateState sends whether or not a flag changed.
        gl.Clear();
        device->InvalidateState();
        // Changing any one flag swaps the winding. With all three false, app equals user but
        // invert is false, so the result is GL_CW; setting only app gives GL_CCW.
        const GLenum expected = ((app == user) == invert) ? GL_CCW : GL_CW;
        EXPECT_EQ(gl.CallsNamed("glFrontFace"), (Calls{GLCall("glFrontFace", expected)}))
            << "app " << app << " user " << user << " invert " << invert;
    }
}

TEST_F(GfxDeviceTransforms, FlagsReapplyTheFrontFaceOnlyWhenTheyChange)
{
    // All three flags start out false, so setting them to false is no change and sends nothing.
    device->SetAppBackfaceMode(false);
    device->SetUserBackfaceMode(false);
    device->SetInvertProjectionMatrix(false);
    EXPECT_TRUE(gl.Calls().empty());
    // Each change sends one call: user alone gives GL_CCW, adding app makes the two agree and
    // gives GL_CW, and adding invert turns it back to GL_CCW.
    device->SetUserBackfaceMode(true);
    device->SetAppBackfaceMode(true);
    device->SetInvertProjectionMatrix(true);
    EXPECT_EQ(gl.Calls(),
              (Calls{GLCall("glFrontFace", GL_CCW), GLCall("glFrontFace", GL_CW), GLCall("glFrontFace", GL_CCW)}))
        << gl.Dump();
}

TEST_F(GfxDeviceTransforms, MatrixCallsActOnModelView)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    device->SetMatrix(m);
    device->MultMatrix(m);
    device->PushMatrix();
    device->SetIdentityMatrix();
    device->PopMatrix();
    // The paired push and pop visit the projection stack first and finish on GL_MODELVIEW, so
    // later matrix calls still act on the model-view stack.
    device->PushMVPMatrices();
    device->PopMVPMatrices();
    float read[16] = {};
    // The value 9 differs from the 4 that m holds at this index, so reading 9 proves that
    // GetMatrix asks GL and does not return a remembered matrix.
    gl.modelViewMatrix[12] = 9.0F;
    device->GetMatrix(read);
    EXPECT_EQ(read[12], 9.0F);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glLoadMatrixf", GLFloats(m, 16)),
                              GLCall("glMultMatrixf", GLFloats(m, 16)),
                              GLCall("glPushMatrix"),
                              GLCall("glLoadIdentity"),
                              GLCall("glPopMatrix"),
                              GLCall("glMatrixMode", GL_PROJECTION),
                              GLCall("glPushMatrix"),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                              GLCall("glPushMatrix"),
                              GLCall("glMatrixMode", GL_PROJECTION),
                              GLCall("glPopMatrix"),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                              GLCall("glPopMatrix"),
                              GLCall("glGetFloatv", GL_MODELVIEW_MATRIX),
                          }))
        << gl.Dump();
}
