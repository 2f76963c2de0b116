// The particle animator: ageing with the carried energy fraction, removal of
// dead particles, damping, forces, turning, growth, the five colour keys,
// the bounds, autodestruction through the delayed-call manager, and the
// stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Math/MathTestUtility.h"
#include "Tests/Particles/ParticleTestEnvironment.h"

namespace particle_animator_tests
{
namespace
{
// Exactly 64 energy units: a fresh animator carries no fraction after it.
const float kExactStep = 0.0625F;
const int32_t kExactStepUnits = 64;
const int32_t kLongLife = 1 << 30;

// Distinct keys; keys 0 and 1 are the pair of the t = 3.5 example.
const ColorRGBA32 kKeys[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(0, 255, 0, 128),
                              ColorRGBA32(10, 20, 30, 40), ColorRGBA32(200, 100, 50, 0)};

std::string ColorText(const ColorRGBA32& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class ParticleAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ParticleAnimator::GetRand().SetSeed(1);
        EllipsoidParticleEmitter::GetRand().SetSeed(1);
        m_Object = &CreateGameObject("system", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", nullptr);
        m_ObjectID = m_Object->GetInstanceID();
        m_Emitter = m_Object->QueryComponent<ParticleEmitter>();
        m_Animator = m_Object->QueryComponent<ParticleAnimator>();
        ASSERT_NE(nullptr, m_Emitter);
        ASSERT_NE(nullptr, m_Animator);
        m_Info.maxEnergy = 3.0F;
        m_Info.useWorldSpace = true;
    }

    void TearDown() override
    {
        DestroyObject(Object::IDToPointer(m_ObjectID));
        // Destruction requests left over must not reach later tests.
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->ClearAll();
    }

    void Add(const Vector3f& position, const Vector3f& velocity, float size, int32_t energy,
             const ColorRGBA32& color = ColorRGBA32(1, 2, 3, 4))
    {
        m_Emitter->GetPositions().push_back(position);
        Particle particle;
        particle.velocity = velocity;
        particle.size = size;
        particle.energy = energy;
        particle.color = color;
        m_Emitter->GetParticles().push_back(particle);
    }

    // One animator step of `deltaTime` on the emitter's store with m_Info.
    void Frame(float deltaTime)
    {
        ParticleTest::SetFrameDeltaTime(deltaTime);
        m_Animator->UpdateAnimator(m_Emitter->GetPositions(), m_Emitter->GetParticles(), m_Info);
    }

    // One whole player frame: every emitter's update, then the delayed-call
    // pass that runs delayed destruction.
    void PlayerFrame(float deltaTime)
    {
        ParticleTest::SetFrameDeltaTime(deltaTime);
        ParticleEmitter::UpdateAllParticleSystems();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }

    // kKeys through the float interface (bytes survive it exactly).
    void SetKeys()
    {
        ColorRGBAf keys[5];
        for (int i = 0; i < 5; i++)
            keys[i] = ColorRGBAf(kKeys[i]);
        m_Animator->SetColorAnimation(keys);
    }

    bool ObjectAlive() const { return Object::IDToPointer(m_ObjectID) != nullptr; }

    const Particle& ParticleAt(int i) { return m_Emitter->GetParticles()[i]; }
    const Vector3f& PositionAt(int i) { return m_Emitter->GetPositions()[i]; }

    Torvu::GameObject* m_Object = nullptr;
    int m_ObjectID = 0;
    ParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
    PrivateParticleInfo m_Info;
};

TEST_F(ParticleAnimatorTest, DefaultsAndFloatColourKeys)
{
    EXPECT_EQ(Vector3f(0, 0, 0), m_Animator->GetWorldRotationAxis());
    EXPECT_EQ(Vector3f(0, 0, 0), m_Animator->GetLocalRotationAxis());
    EXPECT_EQ(Vector3f(0, 0, 0), m_Animator->GetRndForce());
    EXPECT_EQ(Vector3f(0, 0, 0), m_Animator->GetForce());
    EXPECT_EQ(1.0F, m_Animator->GetDamping());
    EXPECT_EQ(0.0F, m_Animator->GetSizeGrow());
    EXPECT_TRUE(m_Animator->GetDoesAnimateColor());
    EXPECT_FALSE(m_Animator->GetStopSimulation());
    EXPECT_EQ(ParticleAnimator::kAutodestructOff, m_Animator->GetAutodestructState());
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, alphas[i]), m_Animator->GetColorKeys()[i]) << i;

    ColorRGBAf colors[5];
    m_Animator->GetColorAnimation(colors);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 10.0F / 255.0F), colors[0]);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), colors[2]);

    // Float keys become bytes rounded to nearest and clamped.
    const ColorRGBAf set[5] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0.5F, 0.25F, 2.0F, -1.0F), ColorRGBAf(0, 0, 0, 0),
                               ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F), ColorRGBAf(1, 1, 1, 0)};
    m_Animator->SetColorAnimation(set);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), m_Animator->GetColorKeys()[0]);
    EXPECT_EQ(ColorRGBA32(128, 64, 255, 0), m_Animator->GetColorKeys()[1]);
    EXPECT_EQ(ColorRGBA32(26, 51, 77, 102), m_Animator->GetColorKeys()[3]);
}

// Damping is the share kept after one second, whatever the frame rate.
TEST_F(ParticleAnimatorTest, DampingHalvesTheSpeedInOneSecondAtAnyFrameRate)
{
    m_Animator->SetDamping(0.5F);
    m_Animator->SetDoesAnimateColor(false);
    const int framesPerSecond[] = {10, 30, 60, 144};
    for (int fps : framesPerSecond)
    {
        SCOPED_TRACE(fps);
        m_Emitter->GetParticles().clear();
        m_Emitter->GetPositions().clear();
        Add(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 1.0F, kLongLife);
        for (int frame = 0; frame < fps; frame++)
            Frame(1.0F / static_cast<float>(fps));
        ASSERT_EQ(1, m_Emitter->GetParticleCount());
        EXPECT_NEAR(5.0F, ParticleAt(0).velocity.x, 1e-3F);
        EXPECT_EQ(0.0F, ParticleAt(0).velocity.y);
    }
}

TEST_F(ParticleAnimatorTest, SizeGrowOneDoublesTheSizeEverySecond)
{
    m_Animator->SetSizeGrow(1.0F);
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.25F, kLongLife);
    for (int frame = 0; frame < 50; frame++)
        Frame(0.02F);
    EXPECT_NEAR(0.5F, ParticleAt(0).size, 1e-4F);
    for (int frame = 0; frame < 25; frame++)
        Frame(0.04F);
    EXPECT_NEAR(1.0F, ParticleAt(0).size, 2e-4F);

    // The largest size a particle can reach: the emitter's plus a life of growth.
    m_Info.maxEmitterParticleSize = 0.5F;
    m_Info.maxEnergy = 4.0F;
    Frame(0.02F);
    EXPECT_EQ(0.5F + 1.0F * 4.0F, m_Info.maxParticleSize);
}

// The fraction of a unit that a frame does not take is carried, so over many
// uneven frames the lives fall by exactly the elapsed time.
TEST_F(ParticleAnimatorTest, EnergiesFallByExactlyTheElapsedTime)
{
    const float frames[] = {0.013F, 0.0171F, 0.02F, 0.0333F, 0.007F, 0.0419F, 0.0009F};
    const int32_t start = 100 * 1024;
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, start);
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, start + 7);
    double elapsed = 0.0;
    for (int round = 0; round < 300; round++)
    {
        for (float dt : frames)
        {
            Frame(dt);
            elapsed += dt;
            ASSERT_GE(m_Animator->GetEnergyRemainder(), 0.0F);
            ASSERT_LT(m_Animator->GetEnergyRemainder(), kSecondsPerEnergyUnit);
        }
    }
    ASSERT_LT(elapsed, 100.0);
    const int32_t taken = static_cast<int32_t>(std::floor(elapsed * 1024.0));
    EXPECT_NEAR(static_cast<double>(start - taken), static_cast<double>(ParticleAt(0).energy), 1.0);
    EXPECT_EQ(ParticleAt(0).energy + 7, ParticleAt(1).energy);

    // An empty store drops the carried fraction.
    m_Emitter->GetParticles().clear();
    m_Emitter->GetPositions().clear();
    Frame(0.0171F);
    EXPECT_EQ(0.0F, m_Animator->GetEnergyRemainder());
}

// A step back in time gives life back, up to the largest energy.
TEST_F(ParticleAnimatorTest, NegativeFrameNeverRaisesAnEnergyPastTheLargest)
{
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, 5000);
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, INT32_MAX - 100);
    Frame(-1.0F);
    ASSERT_EQ(2, m_Emitter->GetParticleCount());
    EXPECT_EQ(6024, ParticleAt(0).energy);
    EXPECT_EQ(INT32_MAX, ParticleAt(1).energy);
}

// The colour position runs from key 0 at maxEnergy seconds left to key 4 as
// the life runs out; maxEnergy 0, negative or NaN gives a defined key.
TEST_F(ParticleAnimatorTest, ColourFollowsTheKeysOverTheLife)
{
    SetKeys();
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(kKeys[i], m_Animator->GetColorKeys()[i]);

    struct Case
    {
        const char* name;
        float maxEnergy;
        int32_t energyAfter; // units left after the frame
        ColorRGBA32 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // At the limit: weight 255 from key 1 towards key 0.
        {"full life", 2.0F, 2048, ColorRGBA32(254, 0, 0, 255)},
        {"more than full life", 2.0F, 5000, ColorRGBA32(254, 0, 0, 255)},
        {"half life", 2.0F, 1024, kKeys[2]},
        // t = 3.5: key 1 towards key 0 with weight 128.
        {"t = 3.5", 4.0F, 3584, ColorRGBA32(127, 0, 127, 255)},
        // t = 10 * 4 / 2048: key 4 towards key 3 with weight 5.
        {"last frame", 2.0F, 10, Lerp(kKeys[4], kKeys[3], 5)},
        {"maxEnergy 0", 0.0F, 100, ColorRGBA32(254, 0, 0, 255)},
        {"negative maxEnergy", -2.0F, 100, kKeys[4]},
        {"negative maxEnergy, long life", -2.0F, 100000, kKeys[4]},
        {"negative zero maxEnergy", -0.0F, 100, kKeys[4]},
        {"NaN maxEnergy", nan, 100, kKeys[4]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Emitter->GetParticles().clear();
        m_Emitter->GetPositions().clear();
        Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, c.energyAfter + kExactStepUnits);
        m_Info.maxEnergy = c.maxEnergy;
        Frame(kExactStep);
        ASSERT_EQ(1, m_Emitter->GetParticleCount());
        ASSERT_EQ(c.energyAfter, ParticleAt(0).energy);
        EXPECT_EQ(ColorText(c.expected), ColorText(ParticleAt(0).color));
    }
    EXPECT_EQ(ColorRGBA32(127, 0, 127, 255), Lerp(kKeys[1], kKeys[0], 128));

    // Switched off, the colour stays.
    m_Animator->SetDoesAnimateColor(false);
    m_Emitter->GetParticles()[0].color = ColorRGBA32(9, 8, 7, 6);
    Frame(kExactStep);
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), ParticleAt(0).color);
}

// Dead particles are replaced by the last one, which is aged in the same
// pass; the bounds cover exactly the survivors' new positions.
TEST_F(ParticleAnimatorTest, DeadParticlesAreSwappedOutAndTheMovedOneIsAged)
{
    Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, 10);              // A: dies
    Add(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 2.0F, 5000);            // B
    Add(Vector3f(2, 0, 0), Vector3f(0, 0, 0), 3.0F, 6000);            // C
    Add(Vector3f(3, 0, 0), Vector3f(0, 0, 0), 4.0F, kExactStepUnits); // D: dies at exactly 0
    Add(Vector3f(4, 0, 0), Vector3f(0, 0, 16), 5.0F, 7000);           // E: moves into A's slot
    m_Info.aabb = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
    Frame(kExactStep);

    ASSERT_EQ(3, m_Emitter->GetParticleCount());
    ASSERT_EQ(3u, m_Emitter->GetPositions().size());
    EXPECT_EQ(5.0F, ParticleAt(0).size);
    EXPECT_EQ(7000 - kExactStepUnits, ParticleAt(0).energy);
    EXPECT_EQ(Vector3f(4, 0, 1), PositionAt(0));
    EXPECT_EQ(2.0F, ParticleAt(1).size);
    EXPECT_EQ(5000 - kExactStepUnits, ParticleAt(1).energy);
    EXPECT_EQ(Vector3f(1, 0.0625F, 0), PositionAt(1));
    EXPECT_EQ(3.0F, ParticleAt(2).size);
    EXPECT_EQ(6000 - kExactStepUnits, ParticleAt(2).energy);

    EXPECT_EQ(Vector3f(1, 0, 0), m_Info.aabb.GetMin());
    EXPECT_EQ(Vector3f(4, 0.0625F, 1), m_Info.aabb.GetMax());
}

// Force, damping, the random force (x, y, z drawn in that order from the
// animator's generator) and the turn about the axis act on the velocity in
// that order, and the position moves by the new velocity.
TEST_F(ParticleAnimatorTest, VelocityStepOrderAndRandomForceDraws)
{
    Transform* transform = m_Object->QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5F * 3.14159265F));

    m_Animator->SetDamping(0.25F);
    m_Animator->SetForce(Vector3f(0, -8, 0));
    m_Animator->SetRndForce(Vector3f(2, 4, 6));
    m_Animator->SetWorldRotationAxis(Vector3f(0, 0, 1));
    m_Animator->SetLocalRotationAxis(Vector3f(0, 1, 0));
    const Vector3f start(1, 2, 3);
    const Vector3f velocity(4, 0, -2);
    const float dt = 0.5F;

    for (bool worldSpace : {true, false})
    {
        SCOPED_TRACE(worldSpace);
        m_Emitter->GetParticles().clear();
        m_Emitter->GetPositions().clear();
        Add(start, velocity, 1.0F, kLongLife);
        m_Info.useWorldSpace = worldSpace;

        ParticleAnimator::GetRand().SetSeed(77);
        Rand replay(77);
        Vector3f expected = velocity * std::pow(0.25F, dt) + Vector3f(0, -8, 0) * dt;
        const Vector3f extents = Vector3f(2, 4, 6) * dt;
        for (int axis = 0; axis < 3; axis++)
        {
            const float r = replay.GetFloat();
            expected[axis] += extents[axis] * (1.0F - r) - extents[axis] * r;
        }
        const Vector3f axis = worldSpace ? Vector3f(0, 0, 1) + transform->TransformDirection(Vector3f(0, 1, 0))
                                         : transform->InverseTransformDirection(Vector3f(0, 0, 1)) + Vector3f(0, 1, 0);
        expected += Cross(axis * dt, expected);

        Frame(dt);
        EXPECT_TRUE(VectorNear(expected, ParticleAt(0).velocity, 1e-5F));
        EXPECT_TRUE(VectorNear(start + expected * dt, PositionAt(0), 1e-5F));
        // Three draws per particle and frame, no more.
        EXPECT_EQ(replay.GetSeed(), ParticleAnimator::GetRand().GetSeed());
    }

    // Zero random force still draws three numbers per particle.
    m_Animator->SetRndForce(Vector3f(0, 0, 0));
    Add(start, velocity, 1.0F, kLongLife);
    ParticleAnimator::GetRand().SetSeed(5);
    Rand replay(5);
    for (int i = 0; i < 6; i++)
        replay.Get();
    Frame(dt);
    EXPECT_EQ(replay.GetSeed(), ParticleAnimator::GetRand().GetSeed());
}

TEST_F(ParticleAnimatorTest, StopSimulationLeavesTheParticlesAlone)
{
    m_Animator->SetStopSimulation(true);
    m_Animator->SetAutodestruct(true);
    Add(Vector3f(1, 2, 3), Vector3f(5, 0, 0), 1.0F, 100);
    const MinMaxAABB bounds(Vector3f(-7, -7, -7), Vector3f(7, 7, 7));
    m_Info.aabb = bounds;
    m_Info.maxParticleSize = 123.0F;
    for (int frame = 0; frame < 10; frame++)
        Frame(1.0F);
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    EXPECT_EQ(100, ParticleAt(0).energy);
    EXPECT_EQ(Vector3f(1, 2, 3), PositionAt(0));
    EXPECT_EQ(Vector3f(5, 0, 0), ParticleAt(0).velocity);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), ParticleAt(0).color);
    EXPECT_EQ(bounds.GetMin(), m_Info.aabb.GetMin());
    EXPECT_EQ(123.0F, m_Info.maxParticleSize);
    // Seeing particles arms the autodestruction all the same.
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, m_Animator->GetAutodestructState());
}

TEST_F(ParticleAnimatorTest, AutodestructCondition)
{
    struct Case
    {
        int state;
        bool hadEverEmitOn;
        bool isEmitOn;
        bool destroys;
    };
    const Case cases[] = {
        {0, true, false, false}, {1, false, false, false}, {1, true, true, false},  {1, false, true, false},
        {1, true, false, true},  {2, false, true, true},   {2, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.hadEverEmitOn << " " << c.isEmitOn);
        m_Animator->SetAutodestruct(c.state != 0);
        if (c.state == 2)
        {
            // Armed by a frame with particles.
            Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, kLongLife);
            Frame(0.01F);
            m_Emitter->GetParticles().clear();
            m_Emitter->GetPositions().clear();
        }
        ASSERT_EQ(c.state, m_Animator->GetAutodestructState());
        m_Info.hadEverEmitOn = c.hadEverEmitOn;
        m_Info.isEmitOn = c.isEmitOn;
        EXPECT_EQ(c.destroys, m_Animator->WillAutoDestructIfNoParticles(m_Info));

        // An empty store asks for the destruction, again in every frame.
        const size_t before = GetDelayedCallManager()->GetCalls().size();
        Frame(0.01F);
        Frame(0.01F);
        EXPECT_EQ(before + (c.destroys ? 2u : 0u), GetDelayedCallManager()->GetCalls().size());
        GetDelayedCallManager()->ClearAll();
        EXPECT_TRUE(ObjectAlive());
    }
    // The script setter re-arms an armed animator to state 1.
    m_Animator->SetAutodestruct(true);
    EXPECT_EQ(ParticleAnimator::kAutodestructOn, m_Animator->GetAutodestructState());
}

// A one-shot system with autodestruction destroys its game object at the
// delayed-call pass of the first frame that finds the store empty, without
// a second burst.
TEST_F(ParticleAnimatorTest, OneShotSystemAutodestructsOnceItsBurstDied)
{
    m_Emitter->SetOneShot(true);
    m_Emitter->SetMinEmission(3.0F);
    m_Emitter->SetMaxEmission(3.0F);
    m_Emitter->SetMinEnergy(0.1F);
    m_Emitter->SetMaxEnergy(0.1F);
    m_Animator->SetAutodestruct(true);

    PlayerFrame(0.03F);
    ASSERT_TRUE(ObjectAlive());
    ASSERT_EQ(3, m_Emitter->GetParticleCount());
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, m_Animator->GetAutodestructState());

    int frames = 0;
    while (m_Emitter->GetParticleCount() > 0 && frames < 20)
    {
        PlayerFrame(0.03F);
        frames++;
        ASSERT_TRUE(ObjectAlive());
    }
    ASSERT_EQ(0, m_Emitter->GetParticleCount());

    // The next frame emits nothing and asks for the destruction, which its
    // delayed-call pass carries out.
    ParticleTest::SetFrameDeltaTime(0.03F);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(0, m_Emitter->GetParticleCount());
    ASSERT_TRUE(ObjectAlive());
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    EXPECT_FALSE(ObjectAlive());
}

// A continuous system destroys itself once emission was on, is switched off,
// and the store ran empty; one that never emitted stays.
TEST_F(ParticleAnimatorTest, ContinuousSystemAutodestructsOnceSwitchedOffAndEmpty)
{
    m_Emitter->SetMinEmission(40.0F);
    m_Emitter->SetMaxEmission(40.0F);
    m_Emitter->SetMinEnergy(0.2F);
    m_Emitter->SetMaxEnergy(0.2F);
    m_Animator->SetAutodestruct(true);

    // Never switched on since activation: an empty store is not the end.
    m_Emitter->SetEmit(false);
    for (int frame = 0; frame < 5; frame++)
        PlayerFrame(0.05F);
    ASSERT_TRUE(ObjectAlive());
    EXPECT_EQ(ParticleAnimator::kAutodestructOn, m_Animator->GetAutodestructState());

    m_Emitter->SetEmit(true);
    for (int frame = 0; frame < 5; frame++)
        PlayerFrame(0.05F);
    ASSERT_TRUE(ObjectAlive());
    ASSERT_GT(m_Emitter->GetParticleCount(), 0);

    m_Emitter->SetEmit(false);
    int frames = 0;
    while (m_Emitter->GetParticleCount() > 0 && frames < 20)
    {
        PlayerFrame(0.05F);
        frames++;
        ASSERT_TRUE(ObjectAlive());
    }
    ASSERT_EQ(0, m_Emitter->GetParticleCount());
    PlayerFrame(0.05F);
    EXPECT_FALSE(ObjectAlive());
}

// Written by our writer and read back, in both byte orders; the stored
// autodestruct flag arms nothing that is armed already.
TEST_F(ParticleAnimatorTest, StoredFormRoundTripAndAutodestructReadRule)
{
    SetKeys();
    m_Animator->SetDoesAnimateColor(false);
    m_Animator->SetWorldRotationAxis(Vector3f(1, 2, 3));
    m_Animator->SetLocalRotationAxis(Vector3f(-4, 5, -6));
    m_Animator->SetSizeGrow(-0.25F);
    m_Animator->SetRndForce(Vector3f(7, 8, 9));
    m_Animator->SetForce(Vector3f(0, -9.5F, 0.5F));
    m_Animator->SetDamping(0.75F);
    m_Animator->SetStopSimulation(true);
    m_Animator->SetAutodestruct(true);

    const SerializedFileWriter::ByteOrder orders[] = {SerializedFileWriter::kLittleEndian,
                                                      SerializedFileWriter::kBigEndian};
    for (SerializedFileWriter::ByteOrder order : orders)
    {
        SCOPED_TRACE(order);
        static int nextID = 612000;
        nextID += 2;
        ParticleAnimator* copy = WriteAndReadBack(*m_Animator, {m_Object, m_Animator}, order, nextID);
        ASSERT_NE(nullptr, copy);
        EXPECT_FALSE(copy->GetDoesAnimateColor());
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(kKeys[i], copy->GetColorKeys()[i]) << i;
        EXPECT_EQ(Vector3f(1, 2, 3), copy->GetWorldRotationAxis());
        EXPECT_EQ(Vector3f(-4, 5, -6), copy->GetLocalRotationAxis());
        EXPECT_EQ(-0.25F, copy->GetSizeGrow());
        EXPECT_EQ(Vector3f(7, 8, 9), copy->GetRndForce());
        EXPECT_EQ(Vector3f(0, -9.5F, 0.5F), copy->GetForce());
        EXPECT_EQ(0.75F, copy->GetDamping());
        EXPECT_TRUE(copy->GetStopSimulation());
        EXPECT_EQ(ParticleAnimator::kAutodestructOn, copy->GetAutodestructState());
        EXPECT_EQ(0.0F, copy->GetEnergyRemainder());
        DestroyObject(copy);
    }

    // The fields, their type names and meta flags as stored.
    TypeTree tree;
    GenerateTypeTreeForData(*m_Animator, "Base", tree, kSerializedFileTypeTree);
    std::vector<std::string> names;
    std::vector<int> flags;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
        flags.push_back(child.m_MetaFlags);
    }
    const std::vector<std::string> expected = {"Does Animate Color?:bool",
                                               "colorAnimation[0]:ColorRGBA",
                                               "colorAnimation[1]:ColorRGBA",
                                               "colorAnimation[2]:ColorRGBA",
                                               "colorAnimation[3]:ColorRGBA",
                                               "colorAnimation[4]:ColorRGBA",
                                               "worldRotationAxis:Vector3f",
                                               "localRotationAxis:Vector3f",
                                               "sizeGrow:float",
                                               "rndForce:Vector3f",
                                               "force:Vector3f",
                                               "damping:float",
                                               "stopSimulation:bool",
                                               "autodestruct:bool"};
    ASSERT_GE(names.size(), expected.size());
    const size_t first = names.size() - expected.size();
    EXPECT_EQ(expected, std::vector<std::string>(names.begin() + first, names.end()));
    EXPECT_NE(0, flags[first] & kAlignBytesFlag);
    for (int i = 1; i <= 5; i++)
        EXPECT_NE(0, flags[first + i] & kSettingFieldMask) << names[first + i];
    EXPECT_EQ(0, flags[first + 6] & kSettingFieldMask);
    EXPECT_EQ(0, flags[first + 7] & kSettingFieldMask);
    for (int i = 8; i <= 11; i++)
        EXPECT_NE(0, flags[first + i] & kSettingFieldMask) << names[first + i];
    EXPECT_EQ(kHideInEditorMask, flags[first + 12]);
    EXPECT_EQ(0, flags[first + 13]);

    // Reading the flag into an animator in each state.
    struct Case
    {
        int before;
        bool stored;
        int after;
    };
    const Case cases[] = {{2, true, 2}, {1, true, 1}, {0, true, 1}, {2, false, 0}, {0, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.stored);
        m_Animator->SetAutodestruct(c.stored);
        std::vector<std::uint8_t> data;
        WriteDataToVector(*m_Animator, data, kSkipGameObjectReference);

        m_Animator->SetStopSimulation(false);
        m_Animator->SetAutodestruct(c.before != 0);
        if (c.before == 2)
        {
            Add(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, kLongLife);
            Frame(0.01F);
            m_Emitter->GetParticles().clear();
            m_Emitter->GetPositions().clear();
        }
        ASSERT_EQ(c.before, m_Animator->GetAutodestructState());
        ReadDataFromBuffer(*m_Animator, data.data(), static_cast<int>(data.size()), kSkipGameObjectReference);
        EXPECT_EQ(c.after, m_Animator->GetAutodestructState());
        EXPECT_EQ(m_Object, m_Animator->GetGameObjectPtr());
    }
}
} // namespace

} // namespace particle_animator_tests
