/*
 * Exercises a particle emitter's defaults, stored form, emission, start velocities, script
 * exchange and active-list membership through a subclass that records what its shape code is asked
 * to do. A test builds a game object with MakeEmitter and then drives the emitter directly or
 * through the frame update. New particles of a counted emission pass through SetupParticles, which
 * fills them, notes the call and runs the hook last. The hook, the name log, the random generator
 * and the frame time are shared state, so SetUp resets them before a test starts. The expected
 * numbers rest on that set-up: 50 particles per second over a 0.1 s frame gives the 5 seen in many
 * checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleStruct.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Particles/ParticleTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::GameObject;

// An emitter whose shape places particle i at (i, 0, 0) with the velocity
// offset it is given, records every call, and then runs the test's hook (the
// way a shape's work can end in script code that changes other objects).
class TestParticleEmitter : public ParticleEmitter
{
    // The version 1 test writes its object under this same class ID, 280, and expects to get a
    // TestParticleEmitter back, so the two numbers must stay equal.
    REGISTER_DERIVED_CLASS_WITH_ID(TestParticleEmitter, ParticleEmitter, 280)
public:
    explicit TestParticleEmitter(ObjectCreationMode mode)
        : ParticleEmitter(mode)
    {
    }
    ~TestParticleEmitter() override {}

    // The range is half open: first is the index of the first new particle and end is the store's
    // size after growing. One particle added to an empty store is recorded as 0 and 1.
    struct SetupCall
    {
        int first;
        int end;
        Vector3f velocityOffset;
        Matrix3x3f localRotation;
    };

    // Both arrays have already grown when this is called, so the new particles are those from
    // firstIndex to the end. Older entries must keep their values, which is why the loop does not
    // start at 0.
    void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                        const Matrix3x3f& localRotation, int firstIndex) override
    {
        EXPECT_EQ(positions.size(), particles.size());
        for (size_t i = static_cast<size_t>(firstIndex); i < particles.size(); i++)
        {
            positions[i] = Vector3f(static_cast<float>(i), 0.0F, 0.0F);
            Particle& particle = particles[i];
            particle.velocity = velocityOffset;
            particle.size = m_MaxSize;
            // Emission gives one energy unit on top of the life. With 1024 units to the second,
            // the default 3 s becomes 3073, the number the ageing test starts from.
            particle.energy = SecondsToEnergy(m_MaxEnergy) + 1;
            particle.color = ColorRGBA32(10, 20, 30, 40);
            // Growing the bounds is left to the shape. The bounds start inverted, so the first
            // position encapsulated becomes both their minimum and their maximum.
            m_PrivateInfo.aabb.Encapsulate(positions[i]);
        }
        // Recording has to come before the hook: calls and the name belong to this object, which
        // may no longer exist when the hook returns.
        calls.push_back({firstIndex, static_cast<int>(particles.size()), velocityOffset, localRotation});
        Log().push_back(GetName());

        // A copy: the hook may destroy this emitter.
        const std::function<void(TestParticleEmitter&)> hook = Hook();
        // This must stay the last statement. Code after it that touched a member would read freed
        // memory whenever the hook destroys the emitter.
        if (hook)
            hook(*this);
    }

    // Game object names, one per call, across every emitter.
    static std::vector<std::string>& Log()
    {
        // A function-local static lives until the process ends, so names from one test would still
        // be here in the next one if SetUp did not clear them.
        static std::vector<std::string> log;
        return log;
    }
    static std::function<void(TestParticleEmitter&)>& Hook()
    {
        // An empty function means no hook, and SetupParticles tests for that before calling it.
        static std::function<void(TestParticleEmitter&)> hook;
        return hook;
    }

    // Kept per emitter, unlike the shared log, so it dies with the emitter. After a test destroys
    // one, only Log() can still tell that it ran.
    std::vector<SetupCall> calls;
};

IMPLEMENT_CLASS(TestParticleEmitter, nullptr, nullptr)

namespace
{
// The stored form of an emitter from before version 2 (the velocity scale
// then counted 40 times more).
struct StoredVersion1Emitter
{
    // Must equal the type name the current emitter stores, which the layout test pins as
    // "ParticleEmitter".
    static const char* GetTypeString() { return "ParticleEmitter"; }
    // The order and names of the fields follow the list in the layout test. The difference from
    // the current form lies in the meaning of emitterVelocityScale, not in the set of fields.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The member is declared as a pointer to Object, so the type name is passed by hand to
        // give the PPtr<GameObject> that the emitter's own layout has.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        TRANSFER(m_Emit);
        // m_Emit is a single byte, so padding follows it before the floats. The layout test
        // expects the align flag on this field and on none of the others it compares.
        transfer.Align();
        TRANSFER(minSize);
        TRANSFER(maxSize);
        TRANSFER(minEnergy);
        TRANSFER(maxEnergy);
        TRANSFER(minEmission);
        TRANSFER(maxEmission);
        TRANSFER(worldVelocity);
        TRANSFER(localVelocity);
        TRANSFER(rndVelocity);
        TRANSFER(emitterVelocityScale);
        TRANSFER(tangentVelocity);
        // The stored name differs from the member's name, so it is spelled out. It is part of the
        // stored form and has to match to the letter.
        transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
        TRANSFER(m_OneShot);
    }
    // Left unset, so the emitter read from this record belongs to no game object.
    PPtr<Object> m_GameObject;
    // This flag, useWorldSpace and m_OneShot hold the opposite of a new emitter's defaults, so a
    // flag that was not read would show up in the checks.
    bool m_Emit = false;
    float minSize = 0.25F;
    float maxSize = 0.5F;
    float minEnergy = 1.0F;
    float maxEnergy = 2.0F;
    float minEmission = 7.0F;
    float maxEmission = 9.0F;
    Vector3f worldVelocity = Vector3f(1.0F, 2.0F, 3.0F);
    Vector3f localVelocity = Vector3f(4.0F, 5.0F, 6.0F);
    Vector3f rndVelocity = Vector3f(7.0F, 8.0F, 9.0F);
    // In the old unit: 2.0 / 40 = 0.05 is what the reader must arrive at.
    float emitterVelocityScale = 2.0F;
    Vector3f tangentVelocity = Vector3f(-1.0F, -2.0F, -3.0F);
    bool useWorldSpace = false;
    bool m_OneShot = true;
};

// Counts up from a static start, so the first call gives 680002 and the next 680004. Objects read
// from files thus get IDs that no earlier call here has handed out.
int NextInstanceID()
{
    static int next = 680000;
    next += 2;
    return next;
}

SimpleParticle MakeSimpleParticle(const Vector3f& position, float energy)
{
    SimpleParticle particle;
    particle.position = position;
    particle.velocity = Vector3f(1.0F, 2.0F, 3.0F);
    particle.size = 0.75F;
    particle.energy = energy;
    particle.color = ColorRGBAf(1.0F, 0.5F, 0.0F, 1.0F);
    return particle;
}

// Compares with a tolerance because the vectors passed in come out of quaternion and matrix
// arithmetic, where a quarter turn leaves tiny remainders instead of exact zeros.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4F) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4F) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4F) << what;
}

// Fixture that owns the game objects a test makes and checks at the end that no emitter was left
// behind in the active list.
class ParticleEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes the random draws the same in each run, whatever tests ran before.
        ParticleEmitter::GetRand().SetSeed(1);
        ParticleTest::SetFrameDeltaTime(0.1F);
        TestParticleEmitter::Log().clear();
        TestParticleEmitter::Hook() = nullptr;
        // Counts are compared relative to this value, so emitters that were already active do not
        // disturb the checks.
        m_BaseActiveCount = ParticleEmitter::GetActiveEmitterCount();
    }

    void TearDown() override
    {
        // The hook goes first, because it may hold pointers or IDs of the objects destroyed below.
        TestParticleEmitter::Hook() = nullptr;
        // Objects are kept by ID because a test may already have destroyed some of them. A pointer
        // would dangle, while the lookup gives null for an object that is gone.
        for (int id : m_Objects)
            DestroyObject(Object::IDToPointer(id));
        m_Objects.clear();
        EXPECT_EQ(m_BaseActiveCount, ParticleEmitter::GetActiveEmitterCount()) << "an emitter stayed in the list";
    }

    // A new, active game object with a transform and a test emitter.
    TestParticleEmitter& MakeEmitter(const char* name, const char* extraComponent = nullptr)
    {
        // The component names end at the first null. Without an extra component the list simply
        // ends one place sooner and the last argument is not reached.
        GameObject& object = CreateGameObject(name, "Transform", "TestParticleEmitter", extraComponent, nullptr);
        m_Objects.push_back(object.GetInstanceID());
        TestParticleEmitter* emitter = object.QueryComponent<TestParticleEmitter>();
        // An EXPECT rather than an ASSERT: the fatal form returns from the function without a
        // value and so compiles only in functions that return void.
        EXPECT_NE(nullptr, emitter);
        return *emitter;
    }

    // Dereferences the result without a check, so it may be called only for an emitter whose game
    // object has a Transform, as those from MakeEmitter do.
    static Transform& TransformOf(ParticleEmitter& emitter) { return *emitter.QueryComponent<Transform>(); }

    std::vector<int> m_Objects; // game objects' instance IDs, destroyed at the end when still there
    int m_BaseActiveCount = 0;
};

// ---------------------------------------------------------------------------
// Defaults and the stored form

TEST_F(ParticleEmitterTest, NewEmitterHasTheDefaultSettings)
{
    TestParticleEmitter& emitter = MakeEmitter("defaults");
    EXPECT_EQ(0.1F, emitter.GetMinSize());
    EXPECT_EQ(0.1F, emitter.GetMaxSize());
    EXPECT_EQ(3.0F, emitter.GetMinEnergy());
    EXPECT_EQ(3.0F, emitter.GetMaxEnergy());
    EXPECT_EQ(50.0F, emitter.GetMinEmission());
    EXPECT_EQ(50.0F, emitter.GetMaxEmission());
    EXPECT_EQ(0.05F, emitter.GetEmitterVelocityScale());
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetWorldVelocity());
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetLocalVelocity());
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetTangentVelocity());
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetRndVelocity());
    EXPECT_TRUE(emitter.GetUseWorldSpace());
    EXPECT_TRUE(emitter.IsEmitting());
    EXPECT_FALSE(emitter.GetOneShot());
    EXPECT_EQ(0, emitter.GetParticleCount());
    EXPECT_FALSE(emitter.GetPrivateInfo().aabb.IsValid()) << "the bounds start empty";
    // Empty bounds run from plus infinity to minus infinity, so that any finite point encapsulated
    // later replaces both ends. Bounds starting at zero would always include the origin.
    EXPECT_EQ(INFINITY, emitter.GetPrivateInfo().aabb.GetMin().x);
    EXPECT_EQ(-INFINITY, emitter.GetPrivateInfo().aabb.GetMax().x);
}

TEST_F(ParticleEmitterTest, AbstractEmitterIsNotProduced)
{
    // The base class leaves the shape to its subclasses, so asking for one by class ID must give
    // null, while its type information stays registered for lookups.
    EXPECT_EQ(nullptr, Object::Produce(ClassID(ParticleEmitter)));
    const Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID(ParticleEmitter));
    ASSERT_NE(nullptr, rtti);
    EXPECT_TRUE(rtti->isAbstract);
    EXPECT_EQ("ParticleEmitter", rtti->className);
    EXPECT_EQ(ClassID(Component), rtti->base->classID);
}

TEST_F(ParticleEmitterTest, StoredLayoutIsVersionTwoWithTheFieldsInOrder)
{
    TestParticleEmitter& emitter = MakeEmitter("layout");
    TypeTree tree;
    GenerateTypeTree(emitter, tree);
    // The tree is made from a TestParticleEmitter yet carries the base's name: the subclass adds
    // nothing to the stored form.
    EXPECT_EQ("ParticleEmitter", tree.m_TypeName);
    EXPECT_EQ(2, tree.m_Version);

    struct Field
    {
        const char* name;
        const char* type;
        bool settingFlag; // meta flag 2048
        bool aligned;
    };
    // The order is part of the contract, not just the set of names. The setting flag stops after
    // rndVelocity; the four fields behind it are stored without it.
    const Field expected[] = {
        {"m_GameObject", "PPtr<GameObject>", false, false},
        {"m_Emit", "bool", true, true},
        {"minSize", "float", true, false},
        {"maxSize", "float", true, false},
        {"minEnergy", "float", true, false},
        {"maxEnergy", "float", true, false},
        {"minEmission", "float", true, false},
        {"maxEmission", "float", true, false},
        {"worldVelocity", "Vector3f", true, false},
        {"localVelocity", "Vector3f", true, false},
        {"rndVelocity", "Vector3f", true, false},
        {"emitterVelocityScale", "float", false, false},
        {"tangentVelocity", "Vector3f", false, false},
        {"Simulate in Worldspace?", "bool", false, false},
        {"m_OneShot", "bool", false, false},
    };
    // Fatal on purpose: the loop below advances child once per expected field and would run past
    // the end of a shorter list.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator child = tree.m_Children.begin();
    for (const Field& field : expected)
    {
        EXPECT_EQ(field.name, child->m_FieldName);
        EXPECT_EQ(field.type, child->m_TypeName) << field.name;
        // The flags of the game object pointer are not compared, so the two values in its row of
        // the table carry no meaning.
        if (std::string(field.name) != "m_GameObject")
        {
            EXPECT_EQ(field.settingFlag, (child->m_MetaFlags & kSettingFieldMask) != 0) << field.name;
            EXPECT_EQ(field.aligned, (child->m_MetaFlags & kAlignBytesFlag) != 0) << field.name;
        }
        ++child;
    }
}

// Runs its test once per byte order, so a field written or swapped with the wrong width would show
// in at least one of the two.
class ParticleEmitterRoundTrip : public ParticleEmitterTest,
                                 public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

TEST_P(ParticleEmitterRoundTrip, EveryStoredFieldReadsBack)
{
    TestParticleEmitter& emitter = MakeEmitter("stored");
    // The values set here differ from the defaults, and mostly from each other, so a field that is
    // skipped or swapped with its neighbour is noticed.
    emitter.SetEmit(false);
    emitter.SetMinSize(0.25F);
    emitter.SetMaxSize(0.5F);
    emitter.SetMinEnergy(1.5F);
    emitter.SetMaxEnergy(2.5F);
    emitter.SetMinEmission(7.0F);
    emitter.SetMaxEmission(11.0F);
    emitter.SetWorldVelocity(Vector3f(1, 2, 3));
    emitter.SetLocalVelocity(Vector3f(4, 5, 6));
    emitter.SetRndVelocity(Vector3f(7, 8, 9));
    emitter.SetEmitterVelocityScale(2.0F);
    emitter.SetTangentVelocity(Vector3f(-1, -2, -3));
    emitter.SetUseWorldSpace(false);
    emitter.SetOneShot(true);

    LogCapture log;
    // The game object and transform are passed along with the emitter so that the stored reference
    // to the game object can be resolved again on reading.
    TestParticleEmitter* copy = WriteAndReadBack(emitter, {&emitter.GetGameObject(), &TransformOf(emitter), &emitter},
                                                 GetParam(), NextInstanceID());
    ASSERT_NE(nullptr, copy) << log.Dump();
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_FALSE(copy->IsEmitting());
    EXPECT_EQ(0.25F, copy->GetMinSize());
    EXPECT_EQ(0.5F, copy->GetMaxSize());
    EXPECT_EQ(1.5F, copy->GetMinEnergy());
    EXPECT_EQ(2.5F, copy->GetMaxEnergy());
    EXPECT_EQ(7.0F, copy->GetMinEmission());
    EXPECT_EQ(11.0F, copy->GetMaxEmission());
    EXPECT_EQ(Vector3f(1, 2, 3), copy->GetWorldVelocity());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetLocalVelocity());
    EXPECT_EQ(Vector3f(7, 8, 9), copy->GetRndVelocity());
    EXPECT_EQ(2.0F, copy->GetEmitterVelocityScale()) << "a current-version scale is taken as it is";
    EXPECT_EQ(Vector3f(-1, -2, -3), copy->GetTangentVelocity());
    EXPECT_FALSE(copy->GetUseWorldSpace());
    EXPECT_TRUE(copy->GetOneShot());
    // The copy refers to the original's game object instead of a new one, so for the rest of the
    // test two emitters name the same owner.
    EXPECT_EQ(&emitter.GetGameObject(), copy->GetGameObjectPtr());

    // Its game object is active: the loaded emitter joins the frame update.
    EXPECT_FALSE(copy->IsInActiveList());
    // Reading the data alone does not put an emitter into the active list; this call does, which
    // is why the check is made both before and after it.
    copy->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(copy->IsInActiveList());
    // The copy is not listed in m_Objects, and by now it is in the active list. Left alive, it
    // would make the count in TearDown one too high.
    DestroyObject(copy);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ParticleEmitterRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST_F(ParticleEmitterTest, VersionOneVelocityScaleIsDividedByForty)
{
    StoredVersion1Emitter stored;
    const std::vector<std::uint8_t> bytes = WriteStoredObject(stored, "ParticleEmitter", 280);

    LogCapture log;
    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("emitter", bytes.data(), static_cast<int>(bytes.size()), 0));
    // The cast gives null both when nothing was read and when an object of another class came
    // back, so the one assertion below covers both.
    TestParticleEmitter* read =
        dynamic_cast<TestParticleEmitter*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // 2.0 / 40 = 0.05. The comparison allows a few units in the last place, since the result comes
    // from arithmetic instead of being stored as it is.
    EXPECT_FLOAT_EQ(0.05F, read->GetEmitterVelocityScale());
    EXPECT_FALSE(read->IsEmitting());
    EXPECT_EQ(0.25F, read->GetMinSize());
    EXPECT_EQ(9.0F, read->GetMaxEmission());
    EXPECT_EQ(Vector3f(7, 8, 9), read->GetRndVelocity());
    EXPECT_EQ(Vector3f(-1, -2, -3), read->GetTangentVelocity());
    EXPECT_FALSE(read->GetUseWorldSpace());
    EXPECT_TRUE(read->GetOneShot());
    // Destroyed by hand because it has no game object that TearDown could destroy. It was never
    // awakened, so it does not touch the active list.
    DestroyObject(read);
}

// ---------------------------------------------------------------------------
// Timed emission

TEST_F(ParticleEmitterTest, ContinuousRateCarriesTheFractionFromFrameToFrame)
{
    TestParticleEmitter& emitter = MakeEmitter("rate");
    // 50 per second over 1/60 s is about 0.83 of a particle, so the emitter can reach whole
    // particles only by saving fractions between calls.
    const float dt = 1.0F / 60.0F;
    int total = 0;
    for (int frame = 0; frame < 60; frame++)
    {
        const int before = emitter.GetParticleCount();
        emitter.TimedEmit(dt);
        const int emitted = emitter.GetParticleCount() - before;
        // A carried fraction below 1 plus 0.83 stays below 2, so a frame can give one particle at
        // the most. TimedEmit ages nothing, so the change in count is what was emitted.
        EXPECT_TRUE(emitted == 0 || emitted == 1) << "frame " << frame << " emitted " << emitted;
        total += emitted;
        if (frame == 0)
        {
            EXPECT_EQ(0, emitted) << "50/60 of a particle is carried";
            EXPECT_NEAR(50.0F / 60.0F, emitter.GetEmissionRemainder(), 1e-4F);
        }
        if (frame == 1)
        {
            EXPECT_EQ(1, emitted);
            EXPECT_NEAR(100.0F / 60.0F - 1.0F, emitter.GetEmissionRemainder(), 1e-4F);
        }
    }
    // 60 frames of 50/60 add up to 50. Dropping the fraction each frame would round 0.83 down to 0
    // every time and emit nothing at all.
    EXPECT_EQ(50, total);
    EXPECT_GE(emitter.GetReservedParticles(), 151) << "50/s for 3 s, plus one";
    ASSERT_FALSE(emitter.calls.empty());
    EXPECT_EQ(0, emitter.calls.front().first);
    EXPECT_EQ(1, emitter.calls.front().end);
}

TEST_F(ParticleEmitterTest, NoRoomForLivesOfZeroKeepsAtMostOneParticle)
{
    TestParticleEmitter& emitter = MakeEmitter("zero life");
    // With the sum from the rate test, rate times life plus one, the room is now 50 * 0 + 1 = 1.
    emitter.SetMaxEnergy(0.0F);
    for (int frame = 0; frame < 5; frame++)
    {
        // A whole second asks for 50 particles each time, but the first call fills the single
        // place, and the later ones find no room and do not reach the shape.
        emitter.TimedEmit(1.0F);
        EXPECT_EQ(1, emitter.GetParticleCount()) << "frame " << frame;
    }
    EXPECT_EQ(1u, emitter.calls.size());
}

TEST_F(ParticleEmitterTest, OneShotEmitsOneBurstAndTheNextOnlyOnceEmpty)
{
    TestParticleEmitter& emitter = MakeEmitter("burst");
    emitter.SetOneShot(true);
    emitter.SetMinEmission(10.0F);
    emitter.SetMaxEmission(10.0F);
    // Saved to show that bursts do not go through the fraction that continuous emission carries
    // from call to call.
    const float remainder = emitter.GetEmissionRemainder();

    // For a one-shot emitter the emission setting is a number of particles, not a rate: 10 gives
    // 10 here, where a rate would give 10 * 0.1 = 1.
    emitter.TimedEmit(0.1F);
    EXPECT_EQ(10, emitter.GetParticleCount());
    EXPECT_GE(emitter.GetReservedParticles(), 10);

    // Comparing the seed before and after reveals any draw. An idle one-shot emitter that drew
    // numbers would shift the random sequence that other emitters take from the same generator.
    const uint32_t seed = ParticleEmitter::GetRand().GetSeed();
    for (int frame = 0; frame < 3; frame++)
        emitter.TimedEmit(0.1F);
    EXPECT_EQ(10, emitter.GetParticleCount()) << "no burst while particles live";
    EXPECT_EQ(seed, ParticleEmitter::GetRand().GetSeed()) << "no number is drawn while particles live";
    EXPECT_EQ(remainder, emitter.GetEmissionRemainder()) << "bursts leave the remainder alone";

    // Stands in for the particles dying of old age, since TimedEmit by itself does not shorten
    // their lives.
    emitter.ClearParticles();
    emitter.TimedEmit(0.1F);
    EXPECT_EQ(10, emitter.GetParticleCount());
    EXPECT_EQ(2u, emitter.calls.size());
}

TEST_F(ParticleEmitterTest, OneShotUnderHalfAParticleEmitsNothing)
{
    TestParticleEmitter& emitter = MakeEmitter("tiny burst");
    emitter.SetOneShot(true);
    // A burst is rounded to a whole number, and 0.4 goes to 0. Unlike the rate, the fraction is
    // not saved, so repeating the call never adds up to a particle.
    emitter.SetMinEmission(0.4F);
    emitter.SetMaxEmission(0.4F);
    for (int frame = 0; frame < 3; frame++)
        emitter.TimedEmit(1.0F);
    EXPECT_EQ(0, emitter.GetParticleCount());
    EXPECT_EQ(0, emitter.GetReservedParticles());
    EXPECT_TRUE(emitter.calls.empty());
}

// A rate too large for a count fills the room; one that is no number emits
// nothing. Either way the carried fraction starts afresh, so emission goes on
// once the rate is sound again.
TEST_F(ParticleEmitterTest, HugeOrInvalidRatesDoNotStopTheEmission)
{
    const struct
    {
        const char* name;
        float rate;
        int emitted;
    } cases[] = {{"huge", 1e30F, kMaxParticlesPerEmitter}, {"not a number", NAN, 0}, {"hugely negative", -1e30F, 0}};
    // Converting a float outside the integer range, or one that is not a number, to an integer is
    // undefined in C++. The emitter must therefore settle these cases while the amount is still a
    // float.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestParticleEmitter& emitter = MakeEmitter(c.name);
        emitter.SetMinEmission(c.rate);
        emitter.SetMaxEmission(c.rate);
        emitter.TimedEmit(0.1F);
        EXPECT_EQ(c.emitted, emitter.GetParticleCount());
        // A remainder that became infinite or not a number would spoil each later sum, so it has
        // to be back at zero before sound rates return.
        EXPECT_EQ(0.0F, emitter.GetEmissionRemainder());

        emitter.ClearParticles();
        emitter.SetMinEmission(50.0F);
        emitter.SetMaxEmission(50.0F);
        emitter.TimedEmit(0.1F);
        // 50 * 0.1 = 5 with nothing carried in; a leftover from the odd rate would change this
        // number.
        EXPECT_EQ(5, emitter.GetParticleCount());
        emitter.TimedEmit(0.1F);
        EXPECT_EQ(10, emitter.GetParticleCount());
        EXPECT_TRUE(emitter.GetEmissionRemainder() >= 0.0F && emitter.GetEmissionRemainder() < 1.0F);
    }
}

TEST_F(ParticleEmitterTest, OneShotOfAHugeBurstFillsTheRoom)
{
    TestParticleEmitter& emitter = MakeEmitter("huge burst");
    emitter.SetOneShot(true);
    // 3e9 is above the largest signed 32-bit value, 2147483647, but still fits an unsigned one, so
    // a signed conversion of the count would go wrong here.
    emitter.SetMinEmission(3e9F);
    emitter.SetMaxEmission(3e9F);
    emitter.TimedEmit(0.1F);
    EXPECT_EQ(kMaxParticlesPerEmitter, emitter.GetParticleCount());
    ASSERT_EQ(1u, emitter.calls.size());
    EXPECT_EQ(kMaxParticlesPerEmitter, emitter.calls[0].end);

    TestParticleEmitter& invalid = MakeEmitter("invalid burst");
    invalid.SetOneShot(true);
    invalid.SetMinEmission(NAN);
    invalid.SetMaxEmission(NAN);
    invalid.TimedEmit(0.1F);
    EXPECT_EQ(0, invalid.GetParticleCount());
}

TEST_F(ParticleEmitterTest, OneShotWithAnAutodestructingAnimatorEmitsNoBurstOnceEmpty)
{
    TestParticleEmitter& emitter = MakeEmitter("dying burst", "ParticleAnimator");
    ParticleAnimator* animator = emitter.QueryComponent<ParticleAnimator>();
    ASSERT_NE(nullptr, animator);
    // An autodestructing emitter is meant to end with its burst. A second burst after the store
    // runs empty would keep it going for ever.
    animator->SetAutodestruct(true);
    emitter.SetOneShot(true);
    emitter.SetMinEmission(10.0F);
    emitter.SetMaxEmission(10.0F);

    // Goes through the full update instead of TimedEmit, since this is where the animator's
    // setting comes into play. The first burst must still happen.
    emitter.UpdateParticleSystem();
    EXPECT_EQ(10, emitter.GetParticleCount());
    emitter.ClearParticles();
    for (int frame = 0; frame < 3; frame++)
    {
        emitter.UpdateParticleSystem();
        EXPECT_EQ(0, emitter.GetParticleCount()) << "frame " << frame;
    }
    EXPECT_EQ(1u, emitter.calls.size());
}

TEST_F(ParticleEmitterTest, OneShotWithoutAnAnimatorBurstsAgainOnceEmpty)
{
    // The counterpart of the test before: the same settings and calls without the animator, so the
    // second burst shows that autodestruct is what holds it back.
    TestParticleEmitter& emitter = MakeEmitter("burst again");
    emitter.SetOneShot(true);
    emitter.SetMinEmission(10.0F);
    emitter.SetMaxEmission(10.0F);
    emitter.UpdateParticleSystem();
    emitter.ClearParticles();
    emitter.UpdateParticleSystem();
    EXPECT_EQ(10, emitter.GetParticleCount());
    EXPECT_EQ(2u, emitter.calls.size());
}

TEST_F(ParticleEmitterTest, UpdateCopiesTheSettingsForTheOtherComponents)
{
    TestParticleEmitter& emitter = MakeEmitter("info");
    emitter.SetMaxSize(0.75F);
    emitter.SetMaxEnergy(4.0F);
    emitter.SetUseWorldSpace(false);
    emitter.UpdateParticleSystem();
    // A reference into the emitter, so it shows the values of the latest update, not a snapshot.
    // The settings reach it through UpdateParticleSystem.
    const PrivateParticleInfo& info = emitter.GetPrivateInfo();
    EXPECT_EQ(0.75F, info.maxEmitterParticleSize);
    // With no other component changing particle sizes, the overall maximum equals the emitter's
    // own.
    EXPECT_EQ(0.75F, info.maxParticleSize);
    EXPECT_EQ(4.0F, info.maxEnergy);
    EXPECT_FALSE(info.useWorldSpace);
    EXPECT_TRUE(info.hadEverEmitOn);
    EXPECT_TRUE(info.isEmitOn);
    EXPECT_EQ(5, emitter.GetParticleCount()) << "50/s for 0.1 s";

    // isEmitOn follows the current setting, while hadEverEmitOn stays set, so the two tell
    // "switched off again" from "never switched on".
    emitter.SetEmit(false);
    emitter.UpdateParticleSystem();
    EXPECT_TRUE(emitter.GetPrivateInfo().hadEverEmitOn);
    EXPECT_FALSE(emitter.GetPrivateInfo().isEmitOn);
    EXPECT_EQ(5, emitter.GetParticleCount()) << "emission off";

    emitter.GetGameObject().Deactivate();
    emitter.GetGameObject().Activate();
    EXPECT_FALSE(emitter.GetPrivateInfo().hadEverEmitOn) << "activation forgets it";
}

// ---------------------------------------------------------------------------
// Emission limits and the single particle

TEST_F(ParticleEmitterTest, EmissionStopsAtTheParticleLimit)
{
    TestParticleEmitter& emitter = MakeEmitter("full");
    emitter.Emit(20000u);
    EXPECT_EQ(kMaxParticlesPerEmitter, emitter.GetParticleCount());
    ASSERT_EQ(1u, emitter.calls.size());
    EXPECT_EQ(0, emitter.calls[0].first);
    // Written as a number so that a change to kMaxParticlesPerEmitter is noticed; the checks that
    // use the constant would follow it silently.
    EXPECT_EQ(16250, emitter.calls[0].end);

    emitter.Emit(1u);
    // Tests the sum for wrap-around: 16250 + 4294967295 in 32 bits gives 16249, which would look
    // as if it were within the limit.
    emitter.Emit(0xFFFFFFFFu);
    EXPECT_EQ(16250, emitter.GetParticleCount());
    EXPECT_EQ(1u, emitter.calls.size()) << "a full emitter sets nothing up";

    const ColorRGBA32 colour(1, 2, 3, 4);
    emitter.Emit(Vector3f(5, 5, 5), Vector3f(0, 1, 0), 0.5F, 1.0F, colour);
    EXPECT_EQ(16250, emitter.GetParticleCount());

    // Positions and particles are parallel arrays, so both lose their last entry. Shortening just
    // one would pair later positions with the wrong particles.
    emitter.GetParticles().pop_back();
    emitter.GetPositions().pop_back();
    emitter.Emit(Vector3f(5, 5, 5), Vector3f(0, 1, 0), 0.5F, 1.0F, colour);
    ASSERT_EQ(16250, emitter.GetParticleCount());
    EXPECT_EQ(Vector3f(5, 5, 5), emitter.GetPositions().back());
    EXPECT_EQ(colour, emitter.GetParticles().back().color);
}

TEST_F(ParticleEmitterTest, SingleParticleKeepsItsValuesAndTheBounds)
{
    TestParticleEmitter& emitter = MakeEmitter("single");
    // A copy, not a reference, so that it keeps the bounds as they were before the emission.
    const MinMaxAABB before = emitter.GetPrivateInfo().aabb;
    emitter.Emit(Vector3f(1, 2, 3), Vector3f(4, 5, 6), 0.5F, 2.0F, ColorRGBA32(9, 8, 7, 6));
    ASSERT_EQ(1, emitter.GetParticleCount());
    const Particle& particle = emitter.GetParticles()[0];
    // 2 * 1024 + 1 = 2049.
    EXPECT_EQ(2049, particle.energy) << "2 s and the emission's extra unit";
    EXPECT_EQ(Vector3f(4, 5, 6), particle.velocity);
    EXPECT_EQ(0.5F, particle.size);
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), particle.color);
    EXPECT_EQ(Vector3f(1, 2, 3), emitter.GetPositions()[0]);
    EXPECT_EQ(before.GetMin(), emitter.GetPrivateInfo().aabb.GetMin()) << "the bounds are left alone";
    // A particle with given values skips SetupParticles, as there is nothing for the shape to
    // choose. That is also why its position does not reach the bounds.
    EXPECT_TRUE(emitter.calls.empty());

    // A life this long is cut to the cap, which lies one below the largest 32-bit integer, so that
    // adding the extra unit lands on 2147483647 and does not overflow.
    emitter.Emit(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, 2000000.0F, ColorRGBA32());
    EXPECT_EQ(2147483647, emitter.GetParticles()[1].energy) << "a capped life plus the extra unit";
}

// Lives so far below zero that their energy units leave the integer range
// become the lowest energy: a given particle keeps it (plus the emission's
// extra unit), a written one is dropped.
TEST_F(ParticleEmitterTest, LivesFarBelowZeroGiveTheLowestEnergy)
{
    EXPECT_EQ(INT32_MIN, SecondsToEnergy(-INFINITY));
    EXPECT_EQ(INT32_MIN, SecondsToEnergy(-3e6F));
    // The exact edge: -2097152 * 1024 = -2147483648, the lowest 32-bit integer. One second less,
    // on the next line, is converted normally.
    EXPECT_EQ(INT32_MIN, SecondsToEnergy(-2097152.0F));
    EXPECT_EQ(-2097151 * 1024, SecondsToEnergy(-2097151.0F));
    EXPECT_EQ(kCappedEnergy, SecondsToEnergy(NAN));
    EXPECT_EQ(kCappedEnergy, SecondsToEnergy(INFINITY));

    TestParticleEmitter& emitter = MakeEmitter("far below zero");
    for (float life : {-INFINITY, -3e6F})
        emitter.Emit(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, life, ColorRGBA32());
    ASSERT_EQ(2, emitter.GetParticleCount());
    // The extra unit is added here as well. This overload does not look at the life, so a particle
    // that is already dead is stored all the same.
    EXPECT_EQ(INT32_MIN + 1, emitter.GetParticles()[0].energy);
    EXPECT_EQ(INT32_MIN + 1, emitter.GetParticles()[1].energy);

    const SimpleParticle records[3] = {MakeSimpleParticle(Vector3f(1, 0, 0), -INFINITY),
                                       MakeSimpleParticle(Vector3f(2, 0, 0), 1.0F),
                                       MakeSimpleParticle(Vector3f(3, 0, 0), -3e6F)};
    // Writing replaces the store: the two particles above are gone, and of the three records only
    // the middle one has any life left.
    emitter.WriteParticles(records, 3);
    ASSERT_EQ(1, emitter.GetParticleCount());
    EXPECT_EQ(Vector3f(2, 0, 0), emitter.GetPositions()[0]);
    EXPECT_EQ(1024, emitter.GetParticles()[0].energy);
}

// ---------------------------------------------------------------------------
// Start velocities

TEST_F(ParticleEmitterTest, WorldSpaceAddsTheEmittersOwnMotion)
{
    TestParticleEmitter& emitter = MakeEmitter("moving");
    Transform& transform = TransformOf(emitter);
    // A quarter turn about y takes x to -z. The local velocity (1, 0, 0) becomes (0, 0, -1), and
    // with the world velocity (0, 0, 2) the first offset is (0, 0, 1).
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), static_cast<float>(M_PI) / 2.0F));
    emitter.SetLocalVelocity(Vector3f(1, 0, 0));
    emitter.SetWorldVelocity(Vector3f(0, 0, 2));
    emitter.SetEmitterVelocityScale(0.5F);

    emitter.UpdateParticleSystem();
    ASSERT_EQ(1u, emitter.calls.size());
    // The first emission starts from where the emitter is: no motion of its own.
    ExpectVector(Vector3f(0, 0, 1), emitter.calls[0].velocityOffset, "first frame");

    // The move gives 1 / 0.1 = 10 units per second, and the scale of 0.5 leaves 5 along x on top
    // of the (0, 0, 1) of the first frame.
    transform.SetPosition(Vector3f(1, 0, 0));
    emitter.UpdateParticleSystem();
    ASSERT_EQ(2u, emitter.calls.size());
    // Local x turned to world -z, world z as it is, 1 unit in 0.1 s at half scale.
    ExpectVector(Vector3f(5, 0, 1), emitter.calls[1].velocityOffset, "moved frame");
    ExpectVector(Vector3f(0, 0, -1), emitter.calls[1].localRotation.MultiplyVector3(Vector3f(1, 0, 0)), "rotation");
    EXPECT_EQ(Vector3f(1, 0, 0), emitter.GetEmitterPos());
    // The previous position is where the emitter stood at the last emission; the difference
    // between the two is what its own motion is worked out from.
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetPrevEmitterPos());
}

TEST_F(ParticleEmitterTest, LocalSpaceIgnoresTheEmittersMotion)
{
    TestParticleEmitter& emitter = MakeEmitter("local");
    emitter.SetUseWorldSpace(false);
    Transform& transform = TransformOf(emitter);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), static_cast<float>(M_PI) / 2.0F));
    emitter.SetLocalVelocity(Vector3f(1, 0, 0));
    emitter.SetWorldVelocity(Vector3f(0, 0, 2));
    emitter.SetEmitterVelocityScale(0.5F);

    emitter.UpdateParticleSystem();
    // In world space this jump would add 10 / 0.1 * 0.5 = 50 along x. Particles in local space
    // move with the emitter, so adding it would count the motion twice.
    transform.SetPosition(Vector3f(10, 0, 0));
    emitter.UpdateParticleSystem();
    ASSERT_EQ(2u, emitter.calls.size());
    // One expectation serves both frames: the world velocity (0, 0, 2) turned back into the
    // emitter's axes is (-2, 0, 0), and adding the local (1, 0, 0) gives (-1, 0, 0).
    for (const TestParticleEmitter::SetupCall& call : emitter.calls)
    {
        // World z in the emitter's axes is its -x.
        ExpectVector(Vector3f(-1, 0, 0), call.velocityOffset, "local offset");
        ExpectVector(Vector3f(1, 0, 0), call.localRotation.MultiplyVector3(Vector3f(1, 0, 0)), "identity");
    }
    // In local space the emitter is its own origin, so both positions stay zero although the
    // transform stands at x = 10.
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetEmitterPos());
    EXPECT_EQ(Vector3f(0, 0, 0), emitter.GetPrevEmitterPos());
}

TEST_F(ParticleEmitterTest, FrameOfNoLengthGivesTheEmitterNoSpeed)
{
    TestParticleEmitter& emitter = MakeEmitter("paused");
    // Records a starting position. Without it the next emission would count as the first one and
    // have no motion for that reason alone.
    emitter.Emit(1u);
    TransformOf(emitter).SetPosition(Vector3f(3, 0, 0));
    // Three units divided by a frame of zero length would be an infinite speed, which would end up
    // in the new particles' velocities.
    ParticleTest::SetFrameDeltaTime(0.0F);
    emitter.Emit(1u);
    ASSERT_EQ(2u, emitter.calls.size());
    ExpectVector(Vector3f(0, 0, 0), emitter.calls[1].velocityOffset, "paused frame");
}

// ---------------------------------------------------------------------------
// Scripts' exchange

TEST_F(ParticleEmitterTest, WriteDropsRecordsWithoutLifeAndKeepsTheOrder)
{
    TestParticleEmitter& emitter = MakeEmitter("written");
    // Leaves five particles at x = 0 to 4 that the write below must replace completely, bounds
    // included.
    emitter.Emit(5u);
    const SimpleParticle records[3] = {MakeSimpleParticle(Vector3f(1, 0, 0), 1.0F),
                                       MakeSimpleParticle(Vector3f(-9, 9, 0), 0.0F),
                                       MakeSimpleParticle(Vector3f(3, 0, -2), 2.0F)};
    LogCapture log;
    emitter.WriteParticles(records, 3);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ASSERT_EQ(2, emitter.GetParticleCount());
    ASSERT_EQ(2u, emitter.GetPositions().size());
    EXPECT_EQ(Vector3f(1, 0, 0), emitter.GetPositions()[0]);
    EXPECT_EQ(Vector3f(3, 0, -2), emitter.GetPositions()[1]);
    EXPECT_EQ(1024, emitter.GetParticles()[0].energy);
    EXPECT_EQ(2048, emitter.GetParticles()[1].energy) << "a script's 2 s has no extra unit";
    // The channels are scaled by 255 and rounded to the nearest: 0.5 gives 127.5 and so 128.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), emitter.GetParticles()[0].color);
    EXPECT_EQ(Vector3f(1, 2, 3), emitter.GetParticles()[1].velocity);
    EXPECT_EQ(0.75F, emitter.GetParticles()[1].size);
    // Every written position counts for the bounds, the dropped one too.
    EXPECT_EQ(Vector3f(-9, 0, -2), emitter.GetPrivateInfo().aabb.GetMin());
    // The maximum x is 3 although the replaced particles reached x = 4, so the bounds are built
    // afresh from the written records instead of being extended.
    EXPECT_EQ(Vector3f(3, 9, 0), emitter.GetPrivateInfo().aabb.GetMax());
}

TEST_F(ParticleEmitterTest, WritingTooManyLogsAndKeepsTheLimit)
{
    TestParticleEmitter& emitter = MakeEmitter("too many");
    // One record more than the limit. The surplus is reported once and cut off, and the write
    // itself still goes ahead.
    const std::vector<SimpleParticle> records(16251, MakeSimpleParticle(Vector3f(0, 0, 0), 1.0F));
    LogCapture log;
    emitter.WriteParticles(records.data(), static_cast<int>(records.size()));
    EXPECT_EQ(1, log.CountExact("You are assigning more than 16250 particles", kError)) << log.Dump();
    EXPECT_EQ(16250, emitter.GetParticleCount());

    log.Clear();
    // Writing zero records is the way to empty the store from a script, so it must clear it
    // without a message.
    emitter.WriteParticles(records.data(), 0);
    EXPECT_EQ(0, emitter.GetParticleCount());
    emitter.WriteParticles(records.data(), -3);
    EXPECT_EQ(0, emitter.GetParticleCount()) << "a negative count writes nothing";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(ParticleEmitterTest, ReadGivesSecondsAndFloatColours)
{
    TestParticleEmitter& emitter = MakeEmitter("read");
    // 51 / 255 = 0.2, so the blue channel checks the division with a value that is neither end of
    // the range.
    emitter.Emit(Vector3f(1, 2, 3), Vector3f(4, 5, 6), 0.5F, 2.0F, ColorRGBA32(255, 0, 51, 255));
    emitter.Emit(Vector3f(7, 8, 9), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32(0, 0, 0, 0));
    SimpleParticle out[2];
    LogCapture log;
    emitter.ReadParticles(out, 0, 2);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(Vector3f(1, 2, 3), out[0].position);
    EXPECT_EQ(Vector3f(4, 5, 6), out[0].velocity);
    EXPECT_EQ(0.5F, out[0].size);
    // The emission's extra unit is not hidden from scripts: a particle given 2 s reads back as
    // 2049 / 1024, slightly more than 2.
    EXPECT_EQ(2049.0F / 1024.0F, out[0].energy);
    EXPECT_EQ(ColorRGBAf(1.0F, 0.0F, 0.2F, 1.0F), out[0].color);
    EXPECT_EQ(Vector3f(7, 8, 9), out[1].position);

    SimpleParticle second;
    // The first index applies to the store, not to the output: particle 1 lands in the first slot
    // of the array passed in.
    emitter.ReadParticles(&second, 1, 1);
    EXPECT_EQ(Vector3f(7, 8, 9), second.position);
    EXPECT_EQ(1025.0F / 1024.0F, second.energy);
}

TEST_F(ParticleEmitterTest, ReadOutOfRangeLogsAndCopiesNothing)
{
    TestParticleEmitter& emitter = MakeEmitter("read range");
    emitter.Emit(2u);
    struct Case
    {
        int first;
        int count;
    };
    // The store holds two particles. 0x7FFFFFFF + 2 would wrap to a negative number in 32 bits and
    // slip past a plain check of first + count. With {4, -1} the count is negative, but the start
    // is beyond the end, so it is still an error.
    const Case cases[] = {{-1, 1}, {0, 3}, {2, 1}, {1, 2}, {0x7FFFFFFF, 2}, {-1, -1}, {4, -1}};
    for (const Case& c : cases)
    {
        SimpleParticle out[4];
        // Fills the output with a marker energy of -5, so that even a partial copy before the
        // error is detected in any of the four slots.
        for (SimpleParticle& particle : out)
            particle = MakeSimpleParticle(Vector3f(-5, -5, -5), -5.0F);
        LogCapture log;
        emitter.ReadParticles(out, c.first, c.count);
        EXPECT_EQ(1, log.CountExact("Reading out of bounds particles", kError))
            << c.first << ", " << c.count << ": " << log.Dump();
        for (const SimpleParticle& particle : out)
            EXPECT_EQ(-5.0F, particle.energy) << c.first << ", " << c.count << ": something was copied";
    }

    LogCapture log;
    SimpleParticle out[2];
    emitter.ReadParticles(out, 0, 2);
    // A start equal to the size is allowed when nothing is asked for; the same start with a count
    // of 1 is among the errors above.
    emitter.ReadParticles(out, 2, 0);
    EXPECT_EQ(0u, log.Count()) << "the whole store and an empty range at its end read fine";

    // A negative count is an empty range: nothing copied, nothing logged.
    for (const Case& c : {Case{0, -1}, Case{2, -2}, Case{1, INT32_MIN}})
    {
        out[0] = MakeSimpleParticle(Vector3f(-5, -5, -5), -5.0F);
        emitter.ReadParticles(out, c.first, c.count);
        EXPECT_EQ(-5.0F, out[0].energy) << c.first << ", " << c.count << ": something was copied";
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// ---------------------------------------------------------------------------
// The active list

TEST_F(ParticleEmitterTest, ActiveListFollowsTheGameObject)
{
    TestParticleEmitter& emitter = MakeEmitter("member");
    EXPECT_TRUE(emitter.IsInActiveList());
    // Counted from the fixture's base, so the check holds even if other emitters are active.
    EXPECT_EQ(m_BaseActiveCount + 1, ParticleEmitter::GetActiveEmitterCount());

    emitter.GetGameObject().Deactivate();
    EXPECT_FALSE(emitter.IsInActiveList());
    EXPECT_EQ(m_BaseActiveCount, ParticleEmitter::GetActiveEmitterCount());
    // These calls change the emitter while its object is inactive. Neither may add it to the list
    // as a side effect, or an inactive emitter would be updated every frame.
    emitter.ClearParticles();
    emitter.SetEmit(false);
    EXPECT_FALSE(emitter.IsInActiveList()) << "an inactive emitter is not put back";

    emitter.GetGameObject().Activate();
    EXPECT_TRUE(emitter.IsInActiveList());
    emitter.SetEmit(true);
    EXPECT_TRUE(emitter.IsInActiveList()) << "membership follows activity, not emission";
    EXPECT_EQ(m_BaseActiveCount + 1, ParticleEmitter::GetActiveEmitterCount());

    // The emitter reference is dead after this line, so only the static count can be checked.
    // TearDown later finds no object under the stored ID.
    DestroyObject(&emitter.GetGameObject());
    EXPECT_EQ(m_BaseActiveCount, ParticleEmitter::GetActiveEmitterCount());
}

TEST_F(ParticleEmitterTest, EmitterAddedToAnInactiveGameObjectStaysOut)
{
    GameObject& object = CreateGameObject("inactive", "Transform", nullptr);
    // Registered by hand, because this object is not made by MakeEmitter and TearDown would
    // otherwise leave it behind.
    m_Objects.push_back(object.GetInstanceID());
    // Deactivated before the emitter is added, so that the emitter never sees an active owner
    // while it is being set up.
    object.Deactivate();
    std::string error;
    Torvu::Component* added = AddComponent(object, "TestParticleEmitter", &error);
    ASSERT_NE(nullptr, added) << error;
    TestParticleEmitter& emitter = *static_cast<TestParticleEmitter*>(added);
    EXPECT_FALSE(emitter.IsInActiveList());

    // Storing a particle must not enlist the emitter either.
    emitter.Emit(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32());
    EXPECT_FALSE(emitter.IsInActiveList());
    // Called directly, past the active list, to show that the update itself also checks for
    // activity.
    emitter.UpdateParticleSystem();
    EXPECT_TRUE(emitter.calls.empty()) << "an inactive emitter does not update";

    object.Activate();
    EXPECT_TRUE(emitter.IsInActiveList());
}

TEST_F(ParticleEmitterTest, LoadingEmptiesAOneShotStore)
{
    TestParticleEmitter& emitter = MakeEmitter("loaded");
    emitter.Emit(3u);
    emitter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(3, emitter.GetParticleCount()) << "a continuous store survives";
    emitter.SetOneShot(true);
    emitter.AwakeFromLoad(kDidLoadFromDisk);
    // A one-shot emitter waits for an empty store before it bursts, so particles left over from
    // before the load would hold back its burst.
    EXPECT_EQ(0, emitter.GetParticleCount());
    EXPECT_EQ(0u, emitter.GetPositions().size());
    EXPECT_TRUE(emitter.IsInActiveList());
}

// ---------------------------------------------------------------------------
// Scripts that change emitters in the middle of the frame update

TEST_F(ParticleEmitterTest, FrameUpdateSkipsAnEmitterDestroyedByAnEarlierOne)
{
    TestParticleEmitter& first = MakeEmitter("A");
    TestParticleEmitter& second = MakeEmitter("B");
    TestParticleEmitter& third = MakeEmitter("C");
    // The ID is taken while B is alive. The hook runs again for A in the second frame, when a
    // pointer to B would dangle but the ID lookup just finds nothing.
    const int secondObject = second.GetGameObject().GetInstanceID();
    TestParticleEmitter::Hook() = [secondObject](TestParticleEmitter& emitter)
    {
        if (std::string(emitter.GetName()) == "A")
            DestroyObject(Object::IDToPointer(secondObject));
    };

    // The outcome depends on the order of creation: A is updated first, so B disappears after the
    // pass has begun but before its turn.
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), TestParticleEmitter::Log());
    EXPECT_EQ(m_BaseActiveCount + 2, ParticleEmitter::GetActiveEmitterCount());
    EXPECT_EQ(5, first.GetParticleCount());
    EXPECT_EQ(5, third.GetParticleCount());

    TestParticleEmitter::Log().clear();
    // A second pass shows that the list itself was left whole by the removal in the middle of the
    // first one, not just that one pass came through.
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), TestParticleEmitter::Log());
}

TEST_F(ParticleEmitterTest, FrameUpdateSkipsAnEmitterDeactivatedByAnEarlierOne)
{
    MakeEmitter("A");
    TestParticleEmitter& second = MakeEmitter("B");
    MakeEmitter("C");
    // A plain pointer will do here, because B is only deactivated and lives until TearDown.
    GameObject* secondObject = &second.GetGameObject();
    TestParticleEmitter::Hook() = [secondObject](TestParticleEmitter& emitter)
    {
        if (std::string(emitter.GetName()) == "A")
            secondObject->Deactivate();
    };
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), TestParticleEmitter::Log());
    // B's turn came after its deactivation, so it must not have emitted in that same frame.
    EXPECT_EQ(0, second.GetParticleCount());
}

// Each has an animator: the update that goes on after the emission would age
// the particles (and touch a destroyed emitter's freed store).
TEST_F(ParticleEmitterTest, EmitterThatDeactivatesOrDestroysItselfStopsItsOwnUpdate)
{
    TestParticleEmitter& deactivated = MakeEmitter("self-deactivating", "ParticleAnimator");
    TestParticleEmitter& destroyed = MakeEmitter("self-destroying", "ParticleAnimator");
    TestParticleEmitter& after = MakeEmitter("after", "ParticleAnimator");
    ASSERT_NE(nullptr, after.QueryComponent<ParticleAnimator>());
    const int destroyedObject = destroyed.GetGameObject().GetInstanceID();
    // The hook runs inside SetupParticles, which means in the middle of the emitter's own update,
    // after its particles are born and before the animator ages them.
    TestParticleEmitter::Hook() = [destroyedObject](TestParticleEmitter& emitter)
    {
        // Copied into a string first, since the name belongs to an emitter that the last branch
        // destroys.
        const std::string name = emitter.GetName();
        if (name == "self-deactivating")
            emitter.GetGameObject().Deactivate();
        else if (name == "self-destroying")
            DestroyObject(Object::IDToPointer(destroyedObject));
    };

    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ((std::vector<std::string>{"self-deactivating", "self-destroying", "after"}), TestParticleEmitter::Log());
    EXPECT_EQ(nullptr, Object::IDToPointer(destroyedObject));
    EXPECT_EQ(m_BaseActiveCount + 1, ParticleEmitter::GetActiveEmitterCount()) << "only the last one is left";
    // 3 s and the extra unit at birth; the animator takes 0.1 s (102 units) off.
    const int32_t born = 3 * 1024 + 1;
    // Still readable, because deactivation keeps the object and its store. The destroyed emitter
    // can only be checked through its ID and the log.
    ASSERT_EQ(5, deactivated.GetParticleCount());
    for (const Particle& particle : deactivated.GetParticles())
        EXPECT_EQ(born, particle.energy) << "the deactivated emitter's particles were not aged";
    ASSERT_EQ(5, after.GetParticleCount());
    // 0.1 * 1024 = 102.4, cut to 102, so 3073 becomes 2971. This shows that the animator does run
    // in this set-up, which gives the unchanged energies above their meaning.
    for (const Particle& particle : after.GetParticles())
        EXPECT_EQ(born - 102, particle.energy) << "the others' were";

    TestParticleEmitter::Log().clear();
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ((std::vector<std::string>{"after"}), TestParticleEmitter::Log());
}
} // namespace
