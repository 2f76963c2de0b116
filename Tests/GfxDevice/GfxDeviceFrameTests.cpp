/*
 * Covers what the device does around a frame: handing statistics to the shell on presentation,
 * freeing retired memory, resetting counters, and being created from a surface the shell opens.
 * Probe functions are installed as hooks and leave what they receive in globals, which the tests
 * clear before use. The creation tests follow the order of surface, window rectangle, capabilities
 * and cache reset, and check that a failed surface stops it early.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TorvuFrameStats.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <cstdlib>
#include <string>
#include <vector>

typedef RecordedDeviceTest GfxDeviceFrame;

namespace
{
std::vector<TorvuFrameStats> gPresented;
void PresentProbe(const TorvuFrameStats* stats)
{
    // Stores a copy, so the figures can still be read after PresentFrame has returned.
    gPresented.push_back(*stats);
}
void FrameTimingsProbe(TorvuFrameStats& stats)
{
    // The values all differ, so a mix-up between checked fields would show.
    stats.fixedBehaviourManagerTime = 1;
    stats.fixedPhysicsTime = 2;
    stats.dynamicBehaviourManagerTime = 3;
    stats.delayedCallsTime = 4;
    stats.skinnedMeshTime = 5;
    stats.animationTime = 6;
    stats.renderTime = 7;
    stats.fixedUpdateCount = 8;
}

bool gSurfaceOpens = true;
int gOpenCount = 0;
bool OpenSurfaceProbe(int* width, int* height)
{
    // Counted before the failure check, so refused attempts are included. On failure the sizes are
    // left unset.
    ++gOpenCount;
    if (!gSurfaceOpens)
        return false;
    *width = 480;
    *height = 320;
    return true;
}

std::vector<std::vector<int>> gWindowRects;
void WindowRectProbe(int x, int y, int width, int height)
{
    gWindowRects.push_back({x, y, width, height});
}
} // namespace

TEST_F(GfxDeviceFrame, PresentHandsFrameTimingsAndDrawFiguresToTheShell)
{
    gPresented.clear();
    deviceHooks.surface.presentSurface = PresentProbe;
    deviceHooks.frameTiming.readFrameTimings = FrameTimingsProbe;
    // The two draws add up in the presented figures: 12 + 2 = 14 triangles, 36 + 4 = 40 vertices
    // and a draw time of 1000 + 50 = 1050.
    device->GetFrameStats().AddDrawCall(12, 36, 1000);
    device->GetFrameStats().AddDrawCall(2, 4, 50);

    device->PresentFrame();
    ASSERT_EQ(gPresented.size(), 1u);
    const TorvuFrameStats& s = gPresented[0];
    EXPECT_EQ(s.fixedBehaviourManagerTime, 1u);
    EXPECT_EQ(s.renderTime, 7u);
    EXPECT_EQ(s.fixedUpdateCount, 8);
    EXPECT_EQ(s.drawTime, 1050u);
    EXPECT_EQ(s.drawCalls, 2u);
    EXPECT_EQ(s.triangles, 14u);
    EXPECT_EQ(s.vertices, 40u);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
}

TEST_F(GfxDeviceFrame, PresentWithoutHooksReportsZeroTimings)
{
    gPresented.clear();
    // The first presentation has no hook to call and must simply return; the second has a receiver
    // but no source of timings, so these stay 0.
    device->PresentFrame();
    deviceHooks.surface.presentSurface = PresentProbe;
    device->PresentFrame();
    ASSERT_EQ(gPresented.size(), 1u);
    EXPECT_EQ(gPresented[0].animationTime, 0u);
    EXPECT_EQ(gPresented[0].drawCalls, 0u);
}

TEST_F(GfxDeviceFrame, RetiredMemoryIsFreedOnlyAfterPresentation)
{
    // The device takes over the memory and releases it later, so the test does not free it. The
    // null pointer is not queued, which is why three calls leave a count of 2.
    device->FreeAfterPresent(std::malloc(64));
    device->FreeAfterPresent(nullptr);
    device->FreeAfterPresent(std::malloc(16));
    EXPECT_EQ(device->GetPendingFreeCount(), 2u);
    device->InvalidateState();
    EXPECT_EQ(device->GetPendingFreeCount(), 2u) << "a reset in the middle of a frame keeps retired memory";
    device->PresentFrame();
    EXPECT_EQ(device->GetPendingFreeCount(), 0u);
}

TEST_F(GfxDeviceFrame, StatisticsResetPerFrame)
{
    // A reference to the device's own counters, not a copy. The calls below make the texture,
    // light and draw counters non-zero, so that the reset has something to clear.
    GfxDeviceStats& stats = device->GetFrameStats();
    device->SetTexture(0, 1, kTexDim2D, false);
    device->EnableLight(0);
    stats.AddDrawCall(1, 3, 10);
    stats.ResetFrame();
    for (int i = 0; i < GfxDeviceStats::kStateChangeCount; ++i)
    {
        EXPECT_EQ(stats.GetStateChanges(i), 0u);
        EXPECT_EQ(stats.GetSkippedStateChanges(i), 0u);
    }
    EXPECT_EQ(stats.GetDrawCalls(), 0u);
    EXPECT_EQ(stats.GetTriangles(), 0u);
    EXPECT_EQ(stats.GetVertices(), 0u);
    EXPECT_EQ(stats.GetDrawTime(), 0u);
}

TEST_F(GfxDeviceFrame, BeginAndEndFrame)
{
    EXPECT_TRUE(device->BeginFrame());
    device->EndFrame();
    EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(GfxDeviceFrame, CreationFailsWhenTheSurfaceDoesNotOpen)
{
    gOpenCount = 0;
    gWindowRects.clear();
    // Without a hook to open a surface, creation gives null.
    EXPECT_EQ(CreateGLESGfxDevice(), nullptr) << "no shell hook installed";

    deviceHooks.surface.openSurface = OpenSurfaceProbe;
    deviceHooks.windowRect.setWindowRect = WindowRectProbe;
    gSurfaceOpens = false;
    // After a failed initialization the current device must still be this one, with no window
    // rectangle set and no GL call made.
    GfxDevice* before = GetGfxDevicePtr();
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_EQ(GetGfxDevicePtr(), before);
    EXPECT_EQ(gOpenCount, 1);
    EXPECT_TRUE(gWindowRects.empty());
    EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(GfxDeviceFrame, CreationOpensTheSurfaceAndSetsTheWindowRectangle)
{
    gOpenCount = 0;
    gWindowRects.clear();
    gSurfaceOpens = true;
    deviceHooks.surface.openSurface = OpenSurfaceProbe;
    deviceHooks.windowRect.setWindowRect = WindowRectProbe;
    // Puts the capabilities back to their defaults, so that the unit count checked below cannot be
    // left over from an earlier set-up.
    gGraphicsCaps = GraphicsCaps();

    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice* created = GetGfxDevicePtr();
    EXPECT_NE(created, device.get());
    EXPECT_EQ(&GetGfxDevice(), created);
    EXPECT_EQ(gOpenCount, 1);
    ASSERT_EQ(gWindowRects.size(), 1u);
    EXPECT_EQ(gWindowRects[0], (std::vector<int>{0, 0, 480, 320}));
    EXPECT_EQ(gGraphicsCaps.maxTextureUnits, 2) << "capabilities are filled before the device exists";
    EXPECT_EQ(gl.CallsNamed("glFrontFace").size(), 1u) << "the new device resets its cache";
    // The fixture owns only its own device, so the one created here is deleted by hand.
    delete created;
}
