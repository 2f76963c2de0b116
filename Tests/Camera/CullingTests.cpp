/*
 * Checks which renderers a cull puts into a camera's visible list, and how long the pooled
 * SceneSlot behind each one lives. A test adds FakeRenderers through the fixture, culls with one
 * or more TestCameras, then compares the list, the slot's refCount and the calls that the renderer
 * recorded. A camera that sees a renderer holds one reference on its slot, and the slot goes back
 * to the pool when the last reference is dropped. Lock count, current slot and pool are shared by
 * the whole process, so the fixture checks that the first two are clear after a test and counts
 * slots against a baseline.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::Culler;
using Torvu::GetScene;

namespace
{
const char kRecursive[] = "Recursive culling with the same camera is not possible";
const char kFlushWhileRendering[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

// Sees x in [-100, 0] of the unit scene; renderers at x > 0 are outside.
Matrix4x4f LeftHalf()
{
    return OrthoAlongZ(Vector3f(0, 0, -200), -100, 0, -100, 100);
}
// Starts at 0.5 rather than 0, so the two views leave a gap between them. A renderer at x = -50
// with extent 1 spans -51 to -49: inside LeftHalf, outside this one.
Matrix4x4f RightHalf()
{
    return OrthoAlongZ(Vector3f(0, 0, -200), 0.5F, 100, -100, 100);
}

// One camera's culler and visible list.
struct TestCamera
{
    void Cull(const Matrix4x4f& worldToClip, uint32_t mask = 0xFFFFFFFF, const float* relativeDistances = nullptr,
              const Culler::IntermediateList* intermediates = nullptr)
    {
        // Cull is handed 32 floats, one per layer. A null relativeDistances leaves them at zero,
        // which means that each layer reaches to the far plane.
        float distances[32] = {};
        if (relativeDistances != nullptr)
            for (int i = 0; i < 32; i++)
                distances[i] = relativeDistances[i];
        visible.clear();
        culler.Cull(Vector3f(0, 0, -200), worldToClip, mask, distances, intermediates, &visible, false);
    }

    // Declared first: ~Culler flushes, which empties this list.
    Culler::SlotList visible;
    Culler culler;
};

class Culling : public testing::Test
{
protected:
    // The pool outlives a single test, so slots are counted as a difference from what was in use
    // at the start.
    void SetUp() override { baseline = SceneSlot::GetPool().GetAllocatedCount(); }
    void TearDown() override
    {
        // The renderers outlive the cameras, which are locals of the test body and are gone by
        // now. A lock count above 0 here would mean that a cull or a SetLocked(true) was not
        // undone.
        renderers.clear();
        EXPECT_EQ(0, Culler::GetLockCount());
        EXPECT_EQ(nullptr, renderqueue::g_CurrentSlot);
    }

    FakeRenderer& Add(const Vector3f& center, int layer = 0, float extent = 1)
    {
        // Held by pointer, so the reference returned below stays valid when a later Add makes the
        // vector grow.
        renderers.emplace_back(new FakeRenderer(center, extent, layer));
        renderers.back()->Join();
        return *renderers.back();
    }
    int SlotsInUse() const { return SceneSlot::GetPool().GetAllocatedCount() - baseline; }

    int baseline = 0;
    std::vector<std::unique_ptr<FakeRenderer>> renderers;
};
} // namespace

TEST_F(Culling, PoolsAreFixedBlockPoolsGrowingBy256)
{
    EXPECT_STREQ("SceneSlot", SceneSlot::GetPool().GetName());
    EXPECT_EQ(256, SceneSlot::GetPool().GetBlocksPerBubble());
    // At least the size of a slot, not equal to it: the pool may round its blocks up.
    EXPECT_GE(SceneSlot::GetPool().GetBlockSize(), static_cast<int>(sizeof(SceneSlot)));
}

TEST_F(Culling, ASlotIsSharedAndCountedAcrossCameras)
{
    // Lives outside the inner scope, so that the last two checks can show that destroying the
    // cameras sends no further calls.
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    {
        TestCamera a;
        TestCamera b;
        a.Cull(LeftHalf());
        ASSERT_EQ(1u, a.visible.size());
        SceneSlot* slot = a.visible[0];
        EXPECT_EQ(slot, renderer.Slot());
        EXPECT_EQ(slot, renderer.currentSlotWhenVisible) << "the new slot is current while the renderer is told";
        EXPECT_EQ(1, renderer.visibleCalls);
        EXPECT_EQ(1, slot->refCount);
        // One fill, with both flags set: a new slot starts out with neither matrix nor bounds.
        EXPECT_EQ((std::vector<int>{SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty}), renderer.fillFlags);
        EXPECT_EQ(1, SlotsInUse());

        b.Cull(LeftHalf());
        ASSERT_EQ(1u, b.visible.size());
        EXPECT_EQ(slot, b.visible[0]);
        // One reference per camera. The renderer itself is told about the first camera only, so
        // visibleCalls stays at 1.
        EXPECT_EQ(2, slot->refCount);
        EXPECT_EQ(1, renderer.visibleCalls);
        EXPECT_EQ(1u, renderer.fillFlags.size()) << "a clean slot is not refilled";

        // Seen again by a: no notification, same count.
        a.Cull(LeftHalf());
        // Culling again replaces a's old reference with a new one. A count of 3 would mean the
        // previous visible set was not released, and the slot could then never reach 0.
        EXPECT_EQ(2, slot->refCount);

        // One camera looks away: the other still holds it.
        a.Cull(RightHalf());
        EXPECT_TRUE(a.visible.empty());
        EXPECT_EQ(1, slot->refCount);
        EXPECT_EQ(0, renderer.invisibleCalls);

        // The last one looks away: told once, slot freed.
        b.Cull(RightHalf());
        EXPECT_EQ(1, renderer.invisibleCalls);
        EXPECT_EQ(nullptr, renderer.Slot());
        EXPECT_EQ(0, SlotsInUse());
        EXPECT_EQ(0u, a.culler.GetVisibleCount());
        EXPECT_EQ(0u, b.culler.GetVisibleCount());
    }
    EXPECT_EQ(1, renderer.visibleCalls);
    EXPECT_EQ(1, renderer.invisibleCalls);
}

TEST_F(Culling, ChangedBoundsAndMatricesAreRefreshedOnTheNextCull)
{
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    TestCamera camera;
    camera.Cull(LeftHalf());
    ASSERT_NE(nullptr, renderer.Slot());
    // The slot was filled once by the first cull. Moving the renderer only marks it dirty; the
    // values are fetched by the next cull, which makes two fills in all.
    EXPECT_TRUE(renderer.MoveTo(AABB(Vector3f(-40, 0, 0), Vector3f(2, 2, 2))));
    EXPECT_EQ(SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty, renderer.Slot()->flags);
    camera.Cull(LeftHalf());
    EXPECT_EQ(0, renderer.Slot()->flags);
    // The renderer was added with extent 1, so a 2 here can only come from the refill.
    EXPECT_EQ(Vector3f(2, 2, 2), renderer.Slot()->scaledBounds.GetExtent());
    EXPECT_EQ(2u, renderer.fillFlags.size());
}

TEST_F(Culling, ACullingMaskOfZeroSeesNothingAndReleasesTheLastSet)
{
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    Matrix4x4f at;
    at.SetTranslate(Vector3f(-50, 0, 0));
    Culler::IntermediateList intermediates = {
        new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), 0, true, true, 0)};
    TestCamera camera;
    camera.Cull(LeftHalf(), 0xFFFFFFFF, nullptr, &intermediates);
    ASSERT_EQ(2u, camera.visible.size());
    EXPECT_EQ(&intermediates[0]->GetSlot(), camera.visible[0]) << "intermediate renderers come first";
    EXPECT_EQ(renderer.Slot(), camera.visible[1]);

    // Both renderers are on layer 0 and still in view; the mask alone hides them. The cull must
    // still let go of the earlier set, or the renderer would never hear that it became invisible.
    camera.Cull(LeftHalf(), 0, nullptr, &intermediates);
    EXPECT_TRUE(camera.visible.empty());
    EXPECT_EQ(0u, camera.culler.GetVisibleCount());
    EXPECT_EQ(1, renderer.invisibleCalls);
    EXPECT_EQ(0, SlotsInUse());
    // Comes after the last use of the list, because the checks above take addresses inside these
    // renderers.
    ClearIntermediateRendererList(intermediates);
}

TEST_F(Culling, PerLayerDistancesCullBeforeTheFarPlane)
{
    // Layer 4 ends at 50; the camera's far plane is at 1000. The camera is
    // at z = -200, so z = -150 is 50 away.
    FakeRenderer& near4 = Add(Vector3f(-50, 0, -170), 4);
    FakeRenderer& far4 = Add(Vector3f(-50, 0, -140), 4);
    FakeRenderer& far0 = Add(Vector3f(-50, 0, -140), 0);
    FakeRenderer& beyondFar0 = Add(Vector3f(-50, 0, 850), 0);
    // The same places for one-frame renderers (a point at the matrix's
    // position without a mesh).
    Culler::IntermediateList intermediates;
    const struct
    {
        float z;
        int layer;
    } places[] = {{-170, 4}, {-140, 4}, {-140, 0}, {850, 0}};
    for (const auto& place : places)
    {
        Matrix4x4f at;
        at.SetTranslate(Vector3f(-50, 0, place.z));
        intermediates.push_back(
            new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), place.layer, true, true, 0));
    }
    float relative[32] = {};
    // Distances are given relative to the far plane: 1000 + (50 - 1000) = 50. near4 is 30 away and
    // passes, far4 is 60 away and fails, far0 stands in the same place but has layer 0's limit of
    // 1000, and beyondFar0 is 1050 away.
    relative[4] = 50.0F - 1000.0F;
    TestCamera camera;
    camera.Cull(LeftHalf(), 0xFFFFFFFF, relative, &intermediates);
    EXPECT_NE(nullptr, near4.Slot());
    EXPECT_EQ(nullptr, far4.Slot());
    EXPECT_NE(nullptr, far0.Slot());
    EXPECT_EQ(nullptr, beyondFar0.Slot());
    // Intermediates 0 and 2 come first, then the slots of near4 and far0. The one-frame renderers
    // are held to the same layer limits as those in the scene.
    ASSERT_EQ(4u, camera.visible.size());
    EXPECT_EQ(&intermediates[0]->GetSlot(), camera.visible[0]);
    EXPECT_EQ(&intermediates[2]->GetSlot(), camera.visible[1]);
    ClearIntermediateRendererList(intermediates);

    // All zeros: every layer ends at the far plane.
    camera.Cull(LeftHalf());
    EXPECT_NE(nullptr, far4.Slot());
    EXPECT_EQ(nullptr, beyondFar0.Slot());
}

TEST_F(Culling, RecursiveCullingOfTheSameCameraIsRefused)
{
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    TestCamera camera;
    TestCamera other;
    int lockBefore = -1;
    int lockAfter = -1;
    // Runs inside camera.Cull, at the moment the renderer is told that it became visible. The
    // refused call gets a list of its own, so the outer cull's list cannot be mistaken for its
    // result.
    renderer.onVisible = [&]
    {
        lockBefore = Culler::GetLockCount();
        std::vector<SceneSlot*> list;
        float distances[32] = {};
        camera.culler.Cull(Vector3f(0, 0, 0), LeftHalf(), 0xFFFFFFFF, distances, nullptr, &list, false);
        lockAfter = Culler::GetLockCount();
        EXPECT_TRUE(list.empty());
        // Another camera may cull meanwhile.
        other.Cull(LeftHalf());
    };
    LogCapture log;
    camera.Cull(LeftHalf());
    // The callback refers to locals of this test, while the renderer lives until TearDown.
    renderer.onVisible = nullptr;
    EXPECT_EQ(1, log.CountExact(kRecursive, kError)) << log.Dump();
    // One message in total: the nested cull by the other camera is allowed and logs nothing.
    EXPECT_EQ(1u, log.Count()) << log.Dump();
    // The running cull holds the lock once. The refused call must neither add to it nor take it
    // away, since the outer cull still relies on it.
    EXPECT_EQ(1, lockBefore);
    EXPECT_EQ(lockBefore, lockAfter);
    EXPECT_FALSE(camera.culler.IsBusy());
    ASSERT_EQ(1u, camera.visible.size());
    // The other camera took its reference while the first was still in the middle of its cull, and
    // both count.
    EXPECT_EQ(2, camera.visible[0]->refCount);
    EXPECT_EQ(1u, other.visible.size());
}

TEST_F(Culling, ARendererRemovedWhileVisibleLeavesItsSlotUntilReleased)
{
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    TestCamera camera;
    camera.Cull(LeftHalf());
    // The pointer stays readable after the renderer has left, because the camera's reference keeps
    // the slot out of the pool until the next cull.
    SceneSlot* slot = renderer.Slot();
    ASSERT_NE(nullptr, slot);

    GetScene().RemoveFromSpatialIndex(renderer.GetSceneNode());
    renderer.SetSceneNode(nullptr);
    EXPECT_EQ(nullptr, slot->node);
    EXPECT_EQ(SceneSlot::kLeftScene, slot->flags & SceneSlot::kLeftScene);
    EXPECT_EQ(1, SlotsInUse());

    camera.Cull(LeftHalf());
    EXPECT_TRUE(camera.visible.empty());
    EXPECT_EQ(0, SlotsInUse());
    EXPECT_EQ(0, renderer.invisibleCalls) << "the release of a slot that left the scene sends nothing";
}

TEST_F(Culling, FlushingWhileRenderingIsReportedAndStillFlushes)
{
    struct Case
    {
        const char* what;
        bool locked;
        bool holding;
        // Messages expected from Flush and from FlushAll. Flush reports only when its culler holds
        // slots; FlushAll adds a report of its own whenever the lock is set. Locked and holding
        // therefore gives 1 and 1 + 1 = 2, locked and empty gives 0 and 1.
        int flushMessages;
        int flushAllMessages;
    };
    const Case cases[] = {
        {"unlocked", false, true, 0, 0},
        {"locked and holding slots", true, true, 1, 2},
        {"locked and empty", true, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
        TestCamera camera;
        for (int flushAll = 0; flushAll < 2; flushAll++)
        {
            // Repeated in each round, because the flush of the round before left the camera with
            // nothing to release.
            if (c.holding)
                camera.Cull(LeftHalf());
            LogCapture log;
            if (c.locked)
                Culler::SetLocked(true);
            if (flushAll != 0)
                Culler::FlushAll();
            else
                camera.culler.Flush();
            if (c.locked)
                Culler::SetLocked(false);
            EXPECT_EQ(flushAll != 0 ? c.flushAllMessages : c.flushMessages,
                      log.CountExact(kFlushWhileRendering, kError))
                << log.Dump();
            EXPECT_TRUE(camera.visible.empty());
            EXPECT_EQ(0u, camera.culler.GetVisibleCount());
            EXPECT_EQ(nullptr, renderer.Slot());
        }
        // Two rounds, each with one release of the last reference.
        EXPECT_EQ(c.holding ? 2 : 0, renderer.invisibleCalls);
        // Takes this case's renderer away, so that the next case starts with just its own.
        renderers.clear();
    }
}

// A script told that its renderer became visible may flush every culler
// (destroying a material does). The slots the running cull already found
// must survive that.
TEST_F(Culling, AFlushFromAVisibilityCallbackKeepsTheSlotsOfTheRunningCull)
{
    FakeRenderer& seen = Add(Vector3f(-50, 0, 0));
    TestCamera camera;
    camera.Cull(LeftHalf());
    SceneSlot* slot = seen.Slot();
    ASSERT_NE(nullptr, slot);

    // Added after the first cull, so the second cull finds one slot it already had and one that is
    // new. Only the new one triggers the callback.
    FakeRenderer& arriving = Add(Vector3f(-40, 0, 0));
    arriving.onVisible = [] { Culler::FlushAll(); };
    LogCapture log;
    camera.Cull(LeftHalf());
    arriving.onVisible = nullptr;
    // The cull holds the lock during the callback: one report from FlushAll and one from the
    // camera's culler, which holds slots.
    EXPECT_EQ(2, log.CountExact(kFlushWhileRendering, kError)) << log.Dump();
    EXPECT_EQ(slot, seen.Slot());
    // The flush drops the reference from the previous cull, yet the one taken by the running cull
    // remains. The count ends at 1 and the renderer hears nothing.
    EXPECT_EQ(1, slot->refCount);
    EXPECT_EQ(0, seen.invisibleCalls);
    ASSERT_NE(nullptr, arriving.Slot());
    EXPECT_EQ(1, arriving.Slot()->refCount);
    EXPECT_EQ(2u, camera.culler.GetVisibleCount());
    EXPECT_EQ(2u, camera.visible.size());
}

TEST_F(Culling, DestroyingACullerReleasesWhatItHolds)
{
    FakeRenderer& renderer = Add(Vector3f(-50, 0, 0));
    // Compared as a difference, since cullers from elsewhere may be registered already.
    const size_t cullers = Torvu::gCullers.size();
    {
        TestCamera camera;
        EXPECT_EQ(cullers + 1, Torvu::gCullers.size());
        camera.Cull(LeftHalf());
        EXPECT_EQ(1, SlotsInUse());
    }
    EXPECT_EQ(cullers, Torvu::gCullers.size());
    EXPECT_EQ(1, renderer.invisibleCalls);
    EXPECT_EQ(0, SlotsInUse());
}
