// The world particle collider: bounces off a box floor in world and local
// space, kill speeds and energy loss, layer masks, the swap-removal order,
// the two collision messages, scripts that destroy, deactivate or clear the
// system from inside those messages, and the stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Math/MathTestUtility.h"
#include "Tests/Particles/ParticleTestEnvironment.h"

namespace world_particle_collider_tests
{
// Receives "OnParticleCollision" like a script would, logs
// "<receiver><-<argument>" by game-object name, then runs the test's hook
// (which may destroy or deactivate things, or change the particle store).
class ParticleCollisionProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(ParticleCollisionProbe, Torvu::Component, 281)
public:
    explicit ParticleCollisionProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~ParticleCollisionProbe() {}

    static void InitializeClass()
    {
        REGISTER_MESSAGE(ParticleCollisionProbe, kParticleCollisionEvent, OnParticleCollision, Torvu::GameObject*);
    }

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // Kept outside the probe: a hook may destroy the probe it runs for.
    static std::function<void(Torvu::GameObject& receiver, Torvu::GameObject* other)>& Hook()
    {
        static std::function<void(Torvu::GameObject&, Torvu::GameObject*)> hook;
        return hook;
    }

    void OnParticleCollision(Torvu::GameObject* other)
    {
        Torvu::GameObject& receiver = GetGameObject();
        Log().push_back(std::string(receiver.GetName()) + "<-" + (other != nullptr ? other->GetName() : "null"));
        if (Hook())
        {
            // A copy: the hook may replace itself.
            std::function<void(Torvu::GameObject&, Torvu::GameObject*)> hook = Hook();
            hook(receiver, other);
        }
    }
};

IMPLEMENT_CLASS(ParticleCollisionProbe, &ParticleCollisionProbe::InitializeClass, nullptr)

namespace
{
const float kFrame = 0.02F;
const int kFloorLayer = 8;
const int32_t kLongLife = 1 << 30;

class WorldParticleColliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ParticleCollisionProbe::Log().clear();
        ParticleCollisionProbe::Hook() = nullptr;
        ParticleTest::SetFrameDeltaTime(kFrame);

        // A static box whose top face is the plane y = 0.
        m_Floor = &CreateGameObject("floor", "Transform", nullptr);
        m_FloorID = m_Floor->GetInstanceID();
        m_Floor->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5F, 0));
        m_Floor->SetLayer(kFloorLayer);
        std::string error;
        BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*m_Floor, "BoxCollider", &error));
        ASSERT_NE(nullptr, box) << error;
        box->SetSize(Vector3f(100, 1, 100));
        AddProbe(*m_Floor);

        m_System =
            &CreateGameObject("system", "Transform", "EllipsoidParticleEmitter", "WorldParticleCollider", nullptr);
        m_SystemID = m_System->GetInstanceID();
        m_Emitter = m_System->QueryComponent<ParticleEmitter>();
        m_Collider = m_System->QueryComponent<WorldParticleCollider>();
        ASSERT_NE(nullptr, m_Emitter);
        ASSERT_NE(nullptr, m_Collider);
        m_EmitterID = m_Emitter->GetInstanceID();
        m_ColliderID = m_Collider->GetInstanceID();
        m_Emitter->SetEmit(false);
        AddProbe(*m_System);

        m_Info.useWorldSpace = true;

        // The floor is where the tests expect it.
        for (float x : {0.0F, 3.0F, -40.0F})
        {
            RaycastHit hit;
            ASSERT_TRUE(GetPhysicsManager()->Raycast(Ray(Vector3f(x, 1, 0), Vector3f(0, -1, 0)), 2.0F, hit, -1)) << x;
            ASSERT_NEAR(0.0F, hit.point.y, 1e-5F);
        }
    }

    void TearDown() override
    {
        ParticleCollisionProbe::Hook() = nullptr;
        DestroyObject(Object::IDToPointer(m_SystemID));
        DestroyObject(Object::IDToPointer(m_FloorID));
        ParticleCollisionProbe::Log().clear();
    }

    static void AddProbe(Torvu::GameObject& go)
    {
        Object* probe = Object::Produce(ParticleCollisionProbe::GetClassIDStatic());
        ASSERT_NE(nullptr, probe);
        probe->Reset();
        go.AddComponent(static_cast<Torvu::Component*>(probe));
    }

    void Add(const Vector3f& position, const Vector3f& velocity, float size, int32_t energy,
             ParticleEmitter* emitter = nullptr)
    {
        if (emitter == nullptr)
            emitter = m_Emitter;
        emitter->GetPositions().push_back(position);
        Particle particle;
        particle.velocity = velocity;
        particle.size = size;
        particle.energy = energy;
        particle.color = ColorRGBA32(1, 2, 3, 4);
        emitter->GetParticles().push_back(particle);
    }

    // A particle that fell from y = 0.15 through the floor in the last frame.
    void AddFalling(float x, int32_t energy = kLongLife, float size = 0.5F, ParticleEmitter* emitter = nullptr)
    {
        Add(Vector3f(x, -0.05F, 0), Vector3f(0, -10, 0), size, energy, emitter);
    }

    void Collide()
    {
        m_Collider->UpdateParticleCollider(m_Emitter->GetPositions(), m_Emitter->GetParticles(), m_Info, *m_Emitter);
    }

    void DestroyOneOfTwoEmittersFromTheMessage(bool destroyUpdating);

    // Removes a component as a script's DestroyImmediate of it does.
    static void DestroyComponent(Torvu::Component& component)
    {
        std::string reason;
        if (RemoveComponent(component, &reason))
            DestroyObject(&component);
        else
            ADD_FAILURE() << reason;
    }

    bool Alive(int instanceID) const { return Object::IDToPointer(instanceID) != nullptr; }
    const Particle& ParticleAt(int i) { return m_Emitter->GetParticles()[i]; }
    const Vector3f& PositionAt(int i) { return m_Emitter->GetPositions()[i]; }

    Torvu::GameObject* m_Floor = nullptr;
    Torvu::GameObject* m_System = nullptr;
    ParticleEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
    int m_FloorID = 0;
    int m_SystemID = 0;
    int m_EmitterID = 0;
    int m_ColliderID = 0;
    PrivateParticleInfo m_Info;
};

TEST_F(WorldParticleColliderTest, ResetDefaultsAndStoredForm)
{
    EXPECT_EQ(0.0F, m_Collider->GetMinKillVelocity());
    EXPECT_EQ(0.5F, m_Collider->GetBounceFactor());
    EXPECT_EQ(0.0F, m_Collider->GetCollisionEnergyLoss());
    EXPECT_EQ(0xFFFFFFFFu, m_Collider->GetCollidesWith());
    EXPECT_FALSE(m_Collider->GetSendCollisionMessage());

    m_Collider->SetMinKillVelocity(1.5F);
    m_Collider->SetBounceFactor(0.25F);
    m_Collider->SetCollisionEnergyLoss(0.75F);
    m_Collider->SetCollidesWith(0x00F0000Fu);
    m_Collider->SetSendCollisionMessage(true);
    const SerializedFileWriter::ByteOrder orders[] = {SerializedFileWriter::kLittleEndian,
                                                      SerializedFileWriter::kBigEndian};
    for (SerializedFileWriter::ByteOrder order : orders)
    {
        SCOPED_TRACE(order);
        static int nextID = 614000;
        nextID += 2;
        WorldParticleCollider* copy = WriteAndReadBack(*m_Collider, {m_System, m_Collider}, order, nextID);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(1.5F, copy->GetMinKillVelocity());
        EXPECT_EQ(0.25F, copy->GetBounceFactor());
        EXPECT_EQ(0.75F, copy->GetCollisionEnergyLoss());
        EXPECT_EQ(0x00F0000Fu, copy->GetCollidesWith());
        EXPECT_TRUE(copy->GetSendCollisionMessage());
        DestroyObject(copy);
    }

    TypeTree tree;
    GenerateTypeTreeForData(*m_Collider, "Base", tree, kSerializedFileTypeTree);
    std::vector<std::string> names;
    std::vector<int> flags;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
        flags.push_back(child.m_MetaFlags);
    }
    const std::vector<std::string> expected = {"m_BounceFactor:float", "m_CollisionEnergyLoss:float",
                                               "m_CollidesWith:BitField", "m_SendCollisionMessage:bool",
                                               "m_MinKillVelocity:float"};
    ASSERT_GE(names.size(), expected.size());
    const size_t first = names.size() - expected.size();
    EXPECT_EQ(expected, std::vector<std::string>(names.begin() + first, names.end()));
    EXPECT_EQ(0, flags[first] & ~kAnyChildUsesAlignBytesFlag);
    EXPECT_EQ(kAlignBytesFlag, flags[first + 3]);
    EXPECT_EQ(0, flags[first + 4]);

    m_Collider->Reset();
    EXPECT_EQ(0.5F, m_Collider->GetBounceFactor());
    EXPECT_EQ(0xFFFFFFFFu, m_Collider->GetCollidesWith());
    EXPECT_FALSE(m_Collider->GetSendCollisionMessage());
}

TEST_F(WorldParticleColliderTest, ReflectVectorAndKillParticle)
{
    EXPECT_EQ(Vector3f(3, 4, -5), ReflectVector(Vector3f(3, 4, 5), Vector3f(0, 0, 1)));
    EXPECT_EQ(Vector3f(0, 0, 0), ReflectVector(Vector3f(0, 0, 0), Vector3f(0, 1, 0)));

    for (int i = 0; i < 3; i++)
        Add(Vector3f(static_cast<float>(i), 0, 0), Vector3f(0, 0, 0), static_cast<float>(i), 100);
    // The last one is copied onto itself.
    KillParticle(m_Emitter->GetPositions(), m_Emitter->GetParticles(), 2);
    ASSERT_EQ(2, m_Emitter->GetParticleCount());
    KillParticle(m_Emitter->GetPositions(), m_Emitter->GetParticles(), 0);
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    ASSERT_EQ(1u, m_Emitter->GetPositions().size());
    EXPECT_EQ(1.0F, ParticleAt(0).size);
    EXPECT_EQ(Vector3f(1, 0, 0), PositionAt(0));
}

// Falling at 10 units per second with bounce 0.5: up at 5, 1% of the size
// above the floor; the bounds take the new position.
TEST_F(WorldParticleColliderTest, ParticleBouncesOffTheFloor)
{
    AddFalling(0.0F, 5000, 0.5F);
    Collide();
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(0).velocity, 1e-5F));
    EXPECT_TRUE(VectorNear(Vector3f(0, 0.005F, 0), PositionAt(0), 1e-5F));
    EXPECT_EQ(5000, ParticleAt(0).energy);
    EXPECT_TRUE(m_Info.aabb.IsValid());
    EXPECT_EQ(PositionAt(0), m_Info.aabb.GetMin());
    EXPECT_EQ(PositionAt(0), m_Info.aabb.GetMax());

    // On its way up it hits nothing and is left alone.
    m_Emitter->GetPositions()[0] = Vector3f(0, 0.5F, 0);
    m_Info.aabb.Init();
    Collide();
    EXPECT_EQ(Vector3f(0, 0.5F, 0), PositionAt(0));
    EXPECT_EQ(5000, ParticleAt(0).energy);
    EXPECT_FALSE(m_Info.aabb.IsValid());
}

TEST_F(WorldParticleColliderTest, KillSpeedAndEnergyLoss)
{
    struct Case
    {
        float minKillVelocity;
        float energyLoss;
        int32_t energy;
        bool survives;
        int32_t energyAfter;
    };
    const Case cases[] = {
        {6.0F, 0.0F, 5000, false, 0},   // 25 < 36
        {5.0F, 0.0F, 5000, true, 5000}, // 25 is not below 25
        {0.0F, 0.0F, 5000, true, 5000},
        {0.0F, 1.0F, 512, false, 0},    // half a second left
        {0.0F, 1.0F, 2048, true, 1024}, // two seconds left: exactly 1024 units less
        {0.0F, 1.0F, 1024, false, 0},   // nothing left is dead
        {0.0F, 0.5F, 1025, true, 513},
        // A negative loss adds life, up to the largest energy.
        {0.0F, -1.0F, 5000, true, 6024},
        {0.0F, -1.0F, 2147483000, true, INT32_MAX},
        {0.0F, -1e7F, kLongLife, true, INT32_MAX},
        {0.0F, -INFINITY, 1, true, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minKillVelocity << " " << c.energyLoss << " " << c.energy);
        m_Emitter->GetParticles().clear();
        m_Emitter->GetPositions().clear();
        m_Collider->SetMinKillVelocity(c.minKillVelocity);
        m_Collider->SetCollisionEnergyLoss(c.energyLoss);
        AddFalling(0.0F, c.energy);
        Collide();
        ASSERT_EQ(c.survives ? 1 : 0, m_Emitter->GetParticleCount());
        ASSERT_EQ(m_Emitter->GetParticleCount(), static_cast<int>(m_Emitter->GetPositions().size()));
        if (c.survives)
        {
            EXPECT_EQ(c.energyAfter, ParticleAt(0).energy);
        }
    }
}

TEST_F(WorldParticleColliderTest, LayerMaskSelectsWhatTheParticlesHit)
{
    struct Case
    {
        uint32_t mask;
        bool bounces;
    };
    const Case cases[] = {{0u, false}, {1u << kFloorLayer, true}, {~(1u << kFloorLayer), false}, {0xFFFFFFFFu, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        m_Emitter->GetParticles().clear();
        m_Emitter->GetPositions().clear();
        m_Collider->SetCollidesWith(c.mask);
        m_Collider->SetCollisionEnergyLoss(0.25F);
        AddFalling(0.0F, 5000);
        Collide();
        ASSERT_EQ(1, m_Emitter->GetParticleCount());
        if (c.bounces)
        {
            EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(0).velocity, 1e-5F));
            EXPECT_EQ(5000 - 256, ParticleAt(0).energy);
        }
        else
        {
            EXPECT_EQ(Vector3f(0, -10, 0), ParticleAt(0).velocity);
            EXPECT_EQ(Vector3f(0, -0.05F, 0), PositionAt(0));
            EXPECT_EQ(5000, ParticleAt(0).energy);
        }
    }
}

// A killed particle's slot takes the last one, which is tested in the same
// pass; particles that did not move are never tested.
TEST_F(WorldParticleColliderTest, KillMovesTheLastParticleIntoTheSlotAndTestsIt)
{
    m_Collider->SetCollisionEnergyLoss(1.0F);
    AddFalling(0.0F, 100, 0.5F);                              // dies at the floor
    Add(Vector3f(1, -0.5F, 0), Vector3f(0, 0, 0), 0.25F, 50); // inside the floor, but still
    AddFalling(2.0F, 5000, 1.0F);                             // moves into slot 0 and bounces
    Collide();
    ASSERT_EQ(2, m_Emitter->GetParticleCount());
    EXPECT_EQ(1.0F, ParticleAt(0).size);
    EXPECT_EQ(5000 - 1024, ParticleAt(0).energy);
    EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(0).velocity, 1e-5F));
    EXPECT_TRUE(VectorNear(Vector3f(2, 0.01F, 0), PositionAt(0), 1e-5F));
    EXPECT_EQ(0.25F, ParticleAt(1).size);
    EXPECT_EQ(50, ParticleAt(1).energy);
    EXPECT_EQ(Vector3f(1, -0.5F, 0), PositionAt(1));
}

// Particles that live in the emitter's space, under a turned, moved and
// scaled transform: the bounce is worked out in world space without the
// scale and turned back.
TEST_F(WorldParticleColliderTest, LocalSpaceParticlesBounceInWorldSpace)
{
    Transform* transform = m_System->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(3, 1, 0));
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265F));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    m_Info.useWorldSpace = false;
    m_Collider->SetCollisionEnergyLoss(0.5F);

    // Upside down: local +y is world -y. World (3, -0.05, 0) falling at 10.
    Add(Vector3f(0, 1.05F, 0), Vector3f(0, 10, 0), 0.5F, 5000);
    // Local (0, -1, 0) is world (3, 2, 0): nothing below it within reach.
    Add(Vector3f(0, -1, 0), Vector3f(0, 10, 0), 0.5F, 5000);
    Collide();
    ASSERT_EQ(2, m_Emitter->GetParticleCount());
    EXPECT_TRUE(VectorNear(Vector3f(0, -5, 0), ParticleAt(0).velocity, 1e-4F));
    EXPECT_TRUE(VectorNear(Vector3f(0, 0.995F, 0), PositionAt(0), 1e-4F));
    EXPECT_EQ(5000 - 512, ParticleAt(0).energy);
    EXPECT_TRUE(VectorNear(transform->InverseTransformPoint(Vector3f(3, 0.005F, 0)) * 2.0F, PositionAt(0), 1e-4F));
    // Bounds in local space, only of the bounced one.
    EXPECT_EQ(PositionAt(0), m_Info.aabb.GetMin());
    EXPECT_EQ(PositionAt(0), m_Info.aabb.GetMax());
    EXPECT_EQ(Vector3f(0, -1, 0), PositionAt(1));
    EXPECT_EQ(5000, ParticleAt(1).energy);
}

// Each bounce tells the system (about the floor), then the floor (about the
// system); nothing is sent unless asked for.
TEST_F(WorldParticleColliderTest, TwoMessagesPerBounceInOrder)
{
    AddFalling(0.0F);
    AddFalling(1.0F);
    Collide();
    EXPECT_TRUE(ParticleCollisionProbe::Log().empty());

    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 2; i++)
    {
        m_Emitter->GetPositions()[i] = Vector3f(static_cast<float>(i), -0.05F, 0);
        m_Emitter->GetParticles()[i].velocity = Vector3f(0, -10, 0);
    }
    Collide();
    const std::vector<std::string> expected = {"system<-floor", "floor<-system", "system<-floor", "floor<-system"};
    EXPECT_EQ(expected, ParticleCollisionProbe::Log());
}

// ---------------------------------------------------------------------------
// Scripts answering the message. The arrays belong to the emitter: after a
// destruction nothing of them may be read (AddressSanitizer builds catch it).

TEST_F(WorldParticleColliderTest, HitObjectDestroysTheSystemImmediately)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_Floor)
            DestroyObject(Object::IDToPointer(m_SystemID));
    };
    Collide();
    EXPECT_FALSE(Alive(m_SystemID));
    EXPECT_FALSE(Alive(m_EmitterID));
    EXPECT_FALSE(Alive(m_ColliderID));
    EXPECT_EQ((std::vector<std::string>{"system<-floor", "floor<-system"}), ParticleCollisionProbe::Log());
}

TEST_F(WorldParticleColliderTest, SystemDestroysItsOwnGameObjectImmediately)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_System)
            DestroyObject(Object::IDToPointer(m_SystemID));
    };
    Collide();
    EXPECT_FALSE(Alive(m_SystemID));
    // The floor hears nothing from a system that is gone.
    EXPECT_EQ((std::vector<std::string>{"system<-floor"}), ParticleCollisionProbe::Log());
}

// The floor destroyed by the system's script: it hears nothing, and the
// particles after it fall through.
TEST_F(WorldParticleColliderTest, SystemDestroysTheHitObjectImmediately)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 3; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_System)
            DestroyObject(Object::IDToPointer(m_FloorID));
    };
    Collide();
    EXPECT_FALSE(Alive(m_FloorID));
    EXPECT_EQ((std::vector<std::string>{"system<-floor"}), ParticleCollisionProbe::Log());
    ASSERT_EQ(3, m_Emitter->GetParticleCount());
    EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(0).velocity, 1e-5F));
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(Vector3f(0, -10, 0), ParticleAt(i).velocity) << i;
}

// The emitter alone destroyed: the collider lives on but must not touch the
// freed arrays.
TEST_F(WorldParticleColliderTest, SystemDestroysItsEmitterImmediately)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_System && Alive(m_EmitterID))
            DestroyComponent(*m_Emitter);
    };
    Collide();
    EXPECT_FALSE(Alive(m_EmitterID));
    EXPECT_TRUE(Alive(m_ColliderID));
    EXPECT_EQ((std::vector<std::string>{"system<-floor"}), ParticleCollisionProbe::Log());
}

// Two emitters on one game object share its collider, which works on the
// store of the emitter whose update calls it: the mesh emitter, the second.
// A script destroys one of them at the first bounce.
void WorldParticleColliderTest::DestroyOneOfTwoEmittersFromTheMessage(bool destroyUpdating)
{
    std::string error;
    ParticleEmitter* second = dynamic_cast<ParticleEmitter*>(AddComponent(*m_System, "MeshParticleEmitter", &error));
    ASSERT_NE(nullptr, second) << error;
    ASSERT_EQ(m_Emitter, m_System->QueryComponent<ParticleEmitter>()) << "the ellipsoid comes first";
    second->SetEmit(false);
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i), kLongLife, 0.5F, second);

    const int victimID = destroyUpdating ? second->GetInstanceID() : m_EmitterID;
    ParticleCollisionProbe::Hook() = [this, victimID](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_System && Alive(victimID))
            DestroyComponent(*static_cast<Torvu::Component*>(Object::IDToPointer(victimID)));
    };
    ParticleEmitter::UpdateAllParticleSystems();
    ParticleCollisionProbe::Hook() = nullptr;
    EXPECT_FALSE(Alive(victimID));
    EXPECT_TRUE(Alive(m_ColliderID));
    if (destroyUpdating)
    {
        // Its store is gone: the pass ends, the floor hears nothing.
        EXPECT_TRUE(Alive(m_EmitterID));
        EXPECT_EQ((std::vector<std::string>{"system<-floor"}), ParticleCollisionProbe::Log());
        return;
    }
    // The store in use is still there: every particle bounces.
    EXPECT_EQ(8u, ParticleCollisionProbe::Log().size());
    ASSERT_EQ(4, second->GetParticleCount());
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), second->GetParticles()[i].velocity, 1e-5F)) << i;
}

TEST_F(WorldParticleColliderTest, SecondEmitterOfTheGameObjectDestroyedFromItsCollision)
{
    DestroyOneOfTwoEmittersFromTheMessage(true);
}

TEST_F(WorldParticleColliderTest, FirstEmitterOfTheGameObjectDestroyedFromTheSecondsCollision)
{
    DestroyOneOfTwoEmittersFromTheMessage(false);
}

// The collider destroyed from the message: the pass stops, the emitter lives
// on and its frame update goes on without a collider.
TEST_F(WorldParticleColliderTest, SystemDestroysItsColliderImmediately)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_System && Alive(m_ColliderID))
            DestroyComponent(*m_Collider);
    };
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_FALSE(Alive(m_ColliderID));
    EXPECT_TRUE(Alive(m_EmitterID));
    EXPECT_TRUE(m_Emitter->IsInActiveList());
    EXPECT_EQ((std::vector<std::string>{"system<-floor"}), ParticleCollisionProbe::Log());
    ASSERT_EQ(4, m_Emitter->GetParticleCount());
    EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(0).velocity, 1e-5F));
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(Vector3f(0, -10, 0), ParticleAt(i).velocity) << i;

    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(1u, ParticleCollisionProbe::Log().size());
    EXPECT_EQ(Vector3f(0, -10, 0), ParticleAt(1).velocity);
}

// Deactivated, the emitter and its arrays still exist: the remaining
// particles bounce as usual.
TEST_F(WorldParticleColliderTest, SystemDeactivatedFromTheMessage)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 3; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_Floor && m_System->IsActive())
            m_System->Deactivate();
    };
    Collide();
    EXPECT_FALSE(m_System->IsActive());
    EXPECT_FALSE(m_Emitter->IsInActiveList());
    ASSERT_EQ(3, m_Emitter->GetParticleCount());
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(VectorNear(Vector3f(0, 5, 0), ParticleAt(i).velocity, 1e-5F)) << i;
    EXPECT_EQ(6u, ParticleCollisionProbe::Log().size());
}

// The store cleared or cut down from the message: the pass stops at the new
// live count.
TEST_F(WorldParticleColliderTest, StoreClearedOrCutFromTheMessage)
{
    struct Case
    {
        const char* name;
        int keep; // records a script writes back, -1 clears
        size_t messages;
        int countAfter;
    };
    const Case cases[] = {{"cleared", -1, 2, 0}, {"cut to one", 1, 2, 1}, {"cut to three", 3, 2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleCollisionProbe::Log().clear();
        m_Emitter->ClearParticles();
        m_Collider->SetSendCollisionMessage(true);
        m_Collider->SetCollisionEnergyLoss(0.5F);
        for (int i = 0; i < 4; i++)
            AddFalling(static_cast<float>(i), 5000);
        bool done = false;
        ParticleCollisionProbe::Hook() = [&](Torvu::GameObject& receiver, Torvu::GameObject*)
        {
            if (&receiver != m_Floor || done)
                return;
            done = true;
            if (c.keep < 0)
            {
                m_Emitter->ClearParticles();
                return;
            }
            // A script rewrites the store with particles standing still.
            std::vector<SimpleParticle> records(static_cast<size_t>(c.keep));
            for (int i = 0; i < c.keep; i++)
            {
                records[i].position = Vector3f(10.0F + static_cast<float>(i), 5, 0);
                records[i].velocity = Vector3f(0, 0, 0);
                records[i].size = 1.0F;
                records[i].energy = 2.0F;
                records[i].color = ColorRGBAf(1, 1, 1, 1);
            }
            m_Emitter->WriteParticles(records.data(), c.keep);
        };
        Collide();
        ParticleCollisionProbe::Hook() = nullptr;
        EXPECT_EQ(c.messages, ParticleCollisionProbe::Log().size());
        ASSERT_EQ(c.countAfter, m_Emitter->GetParticleCount());
        ASSERT_EQ(static_cast<size_t>(c.countAfter), m_Emitter->GetPositions().size());
        for (int i = 0; i < c.countAfter; i++)
            EXPECT_EQ(Vector3f(0, 0, 0), ParticleAt(i).velocity) << i;
        // The pass went on with what is now in slot 0 (it takes the loss);
        // the others stand still and are not tested.
        for (int i = 0; i < c.countAfter; i++)
            EXPECT_EQ(i == 0 ? 2048 - 512 : 2048, ParticleAt(i).energy) << i;
    }
}

// Through the frame update: a script on the floor destroys the system at its
// first bounce.
TEST_F(WorldParticleColliderTest, FrameUpdateSurvivesTheSystemDestroyedByItsCollision)
{
    m_Collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 4; i++)
        AddFalling(static_cast<float>(i));
    ParticleCollisionProbe::Hook() = [this](Torvu::GameObject& receiver, Torvu::GameObject*)
    {
        if (&receiver == m_Floor)
            DestroyObject(Object::IDToPointer(m_SystemID));
    };
    ParticleTest::SetFrameDeltaTime(kFrame);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_FALSE(Alive(m_SystemID));
    EXPECT_EQ((std::vector<std::string>{"system<-floor", "floor<-system"}), ParticleCollisionProbe::Log());
    ParticleEmitter::UpdateAllParticleSystems();
}
} // namespace

} // namespace world_particle_collider_tests
