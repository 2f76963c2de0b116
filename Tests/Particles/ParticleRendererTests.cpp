/*
 * Tests the particle renderer through its settings, its bounds, its stored form and what it draws.
 * Two fixtures share one pattern: register a render manager and a scene, build a game object with
 * an emitter and a renderer, put particles straight into the emitter's store, then question the
 * renderer. The first fixture needs no graphics device. The second adds a headless device, a
 * camera and a small shader, and hooks the GL function table so that vertices can be read back in
 * view space. Both work on global state (manager slots, the renderer update queue, the GL table),
 * so teardown runs in a fixed order: objects, then the queue, then the managers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Effects/DrawnVertexCapture.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Particles/ParticleTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
const float kPi = 3.14159265F;

typedef std::array<int, 3> RGB;

// The render manager (slot 6) and the scene (slot 17) for one test: the
// particle environment keeps neither.
class RenderManagers
{
public:
    // The render manager is registered in its slot before GetRenderManager() is used to set its
    // window. The window is square, so cameras get an aspect ratio of 1 and the tests can use one
    // width for both directions.
    void Create(float windowSize)
    {
        m_RenderManager = Object::Produce(ClassID(RenderManager));
        SetManagerPtrInContext(ManagerContext::kRenderManager, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, windowSize, windowSize));
        m_Scene = Object::Produce(ClassID(Scene));
        SetManagerPtrInContext(ManagerContext::kScene, m_Scene);
    }

    // Takes things down in the reverse order of Create. Each slot is emptied before its object is
    // destroyed, so the context never holds a pointer to a dead object. The current camera is
    // dropped while the render manager is still registered, because the call goes through it.
    void Destroy()
    {
        SetManagerPtrInContext(ManagerContext::kScene, nullptr);
        DestroyObject(m_Scene);
        GetRenderManager().SetCurrentCamera(nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
        DestroyObject(m_RenderManager);
    }

private:
    Object* m_RenderManager = nullptr;
    Object* m_Scene = nullptr;
};

// Accepts null, so a teardown can pass members that a test never filled or that an interrupted
// setup left unset.
void DestroyGameObject(Torvu::GameObject* object)
{
    if (object != nullptr)
        DestroyObjectMonoImmediate(PPtr<Object>(object->GetInstanceID()), false);
}

// The defaults give a white particle at rest with an energy of 1. Together with the default
// maxEnergy of 1 in ParticleSystemObject::Write, that is a particle at the very start of its life.
SimpleParticle MakeParticle(const Vector3f& position, float size, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1),
                            const Vector3f& velocity = Vector3f(0, 0, 0), float energy = 1.0F)
{
    SimpleParticle particle;
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    particle.energy = energy;
    particle.color = color;
    return particle;
}

// Two equal keys at the ends of the 0 to 1 age range. Two are needed because the renderer treats a
// curve of a single key as no curve at all, which the drawing tests check.
AnimationCurve ConstantCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, value));
    curve.AddKey(Keyframe(1.0F, value));
    return curve;
}

// A game object with an ellipsoid emitter (emission off) and a particle renderer.
struct ParticleSystemObject
{
    // The game object owns the three components below. The fixtures destroy this pointer alone,
    // and the component pointers are invalid from then on.
    Torvu::GameObject* object = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
    Transform* transform = nullptr;

    // The null const char* closes the list of component names. Emission is switched off so that
    // the store holds just the particles a test puts there, even after the emitter has been
    // updated.
    void Create()
    {
        object = &CreateGameObject("particles", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer",
                                   static_cast<const char*>(nullptr));
        emitter = object->QueryComponent<EllipsoidParticleEmitter>();
        renderer = object->QueryComponent<ParticleRenderer>();
        transform = object->QueryComponent<Transform>();
        emitter->SetEmit(false);
    }

    // Replaces the store and sets what the emitter's update would copy into
    // the private information.
    void Write(const std::vector<SimpleParticle>& particles, float maxEnergy = 1.0F, float maxParticleSize = 1.0F,
               bool worldSpace = true)
    {
        emitter->WriteParticles(particles.data(), static_cast<int>(particles.size()));
        // Filled in after WriteParticles, so these values stand whatever the write itself leaves
        // in the structure. maxParticleSize is independent of the particles' own sizes: a test may
        // record 0 to get a box that is not grown, or 0.5 with particles of size 1.
        PrivateParticleInfo& info = emitter->GetPrivateInfo();
        info.maxEnergy = maxEnergy;
        info.maxEmitterParticleSize = maxParticleSize;
        info.maxParticleSize = maxParticleSize;
        info.useWorldSpace = worldSpace;
    }
};

// Compares corners and not centre and extent, axis by axis, with an absolute tolerance of 1e-4 for
// the rounding that rotations bring in. The trace text tells apart several calls made from one
// test.
void ExpectBox(const Vector3f& min, const Vector3f& max, const AABB& box, const char* what)
{
    SCOPED_TRACE(what);
    const Vector3f boxMin = box.GetMin();
    const Vector3f boxMax = box.GetMax();
    for (int i = 0; i < 3; i++)
    {
        EXPECT_NEAR(min[i], boxMin[i], 1e-4F) << "min " << i;
        EXPECT_NEAR(max[i], boxMax[i], 1e-4F) << "max " << i;
    }
}

// ---------------------------------------------------------------------------
// Without a device: settings, frames, updates, bounds, the stored form

class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes the emitter's random numbers the same for each test, whatever ran
        // before it.
        EllipsoidParticleEmitter::GetRand().SetSeed(1);
        // The managers come before the particle system, so the renderer has a scene from its
        // creation on.
        m_Managers.Create(480.0F);
        system.Create();
    }

    // The queue is run once more after the objects are gone and while the scene still exists, so
    // nothing of this test is left in the global update queue when the next one starts.
    void TearDown() override
    {
        DestroyGameObject(system.object);
        DestroyGameObject(m_Bare);
        Renderer::UpdateAllRenderers();
        m_Managers.Destroy();
    }

    // The object is kept in m_Bare for TearDown to destroy. There is room for one, so call this at
    // most once per test.
    ParticleRenderer& MakeRendererWithoutEmitter()
    {
        m_Bare = &CreateGameObject("bare", "Transform", "ParticleRenderer", static_cast<const char*>(nullptr));
        return *m_Bare->QueryComponent<ParticleRenderer>();
    }

    ParticleSystemObject system;

private:
    RenderManagers m_Managers;
    // Stays null in tests that don't ask for a renderer without an emitter. DestroyGameObject
    // accepts that.
    Torvu::GameObject* m_Bare = nullptr;
};

// Before the second half calls Reset, the settings it checks are given values that differ from
// their defaults, so a setting that Reset passed over would show up.
TEST_F(ParticleRendererTest, ANewRendererHasTheResetSettingsNoFramesAndIsInvisible)
{
    ParticleRenderer& r = *system.renderer;
    EXPECT_EQ(kBillboard, r.GetRenderMode());
    EXPECT_EQ(2.0F, r.GetLengthScale());
    EXPECT_EQ(0.0F, r.GetVelocityScale());
    EXPECT_EQ(0.25F, r.GetMaxParticleSize());
    EXPECT_EQ(0.0F, r.GetCameraVelocityScale());
    EXPECT_EQ(1, r.GetUVAnimationXTile());
    EXPECT_EQ(1, r.GetUVAnimationYTile());
    EXPECT_EQ(1.0F, r.GetUVAnimationCycles());
    EXPECT_EQ(0, r.GetNumUVFrames());
    EXPECT_TRUE(r.GetUVFrames().empty());
    EXPECT_EQ(0, r.GetWidthCurve().GetKeyCount());
    EXPECT_FALSE(r.GetVisible());

    // Reset brings back the settings and empties the curves.
    r.SetRenderMode(kStretched);
    r.SetLengthScale(7.0F);
    r.SetMaxParticleSize(3.0F);
    r.SetUVAnimationXTile(4);
    r.SetHeightCurve(ConstantCurve(2.0F));
    r.Reset();
    EXPECT_EQ(kBillboard, r.GetRenderMode());
    EXPECT_EQ(2.0F, r.GetLengthScale());
    EXPECT_EQ(0.25F, r.GetMaxParticleSize());
    EXPECT_EQ(1, r.GetUVAnimationXTile());
    EXPECT_EQ(0, r.GetHeightCurve().GetKeyCount());
}

// With 4 columns and 2 rows a frame is 0.25 wide and 0.5 high. Frame i sits in column i % 4 and
// row i / 4 counted from the top, while texture y grows upwards: frame 3 is at (0.75, 0.5), and
// frame 4 starts the lower row at (0, 0).
TEST_F(ParticleRendererTest, FramesRunLeftToRightFromTheTopRowDown)
{
    ParticleRenderer& r = *system.renderer;
    r.SetUVAnimationXTile(4);
    r.SetUVAnimationYTile(2);
    r.GenerateUVFrames();
    // Asserted, as the loop below indexes the frame array up to 7.
    ASSERT_EQ(8, r.GetNumUVFrames());
    ASSERT_EQ(8u, r.GetUVFrames().size());
    struct Expected
    {
        int frame;
        float x, y;
    };
    for (const Expected& e : {Expected{0, 0.0F, 0.5F}, Expected{1, 0.25F, 0.5F}, Expected{3, 0.75F, 0.5F},
                              Expected{4, 0.0F, 0.0F}, Expected{7, 0.75F, 0.0F}})
    {
        SCOPED_TRACE(e.frame);
        const Rectf& frame = r.GetUVFrames()[static_cast<size_t>(e.frame)];
        EXPECT_FLOAT_EQ(e.x, frame.x);
        EXPECT_FLOAT_EQ(e.y, frame.y);
        EXPECT_FLOAT_EQ(0.25F, frame.width);
        EXPECT_FLOAT_EQ(0.5F, frame.height);
    }

    // One tile is the whole texture: no frames.
    r.SetUVAnimationXTile(1);
    r.SetUVAnimationYTile(1);
    r.GenerateUVFrames();
    EXPECT_EQ(0, r.GetNumUVFrames());
    EXPECT_TRUE(r.GetUVFrames().empty());
}

// Each count is brought into the range 1 to kMaxUVTiles by itself, and the frame count is the
// product of the two, except that 1 x 1 gives no frames. So (-5, 3) becomes 1 x 3 with 3 frames,
// and (0, 0) becomes 1 x 1 with none.
TEST_F(ParticleRendererTest, DamagedTileCountsAreClampedBeforeTheySizeAnything)
{
    struct Case
    {
        int x, y;
        int storedX, storedY;
        int frames;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // its negation would not have the type int and could not be put in the braces without
    // narrowing.
    const Case cases[] = {
        {0, 0, 1, 1, 0},
        {-5, 3, 1, 3, 3},
        {2, -2147483647 - 1, 2, 1, 2},
        {100000, 2, ParticleRenderer::kMaxUVTiles, 2, 2 * ParticleRenderer::kMaxUVTiles},
        // Their product would overflow an int.
        {2147483647, 2147483647, ParticleRenderer::kMaxUVTiles, ParticleRenderer::kMaxUVTiles,
         ParticleRenderer::kMaxUVTiles * ParticleRenderer::kMaxUVTiles},
    };
    ParticleRenderer& r = *system.renderer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
        r.SetUVAnimationXTile(c.x);
        r.SetUVAnimationYTile(c.y);
        r.GenerateUVFrames();
        // The getters are read after GenerateUVFrames, so the test fixes the values that hold once
        // the frames are built, not which of the two calls does the clamping.
        EXPECT_EQ(c.storedX, r.GetUVAnimationXTile());
        EXPECT_EQ(c.storedY, r.GetUVAnimationYTile());
        EXPECT_EQ(c.frames, r.GetNumUVFrames());
        EXPECT_EQ(static_cast<size_t>(c.frames), r.GetUVFrames().size());
    }

    // Activation builds the frames too.
    r.SetUVAnimationXTile(3);
    r.SetUVAnimationYTile(1);
    r.Activate();
    EXPECT_EQ(3, r.GetNumUVFrames());
}

// A frame list set by hand is kept even when it holds a single rectangle, unlike a 1 x 1 grid,
// which yields no list. A null array empties the list whatever count comes with it: 5 here still
// gives 0 frames.
TEST_F(ParticleRendererTest, SetUVFramesCopiesTheRectanglesAndKeepsTheCount)
{
    ParticleRenderer& r = *system.renderer;
    const Rectf one[1] = {Rectf(0.1F, 0.2F, 0.3F, 0.4F)};
    r.SetUVFrames(one, 1);
    EXPECT_EQ(1, r.GetNumUVFrames());
    ASSERT_EQ(1u, r.GetUVFrames().size());
    EXPECT_EQ(0.3F, r.GetUVFrames()[0].width);
    r.SetUVFrames(nullptr, 5);
    EXPECT_EQ(0, r.GetNumUVFrames());
    EXPECT_TRUE(r.GetUVFrames().empty());
}

// The size limit and the cycles have a lower bound of 0 and keep 0 itself, while the tile counts
// are held between 1 and kMaxUVTiles. The middle row is already valid and must come through
// unchanged. Exact comparison works because values are either kept as they are or replaced by a
// bound.
TEST_F(ParticleRendererTest, CheckConsistencyBoundsSizeTilesAndCycles)
{
    struct Case
    {
        float maxSize;
        int x, y;
        float cycles;
        float expectedMaxSize;
        int expectedX, expectedY;
        float expectedCycles;
    };
    const Case cases[] = {
        {-1.0F, 0, -3, -2.0F, 0.0F, 1, 1, 0.0F},
        {0.5F, 1, 4, 3.0F, 0.5F, 1, 4, 3.0F},
        {0.0F, 5000, 256, 0.0F, 0.0F, ParticleRenderer::kMaxUVTiles, 256, 0.0F},
    };
    ParticleRenderer& r = *system.renderer;
    for (const Case& c : cases)
    {
        r.SetMaxParticleSize(c.maxSize);
        r.SetUVAnimationXTile(c.x);
        r.SetUVAnimationYTile(c.y);
        r.SetUVAnimationCycles(c.cycles);
        r.CheckConsistency();
        EXPECT_EQ(c.expectedMaxSize, r.GetMaxParticleSize());
        EXPECT_EQ(c.expectedX, r.GetUVAnimationXTile());
        EXPECT_EQ(c.expectedY, r.GetUVAnimationYTile());
        EXPECT_EQ(c.expectedCycles, r.GetUVAnimationCycles());
    }
}

// The marks are cleared before each of the three setters, otherwise the mark left by one setter
// would hide that the next one sets none.
TEST_F(ParticleRendererTest, CurveSettersCopyKeysAndWrapModesAndMarkTheRendererChanged)
{
    ParticleRenderer& r = *system.renderer;
    AnimationCurve curve = ConstantCurve(2.0F);
    curve.SetPostInfinity(kWrapModeLoop);
    r.ClearDirtyMarksInternal();
    r.SetRotationCurve(curve);
    EXPECT_NE(0, r.GetDirtyMarks());
    EXPECT_EQ(2, r.GetRotationCurve().GetKeyCount());
    EXPECT_EQ(kWrapModeLoop, r.GetRotationCurve().GetPostInfinity());
    // A copy: changing the source later leaves the renderer's curve alone.
    curve.AddKey(Keyframe(0.5F, 9.0F));
    EXPECT_EQ(2, r.GetRotationCurve().GetKeyCount());

    r.ClearDirtyMarksInternal();
    r.SetWidthCurve(curve);
    EXPECT_NE(0, r.GetDirtyMarks());
    r.ClearDirtyMarksInternal();
    r.SetHeightCurve(curve);
    EXPECT_NE(0, r.GetDirtyMarks());
    // Three keys, since the source curve received its extra key after it had been copied into the
    // rotation curve and before these two calls.
    EXPECT_EQ(3, r.GetWidthCurve().GetKeyCount());
    EXPECT_EQ(3, r.GetHeightCurve().GetKeyCount());
}

// Follows one renderer through the queue: the emitter's update or UpdateParticleRenderer puts it
// in, and UpdateAllRenderers then decides from the particle count whether it is visible and has a
// scene node.
TEST_F(ParticleRendererTest, VisibilityFollowsTheEmittersParticlesAndTheEmitterQueuesTheRenderer)
{
    ParticleRenderer& r = *system.renderer;
    // Works off whatever the creation of the objects queued, so that the checks below see only
    // what this test causes.
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(r.GetVisible());
    EXPECT_FALSE(r.IsInUpdateQueue());

    // Activation builds frames but does not queue the renderer.
    r.Activate();
    EXPECT_FALSE(r.IsInUpdateQueue());

    // The emitter's frame queues it; the update shows it with particles.
    system.Write({MakeParticle(Vector3f(1, 2, 3), 1.0F)});
    system.emitter->UpdateParticleSystem();
    EXPECT_TRUE(r.IsInUpdateQueue());
    Renderer::UpdateAllRenderers();
    EXPECT_TRUE(r.GetVisible());
    EXPECT_TRUE((r.GetSceneNode() != nullptr));

    system.emitter->ClearParticles();
    // The emitter is not updated again here, so the renderer has to be queued by hand before the
    // queue can notice that the particles are gone.
    r.UpdateParticleRenderer();
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(r.GetVisible());
    EXPECT_TRUE((r.GetSceneNode() == nullptr));

    // Without an emitter the renderer leaves the queue for good.
    ParticleRenderer& bare = MakeRendererWithoutEmitter();
    bare.UpdateParticleRenderer();
    // Asserted so that the later check means something: the renderer really was in the queue and
    // was taken out by the update, instead of never having entered it.
    ASSERT_TRUE(bare.IsInUpdateQueue());
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(bare.IsInUpdateQueue());
    EXPECT_FALSE(bare.GetVisible());
}

TEST_F(ParticleRendererTest, BoundsAreThePrivateBoxGrownByHalfTheLargestParticle)
{
    ParticleRenderer& r = *system.renderer;
    // The particles have size 1 but the recorded maximum is 0.5. The positions span (-1, 0, 3) to
    // (1, 2, 5), and the expected growth of 0.25 per side shows that the recorded maximum counts
    // and not the sizes in the store.
    system.Write({MakeParticle(Vector3f(1, 2, 3), 1.0F), MakeParticle(Vector3f(-1, 0, 5), 1.0F)}, 1.0F, 0.5F);
    AABB world;
    AABB local;
    r.GetWorldAABB(world);
    ExpectBox(Vector3f(-1.25F, -0.25F, 2.75F), Vector3f(1.25F, 2.25F, 5.25F), world, "world space, world box");
    // World-space particles seen from a moved and turned object.
    system.transform->SetPosition(Vector3f(10, 0, 0));
    system.transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 2));
    system.transform->SetLocalScale(Vector3f(3, 3, 3));
    r.GetLocalAABB(local);
    AABB expectedLocal;
    // The expected box is built from rotation and position alone. The object's scale of 3 is left
    // out on purpose: a local box that took it into account would not match.
    InverseTransformAABB(world, system.transform->GetRotation(), system.transform->GetPosition(), expectedLocal);
    ExpectBox(expectedLocal.GetMin(), expectedLocal.GetMax(), local, "world space, local box");
    r.GetWorldAABB(world);
    ExpectBox(Vector3f(-1.25F, -0.25F, 2.75F), Vector3f(1.25F, 2.25F, 5.25F), world, "unchanged by the transform");

    // Local-space particles: the local box is the private one, the world box
    // goes through rotation and position but not the scale.
    system.emitter->GetPrivateInfo().useWorldSpace = false;
    r.GetLocalAABB(local);
    ExpectBox(Vector3f(-1.25F, -0.25F, 2.75F), Vector3f(1.25F, 2.25F, 5.25F), local, "local space, local box");
    // In numbers: local z from 2.75 to 5.25 becomes world x from 12.75 to 15.25 once the object's
    // 10 is added, and local x from -1.25 to 1.25 becomes world z with its sign turned, which
    // gives the same range.
    r.GetWorldAABB(world);
    // A quarter turn about y takes local (x, y, z) to world (z, y, -x).
    ExpectBox(Vector3f(12.75F, -0.25F, -1.25F), Vector3f(15.25F, 2.25F, 1.25F), world, "local space, world box");
}

// The recorded maximum particle size is 0, so the box is not widened and any difference from the
// bare positions comes from the tails. Of the modes 0 to 5, kStretched alone is expected to extend
// the box; kStretchedForward keeps to the positions.
TEST_F(ParticleRendererTest, StretchedBoundsReachTheTailOfEveryMovingParticle)
{
    ParticleRenderer& r = *system.renderer;
    r.SetLengthScale(2.0F);
    r.SetVelocityScale(0.5F);
    // Moving along +x at speed 2 with size 1: the tail lies 0.5 + 2 * 1 / 2 =
    // 1.5 seconds of travel behind, 3 units back. The resting one adds nothing.
    system.Write({MakeParticle(Vector3f(0, 0, 0), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(2, 0, 0)),
                  MakeParticle(Vector3f(0, 1, 0), 1.0F)},
                 1.0F, 0.0F);
    AABB box;
    for (int mode = 0; mode <= 5; mode++)
    {
        SCOPED_TRACE(mode);
        r.SetRenderMode(mode);
        r.GetWorldAABB(box);
        if (mode == kStretched)
            ExpectBox(Vector3f(-3, 0, 0), Vector3f(0, 1, 0), box, "with the tail");
        else
            ExpectBox(Vector3f(0, 0, 0), Vector3f(0, 1, 0), box, "positions only");
    }

    // The adjustment works in place on a box the caller supplies. Starting from a single point at
    // the origin, the tail of the moving particle must pull the minimum x to -3.
    MinMaxAABB adjusted(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    r.AdjustBoundsForStretch(*system.emitter, adjusted);
    EXPECT_FLOAT_EQ(-3.0F, adjusted.GetMin().x);
}

// Covers the path where the private box is not valid and the renderer has to gather the positions
// itself. The tails must still be added on that path: the moving particle at x = 4 reaches back 3
// units, to x = 1.
TEST_F(ParticleRendererTest, StretchedBoundsOfParticlesAddedOneByOneHoldThePositionsAndTheTails)
{
    ParticleRenderer& r = *system.renderer;
    r.SetLengthScale(2.0F);
    r.SetVelocityScale(0.5F);
    // Particles added on their own leave the emitter's box empty: the
    // positions bound the system, and the tails are added to them (3 units
    // behind the moving one, as above).
    PrivateParticleInfo& info = system.emitter->GetPrivateInfo();
    info.useWorldSpace = true;
    system.emitter->Emit(Vector3f(4, 5, 6), Vector3f(2, 0, 0), 1.0F, 1.0F, ColorRGBA32(255, 255, 255, 255));
    system.emitter->Emit(Vector3f(4, 7, 6), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32(255, 255, 255, 255));
    // The precondition of the whole test. With a valid box the renderer would take the other path
    // and the checks below would prove nothing about this one.
    ASSERT_FALSE(info.aabb.IsValid());
    // Set after the two Emit calls, so that whatever they recorded as the largest size does not
    // widen the expected boxes.
    info.maxParticleSize = 0.0F;

    AABB box;
    r.SetRenderMode(kStretched);
    r.GetWorldAABB(box);
    ExpectBox(Vector3f(1, 5, 6), Vector3f(4, 7, 6), box, "stretched, world");
    // The object has not been moved or turned, so the local box of these world-space particles
    // equals the world box.
    r.GetLocalAABB(box);
    ExpectBox(Vector3f(1, 5, 6), Vector3f(4, 7, 6), box, "stretched, local");
    r.SetRenderMode(kBillboard);
    r.GetWorldAABB(box);
    ExpectBox(Vector3f(4, 5, 6), Vector3f(4, 7, 6), box, "billboard");
}

TEST_F(ParticleRendererTest, BoundsWithoutAnEmitterOrAnythingToBoundAreEmptyAtTheOrigin)
{
    // Starts with a centre and an extent that are not zero, so the zeros below must have been
    // written by the call.
    AABB box(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
    MakeRendererWithoutEmitter().GetWorldAABB(box);
    EXPECT_EQ(Vector3f(0, 0, 0), box.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), box.GetExtent());

    // A fresh emitter has an empty box and no particles.
    system.renderer->GetLocalAABB(box);
    EXPECT_EQ(Vector3f(0, 0, 0), box.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), box.GetExtent());

    // A particle added on its own leaves the box empty: its position bounds it.
    system.emitter->GetPrivateInfo().useWorldSpace = true;
    system.emitter->Emit(Vector3f(4, 5, 6), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32(255, 255, 255, 255));
    system.renderer->GetWorldAABB(box);
    // Guards against a centre computed from the box that was never filled, which need not be a
    // finite number. The extent is not compared, as the particle's size may widen it.
    EXPECT_TRUE(std::isfinite(box.GetCenter().x));
    EXPECT_EQ(Vector3f(4, 5, 6), box.GetCenter());
}

// Hands out a new ID for each object read during the run of the program: 860002, then 860004 and
// so on. The step of 2 keeps them even, and the high start keeps them away from small IDs.
int NextInstanceID()
{
    static int next = 860000;
    next += 2;
    return next;
}

// Returns null when the object cannot be read or is not a particle renderer. The caller owns the
// result and must call DestroyObject on it, and must also call AwakeFromLoad if it needs the
// frames. The file check is an EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
ParticleRenderer* ReadStored(const std::vector<std::uint8_t>& bytes, int fileID)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("stored", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    return dynamic_cast<ParticleRenderer*>(file.ReadObject(fileID, NextInstanceID(), kCreateObjectDefault));
}

// The settings differ from the reset values, so a field that was not stored or was read in the
// wrong order shows. The numbers have exact binary forms, which allows exact comparison in both
// byte orders.
TEST_F(ParticleRendererTest, StoredFormReadsBackInBothByteOrders)
{
    ParticleRenderer& r = *system.renderer;
    r.SetCameraVelocityScale(0.75F);
    r.SetRenderMode(kStretchedForward);
    r.SetLengthScale(3.5F);
    r.SetVelocityScale(0.125F);
    r.SetMaxParticleSize(0.5F);
    AnimationCurve height = ConstantCurve(2.0F);
    // Added last but lying between the other two in time, so after loading it is expected as key
    // 1.
    height.AddKey(Keyframe(0.5F, 4.0F));
    r.SetHeightCurve(height);
    r.SetWidthCurve(ConstantCurve(3.0F));
    AnimationCurve rotation = ConstantCurve(90.0F);
    rotation.SetPreInfinity(kWrapModePingPong);
    r.SetRotationCurve(rotation);
    r.SetUVAnimationXTile(4);
    r.SetUVAnimationYTile(2);
    r.SetUVAnimationCycles(2.5F);

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        std::vector<std::uint8_t> bytes;
        int fileID = 0;
        {
            // Catches the messages of the writing step in an inner scope. The second capture below
            // then counts the messages of reading alone, and that count must be 0.
            LogCapture writeLog;
            SerializedFileWriter writer;
            fileID = writer.AddObject(r);
            ASSERT_NE(0, fileID);
            ASSERT_TRUE(writer.WriteToMemory(bytes, order));
        }
        LogCapture log;
        ParticleRenderer* read = ReadStored(bytes, fileID);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(0.75F, read->GetCameraVelocityScale());
        EXPECT_EQ(kStretchedForward, read->GetRenderMode());
        EXPECT_EQ(3.5F, read->GetLengthScale());
        EXPECT_EQ(0.125F, read->GetVelocityScale());
        EXPECT_EQ(0.5F, read->GetMaxParticleSize());
        ASSERT_EQ(3, read->GetHeightCurve().GetKeyCount());
        EXPECT_EQ(4.0F, read->GetHeightCurve().GetKey(1).value);
        EXPECT_EQ(3.0F, read->GetWidthCurve().Evaluate(0.3F));
        EXPECT_EQ(kWrapModePingPong, read->GetRotationCurve().GetPreInfinity());
        EXPECT_EQ(4, read->GetUVAnimationXTile());
        EXPECT_EQ(2, read->GetUVAnimationYTile());
        EXPECT_EQ(2.5F, read->GetUVAnimationCycles());
        // Loading builds the frames.
        EXPECT_EQ(0, read->GetNumUVFrames());
        // Eight frames from the stored 4 x 2 tiles. They are rebuilt from the tile counts on
        // waking and were still absent right after the read.
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(8, read->GetNumUVFrames());
        DestroyObject(read);
    }
}

// The names, types, order and flags make up the stored layout, so a change that breaks this test
// also changes what is written to files.
TEST_F(ParticleRendererTest, StoredFieldsHaveTheirNamesTypesFlagsAndOrder)
{
    TypeTree tree;
    GenerateTypeTreeForData(*system.renderer, "ParticleRenderer", tree, kSerializedFileTypeTree);
    EXPECT_EQ(2, tree.m_Version);
    std::vector<std::string> names;
    std::vector<int> flags;
    const TypeTree* uv = nullptr;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
        // Keeps just the two bits under test, so that other flags may change without touching the
        // expected list.
        flags.push_back(child.m_MetaFlags & (kHideInEditorMask | kSettingFieldMask));
        if (child.m_FieldName == "UV Animation")
            uv = &child;
    }
    // Needed before names.end() - 9, which would point in front of the vector if there were fewer
    // entries. The last nine are the particle renderer's own fields, since a base class's fields
    // are transferred ahead of them.
    ASSERT_GE(names.size(), 9u);
    const std::vector<std::string> ours(names.end() - 9, names.end());
    EXPECT_EQ((std::vector<std::string>{"m_CameraVelocityScale:float", "m_StretchParticles:int", "m_LengthScale:float",
                                        "m_VelocityScale:float", "m_MaxParticleSize:float",
                                        "m_HeightCurve:AnimationCurve", "m_WidthCurve:AnimationCurve",
                                        "m_RotationCurve:AnimationCurve", "UV Animation:UVAnimation"}),
              ours);
    // Read in step with the names above: 2048 marks m_StretchParticles and m_LengthScale, 1 marks
    // the three curves, and the remaining four carry neither bit.
    EXPECT_EQ((std::vector<int>{0, 2048, 2048, 0, 0, 1, 1, 1, 0}), std::vector<int>(flags.end() - 9, flags.end()));
    // The renderer's own fields come first.
    EXPECT_EQ("m_GameObject", tree.m_Children.front().m_FieldName);

    // uv points into tree.m_Children and stays valid because the tree is not changed after the
    // loop. It is null if no child had the expected name.
    ASSERT_NE(nullptr, uv);
    std::string fields;
    for (const TypeTree& field : uv->m_Children)
        fields += field.m_FieldName + ":" + field.m_TypeName + ":" + std::to_string(field.m_MetaFlags & 2048) + " ";
    EXPECT_EQ("x Tile:int:2048 y Tile:int:2048 cycles:float:2048 ", fields);
}

// A version 1 renderer stored the column count alone.
struct StoredVersion1Renderer
{
    // Gives the renderer's type name, so that the bytes written from this struct are taken for a
    // particle renderer when they are read.
    static const char* GetTypeString() { return "ParticleRenderer"; }
    // Writes three fields and nothing else. The rest is absent from the stored data, so the reader
    // has to keep its own defaults for it: one row and one cycle, as the test checks.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_StretchParticles, "m_StretchParticles");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_AnimatedTextureCount, "m_AnimatedTextureCount");
    }
    // These three values differ from the renderer's defaults (kBillboard, 2 and 1 column), so
    // finding them after the read shows they came from the stored data.
    int m_StretchParticles = kSortedBillboard;
    float m_LengthScale = 6.0F;
    int m_AnimatedTextureCount = 5;
};

TEST_F(ParticleRendererTest, Version1ReadsTheAnimatedTextureCountIntoTheColumns)
{
    StoredVersion1Renderer old;
    LogCapture log;
    // The deleter calls DestroyObject, so the object is released even when an assertion leaves the
    // test early. WriteStoredObject's single object is read back under file ID 1.
    std::unique_ptr<ParticleRenderer, void (*)(ParticleRenderer*)> read(
        ReadStored(WriteStoredObject(old, "ParticleRenderer", ClassID(ParticleRenderer)), 1),
        [](ParticleRenderer* r) { DestroyObject(r); });
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(kSortedBillboard, read->GetRenderMode());
    EXPECT_EQ(6.0F, read->GetLengthScale());
    EXPECT_EQ(5, read->GetUVAnimationXTile());
    EXPECT_EQ(1, read->GetUVAnimationYTile());
    EXPECT_EQ(1.0F, read->GetUVAnimationCycles());
    read->AwakeFromLoad(kDidLoadFromDisk);
    // Five columns by the default single row.
    EXPECT_EQ(5, read->GetNumUVFrames());
}

// ---------------------------------------------------------------------------
// Drawing on the headless device

// The shader's normal array, read like the capture reads the others.
struct NormalCapture
{
    // A GL entry is a plain function pointer and cannot carry an object, so the hook finds its
    // capture through this static. One capture can be active at a time.
    static NormalCapture*& Current()
    {
        static NormalCapture* current = nullptr;
        return current;
    }
    // Call once per saved GL table: a second call would store the hook as its own predecessor, and
    // the forwarding call would then recurse without end. The entry is put back by the fixture,
    // which restores the whole of gGL.
    void Install()
    {
        m_Previous = gGL.glNormalPointer;
        Current() = this;
        gGL.glNormalPointer = &NormalPointer;
    }
    // Records the address and the stride, not the normals themselves, and passes the call on so
    // that drawing goes ahead as usual.
    static void GL_APIENTRY NormalPointer(GLenum type, GLsizei stride, const void* pointer)
    {
        Current()->data = static_cast<const uint8_t*>(pointer);
        Current()->stride = stride;
        Current()->m_Previous(type, stride, pointer);
    }
    // Reads from the buffer that the last draw pointed GL at, so call it before anything else is
    // drawn. The copy through memcpy makes no demand on alignment. Three floats are assumed, and
    // the zero vector is returned when no normal array was set.
    Vector3f Normal(int vertex) const
    {
        Vector3f normal(0, 0, 0);
        if (data != nullptr)
            std::memcpy(&normal, data + vertex * stride, sizeof(normal));
        return normal;
    }

    const uint8_t* data = nullptr;
    GLsizei stride = 0;

private:
    decltype(gGL.glNormalPointer) m_Previous = nullptr;
};

// With culling off and the depth test passing everywhere, no quad is lost to its winding or to
// what is already on the surface. The four bound channels decide which vertex data the renderer
// has to supply, which the vertex layout test relies on.
const char* const kVertexColourShader =
    "Shader \"Test/ParticleColour\" { SubShader { Pass { Lighting Off Cull Off ZTest Always "
    "BindChannels { Bind \"vertex\", vertex Bind \"normal\", normal Bind \"color\", color "
    "Bind \"texcoord\", texcoord0 } } } }";

// The camera sits at the origin looking along +z, so view space is world
// space with z negated; its far plane is 100 away and 100 wide.
class ParticleDrawTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone and returns here, so it has
        // to be checked before anything uses the device.
        if (HasFatalFailure())
            return;
        EllipsoidParticleEmitter::GetRand().SetSeed(1);
        InstallRendererHooks();
        // Saved before the two captures replace entries of the table, so that TearDown can bring
        // back the original functions in one assignment.
        m_SavedGL = gGL;
        capture.Install();
        normals.Install();
        m_Managers.Create(static_cast<float>(kSize));
        Facetlang::InitFacetlang();
        material = Torvu::Material::CreateMaterial(kVertexColourShader, 0);
        ASSERT_NE(nullptr, material);

        m_CameraObject = &CreateGameObject("camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        camera = m_CameraObject->QueryComponent<Camera>();
        camera->SetFar(100.0F);
        // Chosen so that half the view is 0.5 wide per unit of depth: at the far plane of 100 the
        // width is 2 * 100 * 0.5 = 100. That makes the size limit at depth d simply
        // maxParticleSize * d.
        camera->SetFov(2.0F * std::atan(0.5F) * 180.0F / kPi);
        camera->SetClearFlags(Camera::kSolidColor);
        // Blue is used by none of the particles in the whole-frame test, so a blue pixel there
        // means background.
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        GetRenderManager().SetCurrentCamera(camera);

        system.Create();
        // The list gets its one slot first; the next line fills slot 0, which is the material
        // index that Draw renders with.
        system.renderer->SetMaterialCount(1);
        system.renderer->SetMaterial(PPtr<Torvu::Material>(material->GetInstanceID()), 0);
    }

    // The renderer goes before the material it refers to, and the managers outlive all objects.
    // The GL table is restored last but one, so the device is torn down through its original
    // functions.
    void TearDown() override
    {
        DestroyGameObject(system.object);
        DestroyGameObject(m_CameraObject);
        Renderer::UpdateAllRenderers();
        if (material != nullptr)
        {
            // Fetched before the material is destroyed, as it is reached through the material and
            // has to be destroyed separately.
            Shader* shader = material->GetShader();
            // Leave the material system on a shader that stays.
            material->SetPassWithShader(0, Shader::GetDefault(), 0);
            DestroyObject(material);
            DestroyObject(shader);
        }
        m_Managers.Destroy();
        gGL = m_SavedGL;
        HeadlessDeviceTest::TearDown();
    }

    // Draws the system once with the test pass: the vertices drawn, or none.
    DrawnVertices Draw()
    {
        // The capture keeps adding draws, so it is emptied first; otherwise the count below would
        // include earlier calls.
        capture.draws.clear();
        // Render draws with the pass that is current and does not choose one itself, so the pass
        // has to be set first.
        EXPECT_TRUE(material->SetPass(0));
        system.renderer->Render(0);
        // Checked ahead of the early return, so a renderer that draws nothing is also held to
        // leaving the shared vertex buffer closed.
        EXPECT_FALSE(device->GetDynamicVBO().IsChunkBeingWritten());
        if (capture.draws.empty())
            return DrawnVertices();
        EXPECT_EQ(1u, capture.draws.size()) << "one draw call per system";
        return capture.draws.front();
    }

    // `first` counts vertices and not particles: particle n starts at 4 * n. The reference to an
    // array of four lets the compiler reject a list of another length. The size assertion leaves
    // this helper only, and the calling test goes on.
    void ExpectCorners(const DrawnVertices& drawn, size_t first, const Vector3f (&expected)[4], const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_GE(drawn.size(), first + 4);
        for (size_t i = 0; i < 4; i++)
        {
            const Vector3f& p = drawn[first + i].position;
            EXPECT_NEAR(expected[i].x, p.x, 1e-4F) << "corner " << i;
            EXPECT_NEAR(expected[i].y, p.y, 1e-4F) << "corner " << i;
            EXPECT_NEAR(expected[i].z, p.z, 1e-4F) << "corner " << i;
        }
    }

    // A camera's velocity is what its last render measured: its move since
    // the render before over the frame's delta time. The camera is moved by
    // `velocity` times a half-second frame between two renders and put back,
    // so only the velocity is left of the move.
    void GiveCameraVelocity(const Vector3f& velocity)
    {
        const float savedDeltaTime = ParticleTest::GetTimeManager().GetDeltaTime();
        const float deltaTime = 0.5F;
        ParticleTest::SetFrameDeltaTime(deltaTime);
        Transform& transform = *camera->QueryComponent<Transform>();
        const Vector3f home = transform.GetPosition();
        // The first render fixes the position from which the next one measures. For a velocity of
        // -1 the camera then moves by -0.5, and -0.5 over 0.5 seconds gives -1 again.
        camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        transform.SetPosition(home + velocity * deltaTime);
        camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        // No render follows, so the measured velocity stays. Without going back, the particles'
        // view positions would be shifted by the move.
        transform.SetPosition(home);
        // Restored ahead of the assertions, since a failing one returns at once and would leave
        // the changed delta time to later tests.
        ParticleTest::SetFrameDeltaTime(savedDeltaTime);
        for (int i = 0; i < 3; i++)
            ASSERT_NEAR(velocity[i], camera->GetVelocity()[i], 1e-4F) << i;
    }

    DrawnVertexCapture capture;
    NormalCapture normals;
    Torvu::Material* material = nullptr;
    Camera* camera = nullptr;
    ParticleSystemObject system;

private:
    GLFunctions m_SavedGL = {};
    RenderManagers m_Managers;
    Torvu::GameObject* m_CameraObject = nullptr;
};

// The square of side `size` around view point p, corners A to D.
void Square(const Vector3f& p, float size, Vector3f (&out)[4])
{
    // View space has y up and z negative ahead of the camera. A is top left and the order is
    // clockwise on screen: size 1 around (2, 1, -10) gives (1.5, 1.5), (2.5, 1.5), (2.5, 0.5),
    // (1.5, 0.5).
    const float h = size * 0.5F;
    out[0] = Vector3f(p.x - h, p.y + h, p.z);
    out[1] = Vector3f(p.x + h, p.y + h, p.z);
    out[2] = Vector3f(p.x + h, p.y - h, p.z);
    out[3] = Vector3f(p.x - h, p.y - h, p.z);
}

TEST_F(ParticleDrawTest, QuadsAreLimitedToAShareOfTheViewWidthAtTheirDepth)
{
    // The expected widths rest on this far plane width, so a change in the camera setup fails here
    // and not as a puzzling corner.
    ASSERT_NEAR(100.0F, camera->CalculateFarPlaneWorldSpaceLength(), 1e-3F);
    system.Write({MakeParticle(Vector3f(2, 1, 10), 1.0F, ColorRGBAf(1, 0, 0, 1))});
    // At depth 10 the limit is 100 * maxParticleSize / 100 * 10.
    struct Case
    {
        float maxParticleSize;
        float width;
    };
    // At depth 10 the limits are 2.5, 0.5 and 0. The particle has size 1, so the first leaves it
    // whole, the second halves it and the third shrinks it to a point, which is still drawn with
    // its four vertices.
    for (const Case& c : {Case{0.25F, 1.0F}, Case{0.05F, 0.5F}, Case{0.0F, 0.0F}})
    {
        SCOPED_TRACE(c.maxParticleSize);
        system.renderer->SetMaxParticleSize(c.maxParticleSize);
        const DrawnVertices drawn = Draw();
        ASSERT_EQ(4u, drawn.size());
        Vector3f expected[4];
        Square(Vector3f(2, 1, -10), c.width, expected);
        ExpectCorners(drawn, 0, expected, "billboard");
    }

    // The vertex: 36 bytes of position, normal, colour and one texture
    // coordinate, the whole texture from A (0, 1) round to D (0, 0).
    const DynamicVBO& vbo = device->GetDynamicVBO();
    EXPECT_EQ(15u, vbo.GetLastChunkShaderChannelMask());
    // Twelve bytes each for position and normal, four for the colour and eight for the texture
    // coordinate: 12 + 12 + 4 + 8 = 36.
    EXPECT_EQ(36u, vbo.GetLastChunkStride());
    EXPECT_EQ(4u, vbo.GetLastChunkVertices());
    const Vector2f uvs[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
    // The size limit is still 0 from the last case, so the corners coincide here. Texture
    // coordinates, colours and normals do not depend on the size.
    const DrawnVertices drawn = Draw();
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(uvs[i].x, drawn[static_cast<size_t>(i)].uv.x);
        EXPECT_EQ(uvs[i].y, drawn[static_cast<size_t>(i)].uv.y);
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), drawn[static_cast<size_t>(i)].color);
        EXPECT_EQ(Vector3f(0, 0, 1), normals.Normal(i));
    }
}

TEST_F(ParticleDrawTest, RedAndBlueAreExchangedWhereTheDeviceAsks)
{
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 0, 0, 1))});
    const bool saved = gGraphicsCaps.needsColorSwap;
    gGraphicsCaps.needsColorSwap = true;
    const DrawnVertices drawn = Draw();
    // A global flag, put back before the assertion so that a failure cannot leave it set for the
    // tests that follow.
    gGraphicsCaps.needsColorSwap = saved;
    ASSERT_EQ(4u, drawn.size());
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), drawn[0].color);
}

// The stretch time is velocityScale + lengthScale * size / speed, here 0 + 2 * 1 / 1 = 2 seconds,
// or 2 units at speed 1. A resting particle has no speed to divide by and no direction, so it is
// drawn as an ordinary square.
TEST_F(ParticleDrawTest, StretchedModesRunAlongTheVelocityAndRestingParticlesAreSquares)
{
    system.renderer->SetMaxParticleSize(1.0F);
    system.renderer->SetLengthScale(2.0F);
    system.renderer->SetVelocityScale(0.0F);
    // Moving along +x at speed 1 with size 1: stretched 2 units.
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(1, 0, 0)),
                  MakeParticle(Vector3f(3, 1, 10), 1.0F)});
    struct Case
    {
        int mode;
        Vector3f moving[4];
    };
    // The corners run from the head's lower side to the tail's lower side, then back along the
    // upper side. This differs from the square, whose first corner is its top left.
    const Case cases[] = {
        // Backward: head at the particle, tail 2 behind.
        {kStretched,
         {Vector3f(0, -0.5F, -10), Vector3f(-2, -0.5F, -10), Vector3f(-2, 0.5F, -10), Vector3f(0, 0.5F, -10)}},
        // Forward: from 2 ahead back to the particle.
        {kStretchedForward,
         {Vector3f(2, -0.5F, -10), Vector3f(0, -0.5F, -10), Vector3f(0, 0.5F, -10), Vector3f(2, 0.5F, -10)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        system.renderer->SetRenderMode(c.mode);
        const DrawnVertices drawn = Draw();
        ASSERT_EQ(8u, drawn.size());
        // Vertices 0 to 3 belong to the moving particle and 4 to 7 to the resting one, in the
        // order of the store.
        ExpectCorners(drawn, 0, c.moving, "moving");
        Vector3f square[4];
        Square(Vector3f(3, 1, -10), 1.0F, square);
        ExpectCorners(drawn, 4, square, "at rest");
    }
}

TEST_F(ParticleDrawTest, ForwardStretchAlongTheViewRayFallsBackToAHorizontalDirection)
{
    // The length and velocity scales keep their defaults of 2 and 0, so size 1 at speed 1 is
    // stretched by 2 units, from depth 10 to depth 12. The screen direction has length zero here
    // and could not be normalised, hence the fallback.
    system.renderer->SetMaxParticleSize(1.0F);
    system.renderer->SetRenderMode(kStretchedForward);
    // Moving straight away from the camera: no sideways direction on screen.
    system.Write({MakeParticle(Vector3f(1, 1, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 1))});
    const DrawnVertices drawn = Draw();
    ASSERT_EQ(4u, drawn.size());
    // d = (1, 0): the corners are offset by (0, 1/2), fore 2 further away.
    const Vector3f expected[4] = {Vector3f(1, 1.5F, -12), Vector3f(1, 1.5F, -10), Vector3f(1, 0.5F, -10),
                                  Vector3f(1, 0.5F, -12)};
    ExpectCorners(drawn, 0, expected, "along the view ray");
}

TEST_F(ParticleDrawTest, StretchedModesTakeAShareOfTheCameraVelocityOffTheParticles)
{
    ParticleRenderer& r = *system.renderer;
    r.SetMaxParticleSize(1.0F);
    r.SetLengthScale(0.0F);
    r.SetVelocityScale(1.0F);
    // The camera moves along -x at speed 1, the particle along +x at speed 1;
    // one second of the relative velocity is drawn.
    GiveCameraVelocity(Vector3f(-1, 0, 0));
    // Written after the camera has made its two renders and is back at the origin, so the
    // particle's view position is its world position with z negated.
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(1, 0, 0))});
    struct Case
    {
        int mode;
        float cameraVelocityScale;
        Vector3f corners[4];
    };
    // With a length scale of 0 and a velocity scale of 1 the tail is as long as the relative
    // velocity, 1 - s * (-1) = 1 + s for a share s: 1, 1.5 and 2 for shares of 0, 0.5 and 1, and 0
    // for -1.
    const Case cases[] = {
        // The camera's velocity ignored: 1 unit behind.
        {kStretched,
         0.0F,
         {Vector3f(0, -0.5F, -10), Vector3f(-1, -0.5F, -10), Vector3f(-1, 0.5F, -10), Vector3f(0, 0.5F, -10)}},
        // Half of it taken off: 1.5 units per second relative to the camera.
        {kStretched,
         0.5F,
         {Vector3f(0, -0.5F, -10), Vector3f(-1.5F, -0.5F, -10), Vector3f(-1.5F, 0.5F, -10), Vector3f(0, 0.5F, -10)}},
        {kStretched,
         1.0F,
         {Vector3f(0, -0.5F, -10), Vector3f(-2, -0.5F, -10), Vector3f(-2, 0.5F, -10), Vector3f(0, 0.5F, -10)}},
        // A negative share adds the camera's velocity: here the two cancel and
        // the particle is a square of its size.
        {kStretched,
         -1.0F,
         {Vector3f(-0.5F, 0.5F, -10), Vector3f(0.5F, 0.5F, -10), Vector3f(0.5F, -0.5F, -10),
          Vector3f(-0.5F, -0.5F, -10)}},
        {kStretchedForward,
         1.0F,
         {Vector3f(2, -0.5F, -10), Vector3f(0, -0.5F, -10), Vector3f(0, 0.5F, -10), Vector3f(2, 0.5F, -10)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.cameraVelocityScale));
        r.SetRenderMode(c.mode);
        r.SetCameraVelocityScale(c.cameraVelocityScale);
        ExpectCorners(Draw(), 0, c.corners, "camera velocity");
    }
}

TEST_F(ParticleDrawTest, LocalParticlesSeeTheCameraVelocityInTheObjectsAxes)
{
    ParticleRenderer& r = *system.renderer;
    r.SetMaxParticleSize(1.0F);
    r.SetLengthScale(0.0F);
    r.SetVelocityScale(1.0F);
    r.SetCameraVelocityScale(1.0F);
    r.SetRenderMode(kStretched);
    // A quarter turn about z: local +x is world +y, so the camera's world
    // velocity (0, -1, 0) is (-1, 0, 0) in the object's axes. The scale plays
    // no part.
    system.transform->SetPosition(Vector3f(0, 0, 10));
    system.transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    // A scale of 4, if it were applied, would put the tail 8 units below the head and make the
    // quad 4 wide, so the expected corners also show that it is left out.
    system.transform->SetLocalScale(Vector3f(4, 4, 4));
    GiveCameraVelocity(Vector3f(0, -1, 0));
    system.Write({MakeParticle(Vector3f(0, 0, 0), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(1, 0, 0))}, 1.0F, 1.0F, false);
    // The relative velocity is local (2, 0, 0): the tail lies at local
    // (-2, 0, 0), world (0, -2, 10), straight below the head on screen.
    const Vector3f expected[4] = {Vector3f(0.5F, 0, -10), Vector3f(0.5F, -2, -10), Vector3f(-0.5F, -2, -10),
                                  Vector3f(-0.5F, 0, -10)};
    ExpectCorners(Draw(), 0, expected, "local");
}

TEST_F(ParticleDrawTest, VerticalBillboardsTurnWithTheCamera)
{
    system.renderer->SetMaxParticleSize(1.0F);
    system.renderer->SetRenderMode(kVerticalBillboard);
    // The camera turned 30 degrees about y; the particle 10 ahead of it. The
    // right axis is the camera's own right, so the upright quad faces the
    // camera: a square in view space.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 6);
    camera->QueryComponent<Transform>()->SetRotation(turn);
    // The turn carries (0, 0, 10) to about (5, 0, 8.66), which lies on the turned camera's axis,
    // so in view space the particle is at (0, 0, -10).
    system.Write({MakeParticle(turn * Vector3f(0, 0, 10), 1.0F)});
    Vector3f expected[4];
    Square(Vector3f(0, 0, -10), 1.0F, expected);
    ExpectCorners(Draw(), 0, expected, "turned camera");
}

TEST_F(ParticleDrawTest, AnOrthographicCameraLimitsQuadsByItsWidthAlone)
{
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0F);
    // An orthographic size of 5 is half the height; with the square window the view is 10 units
    // across at any depth.
    ASSERT_NEAR(10.0F, camera->CalculateFarPlaneWorldSpaceLength(), 1e-3F);
    system.Write({MakeParticle(Vector3f(2, 1, 10), 1.0F)});
    // At depth 10 the limit is 10 * maxParticleSize * 10, not divided by the
    // far clip.
    struct Case
    {
        float maxParticleSize;
        float width;
    };
    // The limits come to 10 * 0.25 * 10 = 25, which leaves the particle at size 1, and 10 * 0.005
    // * 10 = 0.5, which halves it.
    for (const Case& c : {Case{0.25F, 1.0F}, Case{0.005F, 0.5F}})
    {
        SCOPED_TRACE(c.maxParticleSize);
        system.renderer->SetMaxParticleSize(c.maxParticleSize);
        Vector3f expected[4];
        Square(Vector3f(2, 1, -10), c.width, expected);
        ExpectCorners(Draw(), 0, expected, "orthographic");
    }
}

TEST_F(ParticleDrawTest, OrientedModesUseTheirOwnAxes)
{
    system.renderer->SetMaxParticleSize(1.0F);
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F)});
    // Horizontal: right x, up z; vertical: up y, right y x the camera's forward.
    system.renderer->SetRenderMode(kHorizontalBillboard);
    // The quad lies flat in the world, so the camera sees it edge on: y is 0 throughout. Up is
    // world +z, which is view -z, so the first two corners are the farther ones at -10.5.
    const Vector3f horizontal[4] = {Vector3f(-0.5F, 0, -10.5F), Vector3f(0.5F, 0, -10.5F), Vector3f(0.5F, 0, -9.5F),
                                    Vector3f(-0.5F, 0, -9.5F)};
    ExpectCorners(Draw(), 0, horizontal, "horizontal");

    system.renderer->SetRenderMode(kVerticalBillboard);
    // For a camera that is not turned, y x forward is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), so this
    // mode gives the same square as a plain billboard.
    Vector3f vertical[4];
    Square(Vector3f(0, 0, -10), 1.0F, vertical);
    ExpectCorners(Draw(), 0, vertical, "vertical");
}

// The two rules differ: billboards multiply the size by the curve's value, while the oriented
// modes add it. The steps share one renderer, so curves from an earlier step are emptied before
// they could affect a later one.
TEST_F(ParticleDrawTest, CurvesScaleAndTurnBillboardsAndAddToOrientedQuads)
{
    system.renderer->SetMaxParticleSize(1.0F);
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F)});
    ParticleRenderer& r = *system.renderer;

    // Height only: the height follows the curve, the width stays the size.
    r.SetHeightCurve(ConstantCurve(2.0F));
    const Vector3f heightOnly[4] = {Vector3f(-0.5F, 1, -10), Vector3f(0.5F, 1, -10), Vector3f(0.5F, -1, -10),
                                    Vector3f(-0.5F, -1, -10)};
    ExpectCorners(Draw(), 0, heightOnly, "height curve");

    // Width only: both sides follow it.
    r.SetHeightCurve(AnimationCurve());
    // With no height curve the width curve sets both sides, so a value of 3 gives a square of side
    // 3 and not a 3 x 1 quad.
    r.SetWidthCurve(ConstantCurve(3.0F));
    Vector3f widthOnly[4];
    Square(Vector3f(0, 0, -10), 3.0F, widthOnly);
    ExpectCorners(Draw(), 0, widthOnly, "width curve");

    // A curve of one key counts as none.
    r.SetWidthCurve(AnimationCurve());
    AnimationCurve single;
    // A value of 5 would be plain to see in the corners if the curve were used.
    single.AddKey(Keyframe(0.0F, 5.0F));
    r.SetHeightCurve(single);
    Vector3f plain[4];
    Square(Vector3f(0, 0, -10), 1.0F, plain);
    ExpectCorners(Draw(), 0, plain, "single key");

    // A quarter turn with a height of 2: the corners turn by -90 degrees.
    r.SetHeightCurve(ConstantCurve(2.0F));
    r.SetRotationCurve(ConstantCurve(90.0F));
    // The corners of the 1 x 2 quad go from (x, y) to (y, -x), so the first one moves from (-0.5,
    // 1) to (1, 0.5).
    const Vector3f turned[4] = {Vector3f(1, 0.5F, -10), Vector3f(1, -0.5F, -10), Vector3f(-1, -0.5F, -10),
                                Vector3f(-1, 0.5F, -10)};
    ExpectCorners(Draw(), 0, turned, "turned");

    // The oriented rule adds the curves to the size: width 0.5 + 1.
    r.SetRotationCurve(AnimationCurve());
    r.SetHeightCurve(AnimationCurve());
    r.SetWidthCurve(ConstantCurve(0.5F));
    r.SetRenderMode(kHorizontalBillboard);
    // The sum 0.5 + 1 = 1.5 applies to both sides, as there is no height curve: 0.75 to either
    // side of the centre in x and in depth. Multiplying would have given 0.5.
    const Vector3f added[4] = {Vector3f(-0.75F, 0, -10.75F), Vector3f(0.75F, 0, -10.75F), Vector3f(0.75F, 0, -9.25F),
                               Vector3f(-0.75F, 0, -9.25F)};
    ExpectCorners(Draw(), 0, added, "oriented, width curve");
}

TEST_F(ParticleDrawTest, CurvesFollowTheAgeOfTheParticle)
{
    system.renderer->SetMaxParticleSize(10.0F);
    // Width 1 at birth, 3 at death; the particle is half way through 2 s.
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, 1.0F));
    curve.AddKey(Keyframe(1.0F, 3.0F));
    Keyframe start(0.0F, 1.0F);
    start.outSlope = 2.0F;
    Keyframe end(1.0F, 3.0F);
    end.inSlope = 2.0F;
    curve.SetKey(0, start);
    curve.SetKey(1, end);
    system.renderer->SetWidthCurve(curve);
    // Energy counts down from the maximum: 1 of 2 seconds is left, so the age is 1 - 1 / 2 = 0.5
    // and the curve gives 1 + 2 * 0.5 = 2.
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 0), 1.0F)}, 2.0F);
    Vector3f expected[4];
    Square(Vector3f(0, 0, -10), 2.0F, expected);
    ExpectCorners(Draw(), 0, expected, "half way");
}

// Sorting moves the emitter's own arrays, positions and records alike. Each particle therefore
// gets its own x, size, colour, velocity and energy, so a record that ended up beside another
// particle's position would be noticed.
TEST_F(ParticleDrawTest, TheSortedModeLeavesTheStoreOrderedBackToFront)
{
    system.renderer->SetRenderMode(kSortedBillboard);
    system.renderer->SetMaxParticleSize(1.0F);
    const float depths[6] = {5, 20, 10, 15, 10.5F, 1};
    std::vector<SimpleParticle> particles;
    for (int i = 0; i < 6; i++)
        particles.push_back(MakeParticle(Vector3f(static_cast<float>(i), 0, depths[i]), 0.1F * (i + 1),
                                         ColorRGBAf(i & 1 ? 1.0F : 0.0F, i & 2 ? 1.0F : 0.0F, i & 4 ? 1.0F : 0.0F, 1),
                                         Vector3f(0, static_cast<float>(i), 0), 1.0F + i));
    system.Write(particles);
    // A copy taken before drawing, because the draw reorders the store itself. The references
    // below look at the live arrays.
    const ParticleArray written = system.emitter->GetParticles();
    const DrawnVertices drawn = Draw();
    ASSERT_EQ(24u, drawn.size());

    // Farthest first, each record still with its own position.
    const ParticlePositions& positions = system.emitter->GetPositions();
    const ParticleArray& stored = system.emitter->GetParticles();
    // The written indices by falling depth: 20, 15, 10.5, 10, 5, 1. The pair 10.5 and 10 would be
    // confused if depths were compared as whole numbers.
    const int order[6] = {1, 3, 4, 2, 0, 5};
    for (int i = 0; i < 6; i++)
    {
        SCOPED_TRACE(i);
        const int source = order[i];
        EXPECT_EQ(depths[source], positions[static_cast<size_t>(i)].z);
        EXPECT_EQ(static_cast<float>(source), positions[static_cast<size_t>(i)].x);
        const Particle& record = stored[static_cast<size_t>(i)];
        const Particle& original = written[static_cast<size_t>(source)];
        EXPECT_EQ(original.color, record.color);
        EXPECT_EQ(original.size, record.size);
        EXPECT_EQ(original.energy, record.energy);
        EXPECT_EQ(original.velocity, record.velocity);
        // The first of the particle's four vertices. The quads face the camera, so all of its
        // corners share the particle's depth.
        EXPECT_NEAR(-depths[source], drawn[static_cast<size_t>(i) * 4].position.z, 1e-4F);
    }

    // Drawn again: already sorted, nothing moves.
    const ParticlePositions before = positions;
    // The store was copied just before, and the second draw has to leave it exactly as it was.
    Draw();
    EXPECT_EQ(before, system.emitter->GetPositions());
}

TEST_F(ParticleDrawTest, TheSortedModeSortsTheStoreEvenWithoutAShaderToDrawWith)
{
    system.renderer->SetRenderMode(kSortedBillboard);
    system.Write({MakeParticle(Vector3f(0, 0, 5), 1.0F), MakeParticle(Vector3f(1, 0, 20), 1.0F),
                  MakeParticle(Vector3f(2, 0, 10), 1.0F)});
    capture.draws.clear();
    Shader* const saved = Shader::s_CurrentShader;
    Shader::s_CurrentShader = nullptr;
    // Called directly, since Draw would set the pass first and so bring back a current shader.
    system.renderer->Render(0);
    // Put back at once, before any check can leave the test, as the pointer is shared with the
    // code that sets passes.
    Shader::s_CurrentShader = saved;
    EXPECT_TRUE(capture.draws.empty());
    EXPECT_FALSE(device->GetDynamicVBO().IsChunkBeingWritten());
    const ParticlePositions& positions = system.emitter->GetPositions();
    ASSERT_EQ(3u, positions.size());
    EXPECT_EQ(20.0F, positions[0].z);
    EXPECT_EQ(10.0F, positions[1].z);
    EXPECT_EQ(5.0F, positions[2].z);
}

// The frame is total - trunc(life left * rate) - 1, taken round the four frames, with a rate
// slightly below the total. Full life counts just under 4, so 4 - 3 - 1 = 0; half a life just
// under 2, so 4 - 1 - 1 = 2; at the last moment 4 - 0 - 1 = 3.
TEST_F(ParticleDrawTest, TheFrameFollowsTheRemainingLife)
{
    ParticleRenderer& r = *system.renderer;
    r.SetUVAnimationXTile(2);
    r.SetUVAnimationYTile(2);
    r.GenerateUVFrames();
    // A life of 1 s over four frames: full life shows frame 0 (top left),
    // half a life frame 2 (bottom left), the last moment frame 3.
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 0), 1.0F),
                  MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 0), 0.5F),
                  MakeParticle(Vector3f(0, 0, 10), 1.0F, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 0), 0.001F)},
                 1.0F);
    struct Expected
    {
        float uMin, vMin;
    };
    // Lower left corners of frames 0, 2 and 3 in the 2 x 2 sheet, where a frame is 0.5 wide and
    // high.
    const Expected expected[3] = {{0.0F, 0.5F}, {0.0F, 0.0F}, {0.5F, 0.0F}};
    DrawnVertices drawn = Draw();
    ASSERT_EQ(12u, drawn.size());
    for (size_t i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        // A (uMin, vMax) and C (uMax, vMin).
        EXPECT_FLOAT_EQ(expected[i].uMin, drawn[i * 4].uv.x);
        EXPECT_FLOAT_EQ(expected[i].vMin + 0.5F, drawn[i * 4].uv.y);
        EXPECT_FLOAT_EQ(expected[i].uMin + 0.5F, drawn[i * 4 + 2].uv.x);
        EXPECT_FLOAT_EQ(expected[i].vMin, drawn[i * 4 + 2].uv.y);
    }

    // Two cycles: half a life is the start of the second pass.
    r.SetUVAnimationCycles(2.0F);
    // With two cycles the total is 8, and half a life gives 8 - 3 - 1 = 4, which wraps round to
    // frame 0. Vertex 4 is the first corner of the second particle.
    drawn = Draw();
    EXPECT_FLOAT_EQ(0.0F, drawn[4].uv.x);
    EXPECT_FLOAT_EQ(1.0F, drawn[4].uv.y);

    // Without a maximum life the rate has no meaning: every particle shows
    // frame 0 instead of an undefined conversion.
    for (float maxEnergy : {0.0F, -0.0F})
    {
        // Negative zero is tried as well: it equals zero in a comparison, but dividing by it gives
        // minus infinity, which has no defined conversion to int.
        system.emitter->GetPrivateInfo().maxEnergy = maxEnergy;
        drawn = Draw();
        ASSERT_EQ(12u, drawn.size());
        for (size_t i = 0; i < 3; i++)
        {
            EXPECT_EQ(0.0F, drawn[i * 4].uv.x);
            EXPECT_EQ(1.0F, drawn[i * 4].uv.y);
        }
    }
    // A negative maximum life runs the frames the other way, but stays on the
    // sheet. With two cycles (8 frames in all) the full life gives
    // 8 - trunc(-7.98) - 1 = 14, frame 2; half a life 10, frame 2; the last
    // moment 7, frame 3.
    system.emitter->GetPrivateInfo().maxEnergy = -1.0F;
    drawn = Draw();
    ASSERT_EQ(12u, drawn.size());
    // A first check for any index outside the sheet, before the exact frames are compared. Two
    // cycles are still set from above.
    for (const DrawnVertex& vertex : drawn)
    {
        EXPECT_GE(vertex.uv.x, 0.0F);
        EXPECT_LE(vertex.uv.x, 1.0F);
        EXPECT_GE(vertex.uv.y, 0.0F);
        EXPECT_LE(vertex.uv.y, 1.0F);
    }
    // Round the four frames, 14 and 10 both leave 2 and 7 leaves 3.
    const Expected reversed[3] = {{0.0F, 0.0F}, {0.0F, 0.0F}, {0.5F, 0.0F}};
    for (size_t i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        const Vector2f uvs[4] = {Vector2f(reversed[i].uMin, reversed[i].vMin + 0.5F),
                                 Vector2f(reversed[i].uMin + 0.5F, reversed[i].vMin + 0.5F),
                                 Vector2f(reversed[i].uMin + 0.5F, reversed[i].vMin),
                                 Vector2f(reversed[i].uMin, reversed[i].vMin)};
        for (size_t corner = 0; corner < 4; corner++)
        {
            EXPECT_FLOAT_EQ(uvs[corner].x, drawn[i * 4 + corner].uv.x) << "corner " << corner;
            EXPECT_FLOAT_EQ(uvs[corner].y, drawn[i * 4 + corner].uv.y) << "corner " << corner;
        }
    }
}

TEST_F(ParticleDrawTest, LocalParticlesAreTakenThroughTheObjectWithoutItsScale)
{
    system.renderer->SetMaxParticleSize(1.0F);
    system.transform->SetPosition(Vector3f(0, 0, 10));
    system.transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    system.transform->SetLocalScale(Vector3f(4, 4, 4));
    // The last argument marks the particle as local. It goes from (1, 0, 0) to (0, 1, 0) by the
    // turn and then to (0, 1, 10) by the position; with the scale of 4 it would sit at y = 4.
    system.Write({MakeParticle(Vector3f(1, 0, 0), 1.0F)}, 1.0F, 1.0F, false);
    // Local +x is world +y after the quarter turn about z.
    Vector3f expected[4];
    Square(Vector3f(0, 1, -10), 1.0F, expected);
    ExpectCorners(Draw(), 0, expected, "local");
}

TEST_F(ParticleDrawTest, AModeOutsideTheSixDrawsNothing)
{
    system.Write({MakeParticle(Vector3f(0, 0, 10), 1.0F)});
    // The values just below and just above the valid range 0 to 5, and one far outside it.
    for (int mode : {-1, 6, 1000})
    {
        SCOPED_TRACE(mode);
        system.renderer->SetRenderMode(mode);
        EXPECT_TRUE(Draw().empty());
    }
    // Nothing to draw without particles or without a camera either.
    system.renderer->SetRenderMode(kBillboard);
    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_TRUE(Draw().empty());
    // The camera is set again before the store is emptied, so the missing particles are the one
    // reason left for nothing being drawn.
    GetRenderManager().SetCurrentCamera(camera);
    system.emitter->ClearParticles();
    EXPECT_TRUE(Draw().empty());
}

// A whole frame: the emitter's update, the renderer update, the camera's cull
// and render, probed on the surface.
TEST_F(ParticleDrawTest, AFrameOfAParticleSystemShowsEachParticleWhereItIs)
{
    camera->SetFar(1000.0F);
    camera->SetFov(60.0F);
    // Set before the update that carries the emitter's limits over to the renderer's bounds. It
    // matches the particles' size of 2, so the cull works with a box that covers whole quads.
    system.emitter->SetMaxSize(2.0F);
    // The renderer's default size limit of 0.25 does not cut these: a quarter of the 11.5 units
    // seen at depth 10 is about 2.9, more than their size of 2.
    const std::vector<SimpleParticle> particles = {
        MakeParticle(Vector3f(-3, 0, 10), 2.0F, ColorRGBAf(1, 0, 0, 1)),
        MakeParticle(Vector3f(3, 0, 10), 2.0F, ColorRGBAf(0, 1, 0, 1)),
        MakeParticle(Vector3f(0, 3, 10), 2.0F, ColorRGBAf(1, 1, 1, 1)),
    };
    // Goes to the emitter directly and not through Write, so that the private information comes
    // from the emitter's own update as in a running program.
    system.emitter->WriteParticles(particles.data(), static_cast<int>(particles.size()));
    system.emitter->UpdateParticleSystem();
    Renderer::UpdateAllRenderers();
    ASSERT_TRUE(system.renderer->GetVisible());

    // Black, unlike the camera's blue background, so blue pixels later prove that the camera
    // cleared the surface itself.
    ClearTo(0, 0, 0);
    // The cull has to precede the render, which draws the renderers found visible.
    camera->DoCull(false, camera->GetPosition(), true);
    camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());

    // At depth 10 the view is 2 * 10 * tan(30 deg) = 11.5 units across: 3
    // units off the middle is 16.6 pixels, a particle 11 pixels wide.
    const float pixelsPerUnit = kSize / (20.0F * std::tan(kPi / 6.0F));
    // Rounding moves the probe by less than half a pixel from the particle's centre, well inside a
    // quad that reaches more than 5 pixels to each side.
    const int offset = static_cast<int>(std::lround(3.0F * pixelsPerUnit));
    struct Probe
    {
        int x, y;
        RGB expected;
    };
    const int middle = kSize / 2;
    // One probe per particle, the others on background. The white particle is above the middle and
    // the spot mirrored below it must be blue, so a picture that is upside down fails.
    const Probe probes[] = {
        {middle - offset, middle, RGB{255, 0, 0}},     {middle + offset, middle, RGB{0, 255, 0}},
        {middle, middle + offset, RGB{255, 255, 255}}, {middle, middle, RGB{0, 0, 255}},
        {middle, middle - offset, RGB{0, 0, 255}},     {2, 2, RGB{0, 0, 255}},
        {kSize - 3, kSize - 3, RGB{0, 0, 255}},
    };
    for (const Probe& probe : probes)
    {
        const Pixel p = ReadPixel(probe.x, probe.y);
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y) + ": " + std::to_string(p[0]) + "," +
                     std::to_string(p[1]) + "," + std::to_string(p[2]));
        // Ten steps of 255 leave room for rounding in the colour conversion, while the colours
        // used here differ by the full range in at least one channel.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(probe.expected[static_cast<size_t>(i)], p[static_cast<size_t>(i)], 10);
    }
}
} // namespace
