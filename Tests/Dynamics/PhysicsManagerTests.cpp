/*
 * Tests the physics manager against the live physics kit: its settings, stored form, scene set-up,
 * materials, message dispatch and pose smoothing. The fixture saves the shared gravity, solver
 * count and kit parameters before a test and writes them back afterwards, because the manager and
 * the kit outlive the tests. Dispatch tests either push hand-made records into the manager's
 * queues and call ProcessRecordedReports, or step the simulation and let the kit fill them; a
 * probe component logs what each game object hears. Tests of the stored form read into a spare
 * manager, which has its own gravity and queues but shares the kit's parameters. Smoothing tests
 * take one fixed step, then move the clock by hand and call DynamicUpdate.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// The manager's settings and the kit's parameters are process-wide; each
// test puts back what it found.
class PhysicsManagerTest : public ::testing::Test
{
protected:
    // Reads the parameters straight from the kit by index, in the kit's own units, so a value that
    // a manager setter squares or negates is saved as the kit holds it and also covers parameters
    // the manager has no setter for.
    void SetUp() override
    {
        PhysicsManager& manager = Manager();
        m_Gravity = manager.GetGravity();
        m_SolverIterations = manager.GetSolverIterationCount();
        for (int i = 0; i < NX_PARAMS_NUM_VALUES; i++)
            m_Parameters[i] = GetDynamicsSDK().getParameter(static_cast<NxParameter>(i));
    }

    // The default material is not saved: the reference is simply emptied, which puts material 0 of
    // the scene back to the plain fallback. The raw parameters are written last, past the
    // manager's conversions, and so undo whatever its setters did to the kit.
    void TearDown() override
    {
        PhysicsManager& manager = Manager();
        manager.SetDefaultMaterialReference(PPtr<PhysicMaterial>());
        manager.SetGravity(m_Gravity);
        manager.SetSolverIterationCount(m_SolverIterations);
        for (int i = 0; i < NX_PARAMS_NUM_VALUES; i++)
            GetDynamicsSDK().setParameter(static_cast<NxParameter>(i), m_Parameters[i]);
    }

    static PhysicsManager& Manager() { return GetTestPhysicsManager(); }

    // Returns a copy of the scene material's current settings, so call it again after each change.
    // When the index has no material the expectation fails but the test goes on with a
    // default-built description.
    static NxMaterialDesc SceneMaterial(NxMaterialIndex index)
    {
        NxMaterialDesc desc;
        NxMaterial* material = GetDynamicsScene().getMaterialFromIndex(index);
        EXPECT_NE(material, nullptr) << "scene material " << index;
        if (material != nullptr)
            material->saveToDesc(desc);
        return desc;
    }

    // Destroyed with the fixture, which is after TearDown has run, so the test's objects still
    // exist while the settings are put back.
    PhysicsObjectScope m_Objects;

private:
    Vector3f m_Gravity;
    int m_SolverIterations = 0;
    float m_Parameters[NX_PARAMS_NUM_VALUES] = {};
};

// Asking for the base class finds a box or a sphere alike. The game object must have a collider,
// since a failed expectation does not leave the function.
Collider& ColliderOf(Torvu::GameObject& go)
{
    Collider* collider = go.QueryComponent<Collider>();
    EXPECT_NE(collider, nullptr) << go.GetName();
    return *collider;
}

// Has the same precondition as ColliderOf: the game object must carry a body.
Rigidbody& BodyOf(Torvu::GameObject& go)
{
    Rigidbody* body = go.QueryComponent<Rigidbody>();
    EXPECT_NE(body, nullptr) << go.GetName();
    return *body;
}

// The time manager's times as a frame after its fixed steps sees them: the
// last fixed step at `fixedTime`, the frame at `currentTime`.
void SetFrameTimes(double fixedTime, double currentTime, float fixedDeltaTime)
{
    TimeManager& time = GetTestTimeManager();
    // Starting again from zero lets a table of cases ask for the same fixed time over and over;
    // without it the fixed clock would already stand there from the case before.
    time.ResetTime();
    // Coarse steps reach a large fixed time quickly; the first runs at 0.
    time.SetFixedDeltaTime(10.0F);
    time.SetTime(fixedTime);
    // For a fixedTime of 100 the steps run at 0, 10, 20 and so on to 100, and the loop ends
    // because 110 lies past the current time. The fixedTime must therefore be a multiple of 10, as
    // 100 and 100000 are, or the exact comparison below fails.
    while (time.StepFixedTime())
    {
    }
    // The real step length goes in only after the coarse loop, because the smoothing divides the
    // elapsed time by it.
    time.SetFixedDeltaTime(fixedDeltaTime);
    // No fixed step follows, so the fixed time stays behind at fixedTime while the frame moves on.
    // The current time may also lie before the fixed time, as one interpolation case wants.
    time.SetTime(currentTime);
    ASSERT_EQ(fixedTime, time.GetFixedTime());
    ASSERT_EQ(currentTime, time.GetCurTime());
}
} // namespace

// ---------------------------------------------------------------------------
// Settings and the kit's parameters

TEST_F(PhysicsManagerTest, SettingsReachTheKitThroughTheConversionTable)
{
    // One row for each setting: the setter and getter as member pointers, the value in the
    // manager's units and the number the kit must then hold.
    struct Case
    {
        const char* name;
        void (PhysicsManager::*set)(float);
        float (PhysicsManager::*get)() const;
        NxParameter parameter;
        float value;
        float kitValue;
    };
    // The two sleep velocities are stored squared, so 0.5 becomes 0.25, and the bounce threshold
    // is stored negated, so 2 becomes -2. The other two pass unchanged.
    const Case cases[] = {
        {"min penetration", &PhysicsManager::SetMinPenetrationForPenalty, &PhysicsManager::GetMinPenetrationForPenalty,
         NX_SKIN_WIDTH, 0.02F, 0.02F},
        {"sleep velocity", &PhysicsManager::SetSleepVelocity, &PhysicsManager::GetSleepVelocity,
         NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.5F, 0.25F},
        {"sleep angular velocity", &PhysicsManager::SetSleepAngularVelocity, &PhysicsManager::GetSleepAngularVelocity,
         NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 0.5F, 0.25F},
        {"bounce threshold", &PhysicsManager::SetBounceThreshold, &PhysicsManager::GetBounceThreshold,
         NX_BOUNCE_THRESHOLD, 2.0F, -2.0F},
        {"max angular velocity", &PhysicsManager::SetMaxAngularVelocity, &PhysicsManager::GetMaxAngularVelocity,
         NX_MAX_ANGULAR_VELOCITY, 9.0F, 9.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        (Manager().*c.set)(c.value);
        // The kit's number and the getter's answer are checked separately: the getter has to undo
        // the conversion, turning 0.25 back into 0.5, and a setter and getter that were wrong in
        // the same way would still fail the first check.
        EXPECT_FLOAT_EQ(c.kitValue, GetDynamicsSDK().getParameter(c.parameter));
        EXPECT_FLOAT_EQ(c.value, (Manager().*c.get)());
    }
}

TEST_F(PhysicsManagerTest, ResetRestoresGravitySolverIterationsAndMinPenetration)
{
    // Each value differs from the one expected after Reset, so a setting that Reset left alone
    // would show.
    Manager().SetGravity(Vector3f(1.0F, 2.0F, 3.0F));
    Manager().SetSolverIterationCount(20);
    Manager().SetMinPenetrationForPenalty(0.5F);
    Manager().SetBounceThreshold(3.0F);
    Manager().Reset();
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, -9.81F, 0.0F), Manager().GetGravity()));
    EXPECT_EQ(6, Manager().GetSolverIterationCount());
    EXPECT_FLOAT_EQ(0.01F, Manager().GetMinPenetrationForPenalty());
    // Reset leaves the other parameters to the kit.
    EXPECT_FLOAT_EQ(3.0F, Manager().GetBounceThreshold());
    Manager().AwakeFromLoad(kDefaultAwakeFromLoad);
}

TEST_F(PhysicsManagerTest, GravityGoesToTheActiveScene)
{
    Manager().SetGravity(Vector3f(0.0F, -3.0F, 1.0F));
    NxVec3 gravity;
    // Asks the scene rather than the manager, which would pass even if the setter only remembered
    // the vector.
    GetDynamicsScene().getGravity(gravity);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, -3.0F, 1.0F), Vector3f(gravity.x, gravity.y, gravity.z)));
}

TEST_F(PhysicsManagerTest, SolverIterationCountIsClampedByTheSetter)
{
    // Pairs of the value set and the value read back. The range is 1 to 100 inclusive: 0 and -5
    // rise to 1, 150 drops to 100, and both ends pass unchanged.
    const int cases[][2] = {{0, 1}, {-5, 1}, {150, 100}, {37, 37}, {100, 100}, {1, 1}};
    for (const auto& c : cases)
    {
        Manager().SetSolverIterationCount(c[0]);
        EXPECT_EQ(c[1], Manager().GetSolverIterationCount()) << "set " << c[0];
    }
}

// ---------------------------------------------------------------------------
// Stored form

namespace
{
// The settings as older files stored them: the bounce threshold under its
// misspelt name, no default material.
struct OldPhysicsSettings
{
    // The macro is given the manager's name, not the struct's own, because the data written from
    // this struct is later read as a PhysicsManager.
    DECLARE_SERIALIZE_NO_PPTR(PhysicsManager)
    Vector3f m_Gravity;
    float m_BounceTreshold;
    float m_SleepVelocity;
    int m_SolverIterationCount;
};

// The reader pairs stored fields with its own by these strings, so the misspelling has to stay
// exactly as it is. Fields the struct leaves out are absent from both the type tree and the bytes.
template<class TransferFunction>
void OldPhysicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_BounceTreshold, "m_BounceTreshold");
    transfer.Transfer(m_SleepVelocity, "m_SleepVelocity");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
}

// A settings object that is not the manager of slot 10 (so its material
// handling stays out of the scene and the scene's records never reach it).
ObjectHandle MakeSpareManager()
{
    // The handle owns the manager and destroys it when it goes out of scope. Reset gives it
    // defined values before anything is read into it. Its kit parameters are not its own: setting
    // the bounce threshold through it changes what the main manager reports too.
    ObjectHandle manager(Object::Produce(ClassID(PhysicsManager)));
    manager->Reset();
    return manager;
}
} // namespace

TEST_F(PhysicsManagerTest, StoresTheSettingsInOrderWithTheKitParametersConverted)
{
    Manager().SetGravity(Vector3f(0.0F, -5.0F, 0.0F));
    Manager().SetBounceThreshold(2.0F);
    Manager().SetSleepVelocity(0.5F);
    Manager().SetSleepAngularVelocity(0.25F);
    Manager().SetMaxAngularVelocity(8.0F);
    Manager().SetMinPenetrationForPenalty(0.03F);
    Manager().SetSolverIterationCount(12);

    // The type tree lists the stored fields in order. Comparing type and name of the whole list
    // makes a renamed, moved, added or dropped field fail, any of which would change the stored
    // form.
    TypeTree tree;
    GenerateTypeTree(Manager(), tree);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    const std::vector<std::string> expected = {"Vector3f m_Gravity",
                                               "PPtr<PhysicMaterial> m_DefaultMaterial",
                                               "float m_BounceThreshold",
                                               "float m_SleepVelocity",
                                               "float m_SleepAngularVelocity",
                                               "float m_MaxAngularVelocity",
                                               "float m_MinPenetrationForPenalty",
                                               "int m_SolverIterationCount"};
    EXPECT_EQ(expected, fields);
    EXPECT_EQ("PhysicsManager", tree.m_TypeName);

    // Plain values in the file, whatever the kit keeps.
    const Bytes data = WriteNative(Manager());
    // 12 bytes of gravity, 8 of material reference, five floats and the int make 44 bytes with no
    // padding.
    ASSERT_EQ(static_cast<size_t>(12 + 8 + 5 * 4 + 4), data.size());
    float stored[5];
    // Offset 20 skips the gravity and the material reference; the five floats follow in the order
    // of the field list, and the solver count comes after them at offset 40. Copying the bytes
    // avoids reading floats through a byte pointer.
    std::memcpy(stored, &data[20], sizeof(stored));
    EXPECT_FLOAT_EQ(2.0F, stored[0]);
    EXPECT_FLOAT_EQ(0.5F, stored[1]);
    EXPECT_FLOAT_EQ(0.25F, stored[2]);
    EXPECT_FLOAT_EQ(8.0F, stored[3]);
    EXPECT_FLOAT_EQ(0.03F, stored[4]);
}

TEST_F(PhysicsManagerTest, ReadingPassesTheKitParametersToTheKitAtOnce)
{
    Manager().SetBounceThreshold(4.0F);
    Manager().SetSleepVelocity(0.5F);
    const Bytes data = WriteNative(Manager());
    TypeTree tree;
    GenerateTypeTree(Manager(), tree);

    // Changed after the bytes were taken, so that the kit can only get back to 4 and 0.5 through
    // the read below.
    Manager().SetBounceThreshold(1.0F);
    Manager().SetSleepVelocity(0.1F);
    ObjectHandle spare = MakeSpareManager();
    // Nothing is called on the spare manager after the read, not even AwakeFromLoad, so the
    // converted values seen below must have reached the kit during the transfer itself.
    SafeReadObjectFromBuffer(*spare, tree, data.data(), static_cast<int>(data.size()));
    EXPECT_FLOAT_EQ(-4.0F, GetDynamicsSDK().getParameter(NX_BOUNCE_THRESHOLD));
    EXPECT_FLOAT_EQ(0.25F, GetDynamicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
    EXPECT_FLOAT_EQ(4.0F, static_cast<PhysicsManager&>(*spare).GetBounceThreshold());
}

TEST_F(PhysicsManagerTest, SolverIterationCountIsClampedWhenRead)
{
    // The same limits as in the setter's test, now for numbers that arrive from stored data.
    const int cases[][2] = {{0, 1}, {-5, 1}, {150, 100}, {37, 37}};
    for (const auto& c : cases)
    {
        // The old-settings struct is used because the manager's own setter clamps, so a manager
        // could not be made to write 0 or 150.
        OldPhysicsSettings stored;
        stored.m_Gravity = Vector3f(0.0F, -1.0F, 0.0F);
        stored.m_BounceTreshold = 2.0F;
        stored.m_SleepVelocity = 0.5F;
        stored.m_SolverIterationCount = c[0];
        // The tree describes the layout of the bytes and both come from the same struct; the
        // reader needs the pair to find the fields by name.
        TypeTree storedTree;
        GenerateTypeTreeForData(stored, storedTree);
        Bytes data;
        WriteDataToVector(stored, data);

        ObjectHandle spare = MakeSpareManager();
        SafeReadObjectFromBuffer(*spare, storedTree, data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(c[1], static_cast<PhysicsManager&>(*spare).GetSolverIterationCount()) << "stored " << c[0];
    }
}

TEST_F(PhysicsManagerTest, OlderFilesNamingTheBounceThresholdMisspeltStillSetIt)
{
    OldPhysicsSettings stored;
    stored.m_Gravity = Vector3f(0.0F, -2.0F, 0.0F);
    stored.m_BounceTreshold = 3.0F;
    stored.m_SleepVelocity = 0.5F;
    stored.m_SolverIterationCount = 9;
    TypeTree storedTree;
    GenerateTypeTreeForData(stored, storedTree);
    Bytes data;
    WriteDataToVector(stored, data);

    // Both values are set apart from what the file holds: the threshold of 1 must give way to the
    // stored 3, while the angular velocity of 6 has no field in the file and must survive.
    Manager().SetBounceThreshold(1.0F);
    Manager().SetMaxAngularVelocity(6.0F);
    ObjectHandle spare = MakeSpareManager();
    SafeReadObjectFromBuffer(*spare, storedTree, data.data(), static_cast<int>(data.size()));
    PhysicsManager& read = static_cast<PhysicsManager&>(*spare);
    EXPECT_FLOAT_EQ(3.0F, read.GetBounceThreshold());
    // The old name goes through the same conversion as the new one, so a stored 3 reaches the kit
    // as -3.
    EXPECT_FLOAT_EQ(-3.0F, GetDynamicsSDK().getParameter(NX_BOUNCE_THRESHOLD));
    EXPECT_FLOAT_EQ(0.25F, GetDynamicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, -2.0F, 0.0F), read.GetGravity()));
    EXPECT_EQ(9, read.GetSolverIterationCount());
    // Fields the file lacks keep the kit's values.
    EXPECT_FLOAT_EQ(6.0F, read.GetMaxAngularVelocity());
}

TEST_F(PhysicsManagerTest, RoundTripsThroughEveryReader)
{
    SerializedClassCase settings;
    settings.name = "PhysicsManager";
    settings.classID = ClassID(PhysicsManager);
    // Returns a raw pointer released from its handle, so ownership passes to the round-trip
    // helper.
    settings.make = []
    {
        ObjectHandle manager = MakeSpareManager();
        PhysicsManager& physics = static_cast<PhysicsManager&>(*manager);
        physics.SetGravity(Vector3f(0.5F, -7.0F, 0.25F));
        physics.SetSolverIterationCount(42);
        physics.SetBounceThreshold(1.5F);
        return manager.release();
    };
    // Only values the object itself holds are compared. The bounce threshold is left out because
    // both managers would read it from the same kit, and it would match even if it had never been
    // stored.
    settings.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_TRUE(Vector3Near(static_cast<PhysicsManager&>(original).GetGravity(),
                                static_cast<PhysicsManager&>(copy).GetGravity()));
        EXPECT_EQ(42, static_cast<PhysicsManager&>(copy).GetSolverIterationCount());
    };
    ExpectRoundTrips(settings);
}

TEST_F(PhysicsManagerTest, ASpareManagerNeverTakesTheScenesRecords)
{
    Torvu::GameObject& a = m_Objects.Make("a", {ClassID(BoxCollider)});
    Torvu::GameObject& b = m_Objects.Make("b", {ClassID(BoxCollider)});
    ASSERT_NE(nullptr, ColliderOf(a).GetShape());
    NxScene& scene = GetDynamicsScene();
    // The first round runs beside a living spare manager and the second after its destructor, so
    // neither making nor destroying one may take over or remove the scene's report objects.
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round == 0 ? "while a spare manager lives" : "after it is gone");
        // The first round's spare dies at the end of the loop body, before the second round begins
        // with an empty handle.
        ObjectHandle spare = round == 0 ? MakeSpareManager() : ObjectHandle(nullptr);
        ASSERT_NE(nullptr, scene.getUserTriggerReport());
        ASSERT_NE(nullptr, scene.getUserContactReport());
        ASSERT_NE(nullptr, scene.getUserNotify());
        // Calls the report object as the kit would, without a simulation step, so exactly one
        // trigger record is expected.
        scene.getUserTriggerReport()->onTrigger(*ColliderOf(a).GetShape(), *ColliderOf(b).GetShape(),
                                                NX_TRIGGER_ON_ENTER);
        ASSERT_EQ(1U, Manager().GetRecordedTriggers().size());
        EXPECT_EQ(&ColliderOf(a), Manager().GetRecordedTriggers()[0].trigger);
        if (spare.get() != nullptr)
        {
            EXPECT_TRUE(static_cast<PhysicsManager&>(*spare).GetRecordedTriggers().empty());
        }
        // The next round again expects a single record, and nothing here dispatches the queue.
        Manager().GetRecordedTriggers().clear();
    }
}

// ---------------------------------------------------------------------------
// Scene set-up

TEST_F(PhysicsManagerTest, TheSceneReportsContactsByActorGroupAndKeepsShapeGroupThreeApart)
{
    const NxU32 kStartEnd = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH;
    const NxU32 kAll = kStartEnd | NX_NOTIFY_ON_TOUCH;
    // Rows and columns are actor groups 0, 1 and 2, which ask for nothing, for start and end, and
    // for every step. A pair gets the larger demand of its two sides, so 0 with 1 reports start
    // and end, while 1 with 2 reports every step.
    const NxU32 expected[3][3] = {{0, kStartEnd, kAll}, {kStartEnd, kStartEnd, kAll}, {kAll, kAll, kAll}};
    for (NxActorGroup i = 0; i < 3; i++)
        for (NxActorGroup j = 0; j < 3; j++)
            EXPECT_EQ(expected[i][j], GetDynamicsScene().getActorGroupPairFlags(i, j)) << i << "x" << j;
    // Shapes of group 3 pass through each other but still meet group 0.
    EXPECT_FALSE(GetDynamicsScene().getGroupCollisionFlag(3, 3));
    EXPECT_TRUE(GetDynamicsScene().getGroupCollisionFlag(3, 0));
    EXPECT_TRUE(GetDynamicsScene().getGroupCollisionFlag(0, 0));

    // Material 1 plain, material 2 without friction.
    EXPECT_EQ(0U, SceneMaterial(1).flags);
    EXPECT_EQ(static_cast<NxU32>(NX_MF_DISABLE_FRICTION), SceneMaterial(2).flags);
}

// ---------------------------------------------------------------------------
// Materials at scene level

TEST_F(PhysicsManagerTest, WithoutADefaultMaterialMaterialZeroHasFriction06)
{
    // The empty reference still rewrites material 0, so the values below come from this call
    // whatever an earlier test left there.
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>());
    NxMaterialDesc desc = SceneMaterial(0);
    EXPECT_FLOAT_EQ(0.6F, desc.dynamicFriction);
    EXPECT_FLOAT_EQ(0.6F, desc.staticFriction);
    EXPECT_FLOAT_EQ(0.0F, desc.restitution);
    EXPECT_EQ(NX_CM_AVERAGE, desc.frictionCombineMode);
    EXPECT_EQ(NX_CM_AVERAGE, desc.restitutionCombineMode);
    EXPECT_EQ(nullptr, Manager().GetDefaultMaterial());
}

TEST_F(PhysicsManagerTest, TheDefaultMaterialIsMirroredIntoMaterialZeroOnEveryChange)
{
    // The handle keeps the material alive for the whole test; the lambdas in the table hold only a
    // reference to it.
    ObjectHandle handle(Object::Produce(ClassID(PhysicMaterial)));
    PhysicMaterial& material = static_cast<PhysicMaterial&>(*handle);
    material.Reset();
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>(&material));
    ASSERT_EQ(&material, Manager().GetDefaultMaterial());
    // 0.4 is the material's own value after Reset and differs from the fallback of 0.6, so it
    // shows that the material was mirrored as soon as it was named.
    EXPECT_FLOAT_EQ(0.4F, SceneMaterial(0).dynamicFriction);

    // Pairs one change to the material with a check on the scene's copy. The checks compare floats
    // exactly, which works because the same literal goes in and is only copied on the way.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool(const NxMaterialDesc&)> seen;
    };
    // The rows run in order on one material and their changes add up. In the last row the
    // direction (0, 0, 3) must arrive normalised, with z equal to 1, and must switch the
    // anisotropic flag on.
    const Case cases[] = {
        {"dynamic friction", [&] { material.SetDynamicFriction(0.11F); },
         [](const NxMaterialDesc& d) { return d.dynamicFriction == 0.11F; }},
        {"static friction", [&] { material.SetStaticFriction(0.22F); },
         [](const NxMaterialDesc& d) { return d.staticFriction == 0.22F; }},
        {"bouncyness", [&] { material.SetBouncyness(0.33F); },
         [](const NxMaterialDesc& d) { return d.restitution == 0.33F; }},
        {"dynamic friction 2", [&] { material.SetDynamicFriction2(0.44F); },
         [](const NxMaterialDesc& d) { return d.dynamicFrictionV == 0.44F; }},
        {"static friction 2", [&] { material.SetStaticFriction2(0.55F); },
         [](const NxMaterialDesc& d) { return d.staticFrictionV == 0.55F; }},
        {"friction combine", [&] { material.SetFrictionCombine(NX_CM_MAX); },
         [](const NxMaterialDesc& d) { return d.frictionCombineMode == NX_CM_MAX; }},
        {"bounce combine", [&] { material.SetBounceCombine(NX_CM_MIN); },
         [](const NxMaterialDesc& d) { return d.restitutionCombineMode == NX_CM_MIN; }},
        {"friction direction 2", [&] { material.SetFrictionDirection2(Vector3f(0.0F, 0.0F, 3.0F)); },
         [](const NxMaterialDesc& d) { return (d.flags & NX_MF_ANISOTROPIC) != 0 && d.dirOfAnisotropy.z == 1.0F; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The check has to fail first; otherwise a value that was already there would let a
        // missing update pass.
        EXPECT_FALSE(c.seen(SceneMaterial(0)));
        c.change();
        EXPECT_TRUE(c.seen(SceneMaterial(0)));
    }

    // Another material changes nothing of material 0.
    ObjectHandle otherHandle(Object::Produce(ClassID(PhysicMaterial)));
    // The material with 0.99 is not the default one, so material 0 must keep the 0.11 set by the
    // first row of the table.
    static_cast<PhysicMaterial&>(*otherHandle).SetDynamicFriction(0.99F);
    EXPECT_FLOAT_EQ(0.11F, SceneMaterial(0).dynamicFriction);
}

TEST_F(PhysicsManagerTest, ADefaultMaterialThatNoLongerResolvesFallsBackToFriction06)
{
    ObjectHandle handle(Object::Produce(ClassID(PhysicMaterial)));
    static_cast<PhysicMaterial&>(*handle).SetDynamicFriction(0.2F);
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>(static_cast<PhysicMaterial*>(handle.get())));
    EXPECT_FLOAT_EQ(0.2F, SceneMaterial(0).dynamicFriction);
    // Destroys the material while the manager still refers to it. The reference is kept by
    // instance ID, so it now resolves to null instead of pointing at freed memory.
    handle.reset();
    EXPECT_EQ(nullptr, Manager().GetDefaultMaterial());
    // The set-up is run by hand, and material 0 is checked only after it; the fallback writes both
    // frictions, not just the one the material had changed.
    Manager().SetupDefaultMaterial();
    EXPECT_FLOAT_EQ(0.6F, SceneMaterial(0).dynamicFriction);
    EXPECT_FLOAT_EQ(0.6F, SceneMaterial(0).staticFriction);
}

TEST_F(PhysicsManagerTest, MaterialsRegisterThemselvesAndGoneOnesAreCleanedUp)
{
    ObjectHandle handle(Object::Produce(ClassID(PhysicMaterial)));
    // Taken now because the object is gone by the time the list is searched for it.
    const int id = handle->GetInstanceID();
    // Compares instance IDs and does not resolve the entries: an entry whose material has died
    // still carries its ID, and that is the case the test has to see.
    auto registered = [&]
    {
        for (const PPtr<PhysicMaterial>& material : Manager().GetRegisteredMaterials())
            if (material.GetInstanceID() == id)
                return true;
        return false;
    };
    EXPECT_TRUE(registered());
    handle.reset();
    // Destroying a material does not take it out of the list; the entry stays until the clean-up
    // drops those that no longer resolve.
    EXPECT_TRUE(registered());
    Manager().CleanupUnloadableMaterials();
    EXPECT_FALSE(registered());
}

// ---------------------------------------------------------------------------
// Scene rebuild

TEST_F(PhysicsManagerTest, RecreateSceneDoesNothingWhileTheSceneHoldsAnything)
{
    // The addresses of the scene and its contact report are kept to show afterwards that neither
    // was replaced.
    NxScene* scene = &GetDynamicsScene();
    NxUserContactReport* reports = scene->getUserContactReport();
    Torvu::GameObject& box = m_Objects.Make("static box", {ClassID(BoxCollider)});
    ASSERT_NE(nullptr, ColliderOf(box).GetShape());
    // A collider without a body makes a static shape, and even that is enough to hold the scene in
    // place.
    ASSERT_NE(0U, scene->getNbStaticShapes());

    Manager().RecreateScene();
    EXPECT_EQ(scene, &GetDynamicsScene());
    EXPECT_EQ(reports, GetDynamicsScene().getUserContactReport());
    EXPECT_EQ(scene, &ColliderOf(box).GetShape()->getActor().getScene());
}

TEST_F(PhysicsManagerTest, RecreateSceneKeepsEveryMaterialWithItsSettings)
{
    // An occupied scene turns the rebuild into a no-op, as the test above shows, so leftovers of
    // another test must stop this one here instead of producing confusing failures later.
    ASSERT_EQ(0U, GetDynamicsScene().getNbActors()) << "another test left actors behind";
    ObjectHandle handle(Object::Produce(ClassID(PhysicMaterial)));
    PhysicMaterial& material = static_cast<PhysicMaterial&>(*handle);
    // All of these are chosen values and not defaults, so a material that was merely made afresh
    // in the new scene would be noticed.
    material.SetDynamicFriction(0.3F);
    material.SetStaticFriction(0.7F);
    material.SetBouncyness(0.2F);
    material.SetFrictionCombine(NX_CM_MULTIPLY);
    material.SetFrictionDirection2(Vector3f(0.0F, 2.0F, 0.0F));
    ObjectHandle defaultHandle(Object::Produce(ClassID(PhysicMaterial)));
    PhysicMaterial& defaultMaterial = static_cast<PhysicMaterial&>(*defaultHandle);
    // Differs from the 0.3 of the other material, which tells a mirrored default material from a
    // mix-up of the two.
    defaultMaterial.SetDynamicFriction(0.15F);
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>(&defaultMaterial));
    Manager().SetGravity(Vector3f(0.0F, -4.0F, 0.0F));

    Manager().RecreateScene();

    NxScene& scene = GetDynamicsScene();
    ASSERT_NE(nullptr, material.GetNxMaterial());
    // The material must point at a kit material that belongs to the current scene, and its stored
    // index must lead to that same object. A stale pointer or a shifted index would break one of
    // these two checks.
    EXPECT_EQ(&scene, &material.GetNxMaterial()->getScene());
    EXPECT_EQ(material.GetNxMaterial(), scene.getMaterialFromIndex(material.GetMaterialIndex()));
    EXPECT_FLOAT_EQ(0.3F, material.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.7F, material.GetStaticFriction());
    EXPECT_FLOAT_EQ(0.2F, material.GetBouncyness());
    EXPECT_EQ(NX_CM_MULTIPLY, material.GetFrictionCombine());
    // The flag shows that the second friction direction was carried over along with the plain
    // numbers.
    EXPECT_NE(0U, material.GetNxMaterial()->getFlags() & NX_MF_ANISOTROPIC);

    // The new scene is set up as the first was, with the manager's settings.
    EXPECT_FLOAT_EQ(0.15F, SceneMaterial(0).dynamicFriction);
    // Gravity, report objects, group flags and the fixed materials belong to the scene, so each
    // has to be applied again to a new one.
    NxVec3 gravity;
    scene.getGravity(gravity);
    EXPECT_FLOAT_EQ(-4.0F, gravity.y);
    EXPECT_NE(nullptr, scene.getUserTriggerReport());
    EXPECT_NE(nullptr, scene.getUserContactReport());
    EXPECT_NE(nullptr, scene.getUserNotify());
    EXPECT_EQ(static_cast<NxU32>(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH),
              scene.getActorGroupPairFlags(1, 0));
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 3));
    EXPECT_EQ(static_cast<NxU32>(NX_MF_DISABLE_FRICTION), SceneMaterial(2).flags);
}

// ---------------------------------------------------------------------------
// Collision filtering

TEST_F(PhysicsManagerTest, IgnoreCollisionNeedsBothCollidersActive)
{
    Torvu::GameObject& active = m_Objects.Make("active", {ClassID(BoxCollider)});
    Torvu::GameObject& inactive = m_Objects.Make("inactive", {ClassID(BoxCollider)}, Vector3f(5.0F, 0.0F, 0.0F));
    // Deactivating removes the kit shape while the collider component stays, which is how a valid
    // collider can come without a shape.
    inactive.Deactivate();
    ASSERT_NE(nullptr, ColliderOf(active).GetShape());
    ASSERT_EQ(nullptr, ColliderOf(inactive).GetShape());

    LogCapture log;
    Manager().IgnoreCollision(ColliderOf(active), ColliderOf(inactive), true);
    // The refusal is one error with exactly this text, and the count of all entries below makes
    // sure that nothing else was logged beside it.
    EXPECT_EQ(1, log.CountExact(
                     "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision",
                     kError))
        << log.Dump();
    EXPECT_EQ(1U, log.Count());
}

TEST_F(PhysicsManagerTest, IgnoreCollisionSetsAndClearsTheShapePair)
{
    Torvu::GameObject& a = m_Objects.Make("a", {ClassID(BoxCollider)});
    Torvu::GameObject& b = m_Objects.Make("b", {ClassID(BoxCollider)}, Vector3f(5.0F, 0.0F, 0.0F));
    NxShape& shapeA = *ColliderOf(a).GetShape();
    NxShape& shapeB = *ColliderOf(b).GetShape();
    Manager().IgnoreCollision(ColliderOf(a), ColliderOf(b), true);
    EXPECT_EQ(static_cast<NxU32>(NX_IGNORE_PAIR), GetDynamicsScene().getShapePairFlags(shapeA, shapeB));
    // The two colliders are swapped on purpose: the ignore flag belongs to the unordered pair, so
    // clearing it from the other side must work too.
    Manager().IgnoreCollision(ColliderOf(b), ColliderOf(a), false);
    EXPECT_EQ(0U, GetDynamicsScene().getShapePairFlags(shapeA, shapeB));
}

// ---------------------------------------------------------------------------
// Messages

TEST_F(PhysicsManagerTest, ASwitchedOffMessageSkipsTheHandlerButStaysSupported)
{
    Torvu::GameObject& go = m_Objects.MakeListening("listener", {});
    MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    const int probeClass = PhysicsMessageProbe::GetClassIDStatic();

    // The switch is held for a class and a message, not for one object, and the handler is shared
    // by the whole process. That is why the test turns the message back on further down.
    handler.SetMessageEnabled(probeClass, kEnterTrigger.messageID, false);
    go.SendMessage(kEnterTrigger, static_cast<Collider*>(nullptr));
    EXPECT_TRUE(ProbeOf(go)->m_Records.empty());
    // Two questions that must be kept apart: whether a call would reach a handler now, and whether
    // the class has one at all. The switch changes only the first.
    EXPECT_FALSE(handler.HasMessageCallback(probeClass, kEnterTrigger.messageID));
    // Capability stays, so cached supported-message masks stay right.
    EXPECT_TRUE(handler.IsMessageSupported(probeClass, kEnterTrigger.messageID));
    EXPECT_TRUE(go.WillHandleMessage(kEnterTrigger));
    // Other messages of the class are not affected.
    go.SendMessage(kExitTrigger, static_cast<Collider*>(nullptr));
    EXPECT_EQ(1U, ProbeOf(go)->m_Records.size());

    handler.SetMessageEnabled(probeClass, kEnterTrigger.messageID, true);
    go.SendMessage(kEnterTrigger, static_cast<Collider*>(nullptr));
    // Two records and not three, because the enter sent while switched off was dropped and not
    // kept for later. The exit is at index 0 and the new enter at index 1.
    ASSERT_EQ(2U, ProbeOf(go)->m_Records.size());
    EXPECT_EQ("OnTriggerEnter", ProbeOf(go)->m_Records[1].message);

    // Switching on a message a class has no handler for gives it none.
    handler.SetMessageEnabled(probeClass, kForceRecreateCollider.messageID, true);
    EXPECT_FALSE(handler.HasMessageCallback(probeClass, kForceRecreateCollider.messageID));
}

TEST_F(PhysicsManagerTest, TransformMessagesOfCollidersAndBodiesAreSwitchedTogether)
{
    const std::vector<int>& classes = Manager().GetTransformMessageClasses();
    // The concrete collider classes are listed as well as their base, since messages are switched
    // for each class by its own ID.
    for (int classID : {ClassID(Collider), ClassID(BoxCollider), ClassID(SphereCollider), ClassID(Rigidbody)})
        EXPECT_NE(classes.end(), std::find(classes.begin(), classes.end(), classID)) << classID;
    EXPECT_EQ(ClassID(Rigidbody), classes.back());

    MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    const int message = kTransformChanged.messageID;
    // Must be followed by the call that switches on again: with the handlers off, moved colliders
    // and bodies in later tests would no longer hear of it.
    Manager().SetTransformMessageEnabled(false);
    EXPECT_FALSE(handler.HasMessageCallback(ClassID(BoxCollider), message));
    EXPECT_FALSE(handler.HasMessageCallback(ClassID(Rigidbody), message));
    Manager().SetTransformMessageEnabled(true);
    EXPECT_TRUE(handler.HasMessageCallback(ClassID(BoxCollider), message));
    EXPECT_TRUE(handler.HasMessageCallback(ClassID(Rigidbody), message));
}

namespace
{
// Builds a record as the kit's contact report would leave it, with one contact point. A null body
// stands for a static side. The colliders are named in the record and again in the contact, so a
// test can check that both places are cleared when one dies.
Collision MakeRecord(uint32_t events, Rigidbody* body0, Collider* collider0, Rigidbody* body1, Collider* collider1)
{
    Collision collision;
    collision.events = events;
    collision.rigidbodies[0] = body0;
    collision.rigidbodies[1] = body1;
    collision.colliders[0] = collider0;
    collision.colliders[1] = collider1;
    collision.relativeVelocity = Vector3f(1.0F, 2.0F, 3.0F);
    ContactPoint contact;
    contact.collider[0] = collider0;
    contact.collider[1] = collider1;
    contact.point = Vector3f(0.0F, 0.5F, 0.0F);
    contact.normal = Vector3f(0.0F, 1.0F, 0.0F);
    collision.contacts.push_back(contact);
    return collision;
}
} // namespace

TEST_F(PhysicsManagerTest, TriggersComeBeforeContactsSideZeroBeforeSideOneEnterBeforeStay)
{
    Torvu::GameObject& body = m_Objects.MakeListening("body", {ClassID(SphereCollider), ClassID(Rigidbody)});
    Torvu::GameObject& ground = m_Objects.MakeListening("ground", {ClassID(BoxCollider)}, Vector3f(0, -5, 0));
    Torvu::GameObject& zone = m_Objects.MakeListening("zone", {ClassID(BoxCollider)}, Vector3f(0, 5, 0));
    ColliderOf(zone).SetIsTrigger(true);
    Rigidbody& rigidbody = BodyOf(body);

    // The contacts are queued before the triggers, and this one has start and touch set together,
    // so both the order of the queues and the order of enter before stay are put to the test.
    Manager().GetRecordedContacts().push_back(MakeRecord(NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_START_TOUCH, &rigidbody,
                                                         &ColliderOf(body), nullptr, &ColliderOf(ground)));
    // Here the ground is side 0 and the body side 1, the reverse of the first record, so the exit
    // must reach the ground first.
    Manager().GetRecordedContacts().push_back(
        MakeRecord(NX_NOTIFY_ON_END_TOUCH, nullptr, &ColliderOf(ground), &rigidbody, &ColliderOf(body)));
    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_ENTER, &ColliderOf(zone), &ColliderOf(ground)});
    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_STAY, &ColliderOf(zone), &ColliderOf(body)});
    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_LEAVE, &ColliderOf(zone), &ColliderOf(body)});
    // The value 3 is not one of the three trigger states used above; it must come out as a stay
    // message.
    Manager().GetRecordedTriggers().push_back({3, &ColliderOf(zone), &ColliderOf(body)});

    Manager().ProcessRecordedReports();

    // Four triggers with two receivers each give the first eight lines, and the two contacts the
    // other six. The indices used below count on this: 8 and 9 are the enter pair, 12 and 13 the
    // exit pair.
    const std::vector<std::string> expected = {
        "zone:OnTriggerEnter",    "ground:OnTriggerEnter",   "zone:OnTriggerStay",   "body:OnTriggerStay",
        "zone:OnTriggerExit",     "body:OnTriggerExit",      "zone:OnTriggerStay",   "body:OnTriggerStay",
        "body:OnCollisionEnter",  "ground:OnCollisionEnter", "body:OnCollisionStay", "ground:OnCollisionStay",
        "ground:OnCollisionExit", "body:OnCollisionExit"};
    EXPECT_EQ(expected, PhysicsMessageProbe::LogLines());

    const std::vector<PhysicsMessageRecord>& log = PhysicsMessageProbe::Log();
    ASSERT_EQ(expected.size(), log.size());
    // Each side of a trigger gets the other collider.
    EXPECT_EQ(&ColliderOf(ground), log[0].collider);
    EXPECT_EQ(&ColliderOf(zone), log[1].collider);
    // Side 0 receives unflipped, side 1 flipped, the same record.
    EXPECT_FALSE(log[8].collision.flipped);
    EXPECT_TRUE(log[9].collision.flipped);
    // Flipping only sets the flag. The arrays keep their order, so the receiver on side 1 still
    // finds the body at index 0 and itself at index 1, and the normal is not reversed either.
    EXPECT_EQ(&rigidbody, log[9].collision.rigidbodies[0]);
    EXPECT_EQ(&ColliderOf(ground), log[9].collision.colliders[1]);
    ASSERT_EQ(1U, log[9].collision.contacts.size());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 1.0F, 0.0F), log[9].collision.contacts[0].normal));
    EXPECT_FALSE(log[12].collision.flipped);
    EXPECT_TRUE(log[13].collision.flipped);

    // Dispatch empties the queues; records left behind would be delivered again at the next fixed
    // step.
    EXPECT_TRUE(Manager().GetRecordedTriggers().empty());
    EXPECT_TRUE(Manager().GetRecordedContacts().empty());
}

TEST_F(PhysicsManagerTest, ATriggerMessageGoesToTheBodyOfTheOtherCollider)
{
    Torvu::GameObject& body = m_Objects.MakeListening("body", {ClassID(Rigidbody)});
    // The sphere sits on a child without a body of its own, so it belongs to the parent's body.
    // Both game objects listen, which shows which of them is chosen.
    Torvu::GameObject& part =
        m_Objects.MakeListening("part", {ClassID(SphereCollider)}, Vector3f(1, 0, 0), &TransformOf(body));
    Torvu::GameObject& zone = m_Objects.MakeListening("zone", {ClassID(BoxCollider)}, Vector3f(0, 5, 0));
    ColliderOf(zone).SetIsTrigger(true);
    ASSERT_EQ(&BodyOf(body), ColliderOf(part).GetRigidbody());

    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_ENTER, &ColliderOf(zone), &ColliderOf(part)});
    Manager().ProcessRecordedReports();
    // The part hears nothing although it holds the collider. The zone has no body, so its message
    // goes to its own game object.
    const std::vector<std::string> expected = {"zone:OnTriggerEnter", "body:OnTriggerEnter"};
    EXPECT_EQ(expected, PhysicsMessageProbe::LogLines());
}

TEST_F(PhysicsManagerTest, AHandlerThatDestroysOrDeactivatesDuringDispatchLeavesNoDanglingRecord)
{
    Torvu::GameObject& a = m_Objects.MakeListening("a", {ClassID(SphereCollider), ClassID(Rigidbody)});
    Torvu::GameObject& b = m_Objects.MakeListening("b", {ClassID(BoxCollider)}, Vector3f(0, -5, 0));
    Torvu::GameObject& c = m_Objects.MakeListening("c", {ClassID(BoxCollider)}, Vector3f(0, -9, 0));
    Collider& colliderB = ColliderOf(b);
    // The callback runs for both enter messages and b is already dead at the second, so it looks b
    // up by ID each time instead of keeping a pointer.
    const int bID = b.GetInstanceID();

    bool refusedDuringDispatch = false;
    ProbeOf(a)->m_OnMessage = [&](PhysicsMessageProbe&, const PhysicsMessageRecord& record)
    {
        // Read inside the handler because the refusal of immediate destruction holds only while
        // records are being dispatched; it is off again once ProcessRecordedReports returns.
        refusedDuringDispatch = GetDisableImmediateDestruction();
        if (record.message == "OnCollisionEnter")
        {
            DestroyObject(Object::IDToPointer(bID));
            c.Deactivate();
        }
    };

    // Start and touch in one record give a an enter and then a stay. b dies in the enter, so the
    // stay is the first message that must cope with the missing side.
    Manager().GetRecordedContacts().push_back(
        MakeRecord(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH, &BodyOf(a), &ColliderOf(a), nullptr, &colliderB));
    Manager().GetRecordedContacts().push_back(
        MakeRecord(NX_NOTIFY_ON_START_TOUCH, &BodyOf(a), &ColliderOf(a), nullptr, &ColliderOf(c)));
    // Queued last but delivered first, while b is still alive, so both sides get their stay
    // message before anything is destroyed.
    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_STAY, &colliderB, &ColliderOf(a)});
    Manager().ProcessRecordedReports();

    EXPECT_TRUE(refusedDuringDispatch);
    EXPECT_FALSE(GetDisableImmediateDestruction());
    // b is gone after a's first message: b gets nothing more, a's later
    // records name it as null.
    const std::vector<std::string> expected = {"b:OnTriggerStay",   "a:OnTriggerStay",    "a:OnCollisionEnter",
                                               "a:OnCollisionStay", "a:OnCollisionEnter", "c:OnCollisionEnter"};
    EXPECT_EQ(expected, PhysicsMessageProbe::LogLines());
    const std::vector<PhysicsMessageRecord>& log = PhysicsMessageProbe::Log();
    ASSERT_EQ(expected.size(), log.size());
    // Index 3 is a's stay message, sent after b died. Both the record's collider and the one
    // inside its contact must have been cleared, since a handler may read either.
    EXPECT_EQ(nullptr, log[3].collision.colliders[1]);
    EXPECT_EQ(nullptr, log[3].collision.contacts[0].collider[1]);
    // The deactivated collider is still there and still named.
    EXPECT_EQ(&ColliderOf(c), log[5].collision.colliders[1]);
}

TEST_F(PhysicsManagerTest, AColliderDestroyedByATriggerHandlerIsGoneFromTheContactsThatFollow)
{
    Torvu::GameObject& a = m_Objects.MakeListening("a", {ClassID(SphereCollider), ClassID(Rigidbody)});
    Torvu::GameObject& b = m_Objects.MakeListening("b", {ClassID(BoxCollider)}, Vector3f(0, -5, 0));
    Torvu::GameObject& zone = m_Objects.MakeListening("zone", {ClassID(BoxCollider)}, Vector3f(0, 5, 0));
    const int bID = b.GetInstanceID();
    // The zone destroys b, which takes no part in the trigger and is named only in the contact
    // record still waiting.
    ProbeOf(zone)->m_OnMessage = [&](PhysicsMessageProbe&, const PhysicsMessageRecord&)
    { DestroyObject(Object::IDToPointer(bID)); };

    Manager().GetRecordedTriggers().push_back({NX_TRIGGER_ON_ENTER, &ColliderOf(zone), &ColliderOf(a)});
    Manager().GetRecordedContacts().push_back(
        MakeRecord(NX_NOTIFY_ON_START_TOUCH, &BodyOf(a), &ColliderOf(a), nullptr, &ColliderOf(b)));
    Manager().ProcessRecordedReports();

    // There is no line for b: its contact is still delivered to a, but the dead side is left out.
    const std::vector<std::string> expected = {"zone:OnTriggerEnter", "a:OnTriggerEnter", "a:OnCollisionEnter"};
    EXPECT_EQ(expected, PhysicsMessageProbe::LogLines());
    ASSERT_EQ(expected.size(), PhysicsMessageProbe::Log().size());
    EXPECT_EQ(nullptr, PhysicsMessageProbe::Log()[2].collision.colliders[1]);
}

TEST_F(PhysicsManagerTest, ABrokenJointsGameObjectHearsTheImpulseAndLosesTheJoint)
{
    // Any component stands in for the joint component.
    Torvu::GameObject& jointed = m_Objects.MakeListening("jointed", {ClassID(BoxCollider)});
    // The last argument makes the object inactive from the start, and the probe is added by hand
    // so that a message sent to it by mistake would show in the log.
    Torvu::GameObject& parked = m_Objects.Make(
        "parked", {ClassID(BoxCollider), PhysicsMessageProbe::GetClassIDStatic()}, Vector3f(), nullptr, false);
    const int jointID = ColliderOf(jointed).GetInstanceID();
    const int parkedJointID = ColliderOf(parked).GetInstanceID();

    // Each entry holds an impulse and the instance ID of the joint. The second has the ID 0, which
    // names no object; it must cause no message and must not stop the third from being handled.
    Manager().GetRecordedJointBreaks().push_back({12.5F, jointID});
    Manager().GetRecordedJointBreaks().push_back({3.0F, 0});
    Manager().GetRecordedJointBreaks().push_back({4.0F, parkedJointID});
    Manager().ProcessRecordedReports();

    ASSERT_EQ(std::vector<std::string>{"jointed:OnJointBreak"}, PhysicsMessageProbe::LogLines());
    EXPECT_FLOAT_EQ(12.5F, PhysicsMessageProbe::Log()[0].impulse);
    // The manager destroys the joint component itself after the message, so both its ID and the
    // component lookup come back empty.
    EXPECT_EQ(nullptr, Object::IDToPointer(jointID));
    EXPECT_EQ(nullptr, jointed.QueryComponent<Collider>());
    // An inactive game object hears nothing but loses its joint all the same.
    EXPECT_EQ(nullptr, Object::IDToPointer(parkedJointID));
    EXPECT_TRUE(Manager().GetRecordedJointBreaks().empty());
}

TEST_F(PhysicsManagerTest, ContactsOfAFallingBodyAreRecordedAndDeliveredByTheFixedStep)
{
    Torvu::GameObject& ground = m_Objects.MakeListening("ground", {ClassID(BoxCollider)});
    Torvu::GameObject& ball =
        m_Objects.MakeListening("ball", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 1.2F, 0.0F));
    // Stops at the first messages, so that entries 0 and 1 of the log are the two sides of the
    // first touch. The limit of 100 steps keeps a ball that never lands from hanging the test.
    for (int i = 0; i < 100; i++)
    {
        StepPhysics(1);
        if (!PhysicsMessageProbe::Log().empty())
            break;
    }
    const std::vector<std::string> lines = PhysicsMessageProbe::LogLines();
    ASSERT_LE(2U, lines.size());
    EXPECT_EQ("OnCollisionEnter", PhysicsMessageProbe::Log()[0].message);
    EXPECT_EQ("OnCollisionEnter", PhysicsMessageProbe::Log()[1].message);
    EXPECT_NE(PhysicsMessageProbe::Log()[0].receiver, PhysicsMessageProbe::Log()[1].receiver);
    // Which object the kit puts on side 0 is not fixed, so the ball's record is found by its
    // receiver and not by its place in the log.
    const PhysicsMessageRecord& toBall = PhysicsMessageProbe::Log()[0].receiver == "ball"
                                             ? PhysicsMessageProbe::Log()[0]
                                             : PhysicsMessageProbe::Log()[1];
    // The record names the body on its side and the ground collider on the other.
    const int ballSide = toBall.collision.flipped ? 1 : 0;
    EXPECT_EQ(&BodyOf(ball), toBall.collision.rigidbodies[ballSide]);
    EXPECT_EQ(&ColliderOf(ground), toBall.collision.colliders[1 - ballSide]);
    EXPECT_EQ(nullptr, toBall.collision.rigidbodies[1 - ballSide]);
    EXPECT_FALSE(toBall.collision.contacts.empty());
    // The points lie where the ball meets the top of the box, on a vertical normal.
    for (const ContactPoint& contact : toBall.collision.contacts)
    {
        EXPECT_NEAR(0.5F, contact.point.y, 0.05F);
        // The sign of the normal depends on which object is side 0, so only its size along y is
        // checked.
        EXPECT_NEAR(1.0F, std::fabs(contact.normal.y), 1e-3F);
    }
}

TEST_F(PhysicsManagerTest, ABodyFallingThroughATriggerGetsEnterStayAndExitAfterTheTrigger)
{
    Torvu::GameObject& zone = m_Objects.MakeListening("zone", {ClassID(BoxCollider)});
    ColliderOf(zone).SetIsTrigger(true);
    Torvu::GameObject& ball =
        m_Objects.MakeListening("ball", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 1.5F, 0.0F));
    // The starting speed adds to gravity and carries the ball down through the whole zone well
    // within the step limit.
    BodyOf(ball).SetVelocity(Vector3f(0.0F, -5.0F, 0.0F));
    for (int i = 0; i < 100; i++)
    {
        StepPhysics(1);
        const std::vector<std::string> lines = PhysicsMessageProbe::LogLines();
        // The ball's exit is the last line wanted, since the zone hears each event first. Ending
        // the loop there makes the last two lines the exit pair.
        if (!lines.empty() && lines.back() == "ball:OnTriggerExit")
            break;
    }
    std::vector<std::string> lines = PhysicsMessageProbe::LogLines();
    // At least one enter, one stay and one exit, each heard by two objects. There may be more
    // stays, so the exit pair is looked up from the end of the log.
    ASSERT_LE(6U, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ("zone:OnTriggerEnter", lines[0]);
    EXPECT_EQ("ball:OnTriggerEnter", lines[1]);
    EXPECT_EQ("zone:OnTriggerStay", lines[2]);
    EXPECT_EQ("ball:OnTriggerStay", lines[3]);
    EXPECT_EQ("zone:OnTriggerExit", lines[lines.size() - 2]);
    EXPECT_EQ("ball:OnTriggerExit", lines.back());
    EXPECT_EQ(&ColliderOf(ball), PhysicsMessageProbe::Log()[0].collider);
    EXPECT_EQ(&ColliderOf(zone), PhysicsMessageProbe::Log()[1].collider);
}

// ---------------------------------------------------------------------------
// Bodies by depth

TEST_F(PhysicsManagerTest, BodiesDeeperThan62LevelsShareTheLastListWithAWarning)
{
    LogCapture log;
    // The lists link the nodes by address, so each node is allocated on its own; nodes held
    // directly in the vector would move as it grows.
    std::vector<std::unique_ptr<ListNode<Rigidbody>>> nodes;
    for (int depth = 0; depth < 70; depth++)
    {
        nodes.emplace_back(new ListNode<Rigidbody>());
        Manager().AddBody(depth, *nodes.back());
    }
    // Depths 63 to 69 are seven, and each of them logs the message once.
    EXPECT_EQ(7, log.CountExact(
                     "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", kError))
        << log.Dump();
    EXPECT_EQ(7U, log.Count());
    // Depth 63 onwards: one list, in the order added.
    for (int depth = 63; depth < 69; depth++)
        EXPECT_EQ(nodes[depth + 1].get(), nodes[depth]->GetNext()) << depth;
    // In a list with a single node, next and previous are both the list's own root, so they are
    // equal. A second body at this depth would make them differ.
    EXPECT_EQ(nodes[62]->GetNext(), nodes[62]->GetPrev()) << "depth 62 holds one body";
    // The nodes leave their lists when they die, before any step walks them.
}

TEST_F(PhysicsManagerTest, WriteBackPlacesParentsBeforeChildren)
{
    // A child body below a moving parent body: both fall; the child's pose,
    // written after its parent's, is where the kit has it.
    Torvu::GameObject& parent =
        m_Objects.Make("parent", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 10.0F, 0.0F));
    Torvu::GameObject& child = m_Objects.Make("child", {ClassID(SphereCollider), ClassID(Rigidbody)},
                                              Vector3f(3.0F, 0.0F, 0.0F), &TransformOf(parent));
    // Moving the parent is what makes the order matter: writing the child first and the parent
    // afterwards would drag the child along by the parent's movement, away from its actor.
    BodyOf(parent).SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
    StepPhysics(5);
    NxActor* childActor = BodyOf(child).GetActor();
    NxActor* parentActor = BodyOf(parent).GetActor();
    ASSERT_NE(nullptr, childActor);
    ASSERT_NE(nullptr, parentActor);
    // The transforms are compared with the actors after several steps, so an error in the order
    // would have shown in either the parent or the child.
    EXPECT_TRUE(Vector3Near(NxToVec3(parentActor->getGlobalPosition()), TransformOf(parent).GetPosition(), 1e-4F));
    EXPECT_TRUE(Vector3Near(NxToVec3(childActor->getGlobalPosition()), TransformOf(child).GetPosition(), 1e-4F));
}

// ---------------------------------------------------------------------------
// Interpolation and extrapolation

TEST(AngularVelocityToQuaternion, TurnsByTheAngleTravelledAndIgnoresTinyVelocities)
{
    // A velocity of pi for one second is half a turn about y, which as a quaternion is (0, 1, 0,
    // 0).
    EXPECT_TRUE(SameRotationWithin(Quaternionf(0.0F, 1.0F, 0.0F, 0.0F),
                               AngularVelocityToQuaternion(Vector3f(0.0F, 3.14159265F, 0.0F), 1.0F), 1e-5F));
    // Two radians a second for a quarter of a second is half a radian, and a quaternion holds half
    // the angle, hence the sine and cosine of 0.25.
    EXPECT_TRUE(SameRotationWithin(Quaternionf(0.0F, 0.0F, std::sin(0.25F), std::cos(0.25F)),
                               AngularVelocityToQuaternion(Vector3f(0.0F, 0.0F, 2.0F), 0.25F), 1e-5F));
    // 1e-5 over 1000 seconds would be a visible 0.01 radians. The exact identity shows that the
    // cut-off looks at the velocity and not at the angle travelled.
    const Quaternionf identity = AngularVelocityToQuaternion(Vector3f(1e-5F, 0.0F, 0.0F), 1000.0F);
    EXPECT_EQ(0.0F, identity.x);
    EXPECT_EQ(1.0F, identity.w);
}

namespace
{
class InterpolationTest : public PhysicsManagerTest
{
protected:
    void SetUp() override
    {
        // The base must save the shared settings before the body is made and stepped.
        PhysicsManagerTest::SetUp();
        Torvu::GameObject& go = m_Objects.Make("body", {ClassID(SphereCollider), ClassID(Rigidbody)});
        m_Body = &BodyOf(go);
        m_Transform = &TransformOf(go);
        // Without gravity and drag the body keeps 10 units a second along x, so a step of 0.02
        // moves it by 0.2 and every expected position can be worked out by hand.
        m_Body->SetUseGravity(false);
        m_Body->SetDrag(0.0F);
        m_Body->SetInterpolation(kInterpolate);
        m_Body->SetVelocity(Vector3f(10.0F, 0.0F, 0.0F));
    }

    // The clock is shared like the kit, so the made-up times and step lengths of these tests are
    // cleared before the base puts back the rest.
    void TearDown() override
    {
        GetTestTimeManager().ResetTime();
        GetTestTimeManager().SetFixedDeltaTime(0.02F);
        PhysicsManagerTest::TearDown();
    }

    // These point into objects owned by the fixture's object scope and must not be deleted here.
    Rigidbody* m_Body = nullptr;
    Transform* m_Transform = nullptr;
};
} // namespace

TEST_F(InterpolationTest, AlphaRunsFromThePreviousPoseToTheCurrentAndIsClamped)
{
    StepPhysics(1, 0.02F);
    // The body started at 0 and now stands at about 0.2; these are the previous and the current
    // pose between which the cases interpolate.
    const float x = m_Transform->GetPosition().x;
    ASSERT_NEAR(0.2F, x, 1e-3F);

    struct Case
    {
        double elapsed;
        float expectedX;
    };
    // Alpha is the elapsed time divided by the 0.02 step. 0.005 gives 0.25, or about 0.05 on x.
    // 0.05 gives 2.5 and is held at 1, and -0.01 gives -0.5 and is held at 0.
    const Case cases[] = {{0.0, 0.0F}, {0.005, 0.25F * x}, {0.02, x}, {0.05, x}, {-0.01, 0.0F}};
    for (const Case& c : cases)
    {
        // Only the clock moves between the cases. No physics step is taken, so the two poses stay
        // the same and a smoothed position must not feed into the next case.
        SetFrameTimes(100.0, 100.0 + c.elapsed, 0.02F);
        Manager().DynamicUpdate();
        EXPECT_NEAR(c.expectedX, m_Transform->GetPosition().x, 1e-4F) << "elapsed " << c.elapsed;
    }
}

TEST_F(InterpolationTest, LargeTimesAreSubtractedBeforeTheyAreNarrowed)
{
    StepPhysics(1, 0.02F);
    const float x = m_Transform->GetPosition().x;
    // At 100000 s a float step is about 0.008 s; the difference is not.
    SetFrameTimes(100000.0, 100000.005, 0.02F);
    Manager().DynamicUpdate();
    EXPECT_NEAR(0.25F * x, m_Transform->GetPosition().x, 1e-4F);
}

TEST_F(InterpolationTest, ExtrapolationUsesTheUnclampedElapsedTime)
{
    m_Body->SetInterpolation(kExtrapolate);
    StepPhysics(1, 0.02F);
    const float x = m_Transform->GetPosition().x;
    // The frame is 0.05 after the fixed step, which is two and a half steps. Extrapolation must
    // use all of it: 0.2 plus 10 times 0.05 is 0.7, whereas a clamp to one step would give 0.4.
    SetFrameTimes(100.0, 100.05, 0.02F);
    Manager().DynamicUpdate();
    EXPECT_NEAR(x + 10.0F * 0.05F, m_Transform->GetPosition().x, 1e-3F);
}

TEST_F(InterpolationTest, ExtrapolationWithATinyAngularVelocityKeepsTheRotationExactly)
{
    m_Body->SetInterpolation(kExtrapolate);
    m_Body->SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 0.5F));
    StepPhysics(1, 0.02F);
    // Set after the step so that the simulation does not turn the body with it. The value lies
    // under the cut-off for tiny velocities, so even half a second ahead must add no rotation.
    m_Body->SetAngularVelocity(Vector3f(0.0F, 5e-6F, 0.0F));
    NxActor* actor = m_Body->GetActor();
    ASSERT_NE(nullptr, actor);
    // Taken from the actor before the update, because the update writes only the transform and
    // this is the rotation it should start from.
    const Quaternionf current = NxToQuat(actor->getGlobalOrientationQuat());
    SetFrameTimes(100.0, 100.5, 0.02F);
    Manager().DynamicUpdate();
    const Quaternionf written = m_Transform->GetRotation();
    EXPECT_TRUE(SameRotationWithin(current, written, 1e-6F));
}

TEST_F(InterpolationTest, ABodyMarkedToSkipIsNotSmoothedUntilTheNextFixedStep)
{
    StepPhysics(1, 0.02F);
    const float x = m_Transform->GetPosition().x;
    List<RigidbodyInterpolationInfo>& nodes = Manager().GetInterpolatedBodies();
    ASSERT_FALSE(nodes.empty());
    // The fixture's body is the one smoothed here, so the front node is its own. While the mark is
    // set the transform must stay at the simulated 0.2 instead of going back to 0.05.
    nodes.front().disabled = 1;
    SetFrameTimes(100.0, 100.005, 0.02F);
    Manager().DynamicUpdate();
    EXPECT_NEAR(x, m_Transform->GetPosition().x, 1e-5F);

    // The fixed step clears the mark.
    StepPhysics(1, 0.02F);
    EXPECT_EQ(0, nodes.front().disabled);
}

TEST_F(InterpolationTest, ResetInterpolatedTransformPositionPutsBackTheSimulatedPose)
{
    StepPhysics(1, 0.02F);
    SetFrameTimes(100.0, 100.005, 0.02F);
    Manager().DynamicUpdate();
    // Makes sure the transform really shows the smoothed 0.05 and not the simulated 0.2; otherwise
    // the reset below would have nothing to undo.
    ASSERT_NEAR(0.05F, m_Transform->GetPosition().x, 1e-3F);
    Manager().ResetInterpolatedTransformPosition();
    EXPECT_TRUE(Vector3Near(NxToVec3(m_Body->GetActor()->getGlobalPosition()), m_Transform->GetPosition()));
}

// ---------------------------------------------------------------------------
// The kit's output, the manager's lifetime and real contacts

TEST_F(PhysicsManagerTest, TheKitsOutputBecomesLogLinesWithTheKitsPlace)
{
    NxUserOutputStream* stream = GetDynamicsSDK().getOutputStream();
    ASSERT_NE(nullptr, stream);
    LogCapture log;
    // The one code that leaves no entry; all codes in the list below must give exactly one.
    stream->reportError(NXE_DB_WARNING, "debug chatter", "PhysicsKitScene.cpp", 12);
    EXPECT_EQ(0U, log.Count()) << "debug warnings are dropped: " << log.Dump();

    const NxErrorCode codes[] = {NXE_NO_ERROR, NXE_INVALID_PARAMETER, NXE_INVALID_OPERATION, NXE_OUT_OF_MEMORY,
                                 NXE_INTERNAL_ERROR};
    // Each code becomes a plain error, even the one named for no error, and the entry carries the
    // file and line the kit passed in.
    for (NxErrorCode code : codes)
    {
        log.Clear();
        stream->reportError(code, "kit trouble", "PhysicsKitActor.cpp", 321);
        ASSERT_EQ(1U, log.Count()) << code;
        EXPECT_EQ("kit trouble", log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode) << code;
        EXPECT_EQ("PhysicsKitActor.cpp", log.Entries()[0].file);
        EXPECT_EQ(321, log.Entries()[0].line);
    }

    log.Clear();
    EXPECT_EQ(0, stream->reportAssertViolation("kit assertion", "PhysicsKitShape.cpp", 55)) << "the kit goes on";
    ASSERT_EQ(1U, log.Count());
    EXPECT_EQ(kAssert, log.Entries()[0].mode);
    // Checks the number behind the mode as well as its name, so a change of the constant's value
    // is noticed too.
    EXPECT_EQ(2, log.Entries()[0].mode);
    EXPECT_EQ("PhysicsKitShape.cpp", log.Entries()[0].file);
    EXPECT_EQ(55, log.Entries()[0].line);

    log.Clear();
    stream->print("kit print");
    ASSERT_EQ(1U, log.Count());
    EXPECT_EQ("kit print", log.Entries()[0].message);
    EXPECT_EQ(4, log.Entries()[0].mode);
    // The kit's print passes no file or line of its own, so the entry names a place in
    // PhysicsManager.cpp instead. The file is matched by its end part because a full path may
    // precede it.
    EXPECT_EQ(102, log.Entries()[0].line);
    EXPECT_NE(std::string::npos, log.Entries()[0].file.find("PhysicsManager.cpp")) << log.Entries()[0].file;
}

TEST_F(PhysicsManagerTest, ADestroyedManagerUnlinksTheBodiesItListed)
{
    Rigidbody& body = BodyOf(m_Objects.Make("listed", {ClassID(Rigidbody)}, Vector3f(0.0F, 50.0F, 0.0F)));
    body.SetUseGravity(false);
    // Both nodes are declared outside the block below, so they outlive the spare manager whose
    // lists they join; the case where the list dies first is the one under test.
    ListNode<Rigidbody> loose;
    RigidbodyInterpolationInfo interpolated;
    {
        ObjectHandle spare = MakeSpareManager();
        PhysicsManager& other = static_cast<PhysicsManager&>(*spare);
        // A node can be in one list at a time, so this moves the live body's link into the spare
        // manager's list.
        other.AddBody(0, body.GetDepthLink());
        other.AddBody(5, loose);
        other.GetInterpolatedBodies().push_back(interpolated);
        ASSERT_TRUE(body.GetDepthLink().IsInList());
        ASSERT_TRUE(interpolated.IsInList());
    }
    // No node points into the dead manager's lists.
    EXPECT_FALSE(body.GetDepthLink().IsInList());
    EXPECT_FALSE(loose.IsInList());
    EXPECT_FALSE(interpolated.IsInList());
    // The live body goes back into slot 10's lists and steps normally.
    Manager().AddBody(0, body.GetDepthLink());
    // A step walks the depth lists, so a link still pointing into the dead manager would be
    // followed here.
    StepPhysics(2);
    EXPECT_TRUE(body.GetDepthLink().IsInList());
}

namespace
{
int CountLines(const std::string& line)
{
    const std::vector<std::string> lines = PhysicsMessageProbe::LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The mask is what the probe reports as handled, but the game object keeps a cached copy. The
// cache is therefore marked as out of date after the change, or the old mask would stay in use.
void SetSupportedMessages(Torvu::GameObject& go, int mask)
{
    ProbeOf(go)->m_SupportedMessages = mask;
    go.SetSupportedMessagesDirty();
}
} // namespace

// A ball lands on a box, rests for five steps, and is lifted away: the
// scripts' supported messages of the two objects choose which reports the
// kit makes.
TEST_F(PhysicsManagerTest, RealContactsAreReportedByTheActorGroupsOfBothSides)
{
    const int kNone = 0;
    const int kEnterExit = Torvu::kHasCollisionEnterExit;
    const int kAll = Torvu::kHasCollisionEnterExit | Torvu::kHasCollisionStay;
    // The two masks choose the actor groups of ball and ground; the two flags say whether enter
    // and exit must come and whether a stay must come at every step.
    struct Case
    {
        const char* name;
        int ballMask;
        int groundMask;
        bool startAndEnd;
        bool everyStep;
    };
    // The names give the groups of ball and ground, with the mixed cases in both orders, because
    // the kit may put either object first and the result must not depend on it.
    const Case cases[] = {
        {"0x0", kNone, kNone, false, false},     {"1x0", kEnterExit, kNone, true, false},
        {"0x1", kNone, kEnterExit, true, false}, {"1x1", kEnterExit, kEnterExit, true, false},
        {"2x0", kAll, kNone, true, true},        {"0x2", kNone, kAll, true, true},
        {"2x1", kAll, kEnterExit, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A scope of its own for each case removes the ball and the ground before the next pair is
        // made, so they cannot touch each other.
        PhysicsObjectScope scope;
        Torvu::GameObject& ground = scope.MakeListening("ground", {ClassID(BoxCollider)});
        Torvu::GameObject& ball =
            scope.MakeListening("ball", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 1.1F, 0.0F));
        // Both masks are in place before the first step, so the very first touch is already
        // reported by the right groups.
        SetSupportedMessages(ground, c.groundMask);
        SetSupportedMessages(ball, c.ballMask);
        PhysicsMessageProbe::Log().clear();

        // Falls 0.1 m: lands within 30 steps.
        int landedAfter = -1;
        for (int i = 0; i < 30 && landedAfter < 0; i++)
        {
            StepPhysics(1);
            // A falling ball has a clearly negative vertical speed; once it is back above -0.01
            // the box has stopped it.
            if (BodyOf(ball).GetVelocity().y > -0.01F && i > 2)
                landedAfter = i;
        }
        ASSERT_GE(landedAfter, 0);
        const int staysBefore = CountLines("ball:OnCollisionStay");
        for (int i = 0; i < 5; i++)
        {
            const int before = CountLines("ball:OnCollisionStay");
            StepPhysics(1);
            if (c.everyStep)
            {
                // Exactly one more stay for each step at rest: a missed report and a doubled one
                // would both fail.
                EXPECT_EQ(before + 1, CountLines("ball:OnCollisionStay")) << "step " << i;
            }
        }
        // Moving the ball far away ends the contact, and the steps that follow let the kit report
        // the end.
        BodyOf(ball).SetPosition(Vector3f(0.0F, 20.0F, 0.0F));
        StepPhysics(2);

        const int enters = CountLines("ball:OnCollisionEnter") + CountLines("ground:OnCollisionEnter");
        const int exits = CountLines("ball:OnCollisionExit") + CountLines("ground:OnCollisionExit");
        const int stays = CountLines("ball:OnCollisionStay") + CountLines("ground:OnCollisionStay");
        // One touch gives two messages, one to each side. Both come even when only one object
        // asked for them, as in 1x0: the masks decide whether the kit reports a pair, not which
        // side is told.
        EXPECT_EQ(c.startAndEnd ? 2 : 0, enters) << ::testing::PrintToString(PhysicsMessageProbe::LogLines());
        EXPECT_EQ(c.startAndEnd ? 2 : 0, exits) << ::testing::PrintToString(PhysicsMessageProbe::LogLines());
        if (c.everyStep)
        {
            EXPECT_LE(staysBefore + 5, CountLines("ball:OnCollisionStay"));
        }
        else
        {
            // Start and end reports alone must not bring stay messages to either object.
            EXPECT_EQ(0, stays) << ::testing::PrintToString(PhysicsMessageProbe::LogLines());
        }
    }
}

TEST_F(PhysicsManagerTest, TheImpactForceOfARestingBodyIsItsWeight)
{
    Torvu::GameObject& ground = m_Objects.MakeListening("ground", {ClassID(BoxCollider)});
    (void)ground;
    Torvu::GameObject& ball =
        m_Objects.MakeListening("ball", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 1.05F, 0.0F));
    BodyOf(ball).SetMass(2.0F);
    // Long enough for the ball to fall the last 0.05 and settle, so that the force of the landing
    // no longer counts. The log is then cleared and only the next step's record is looked at.
    StepPhysics(40);
    PhysicsMessageProbe::Log().clear();
    StepPhysics(1);
    const PhysicsMessageRecord* stay = nullptr;
    for (const PhysicsMessageRecord& record : PhysicsMessageProbe::Log())
        if (record.receiver == "ball" && record.message == "OnCollisionStay")
            stay = &record;
    ASSERT_NE(nullptr, stay) << ::testing::PrintToString(PhysicsMessageProbe::LogLines());
    // Mass 2 times 9.81 is 19.62, and the tolerance of a tenth allows about 1.96 either way.
    const float weight = 2.0F * 9.81F;
    EXPECT_NEAR(weight, Magnitude(stay->collision.impactForceSum), weight * 0.1F);
    // Only the size along y is compared, because the direction of the sum depends on which side
    // the ball is. Together with the check above it shows that the force is nearly all vertical.
    EXPECT_NEAR(weight, std::fabs(stay->collision.impactForceSum.y), weight * 0.1F);
}

// The write-back of a fixed step moves transforms with the transform handlers
// of colliders and bodies switched off (so they do not hand the kit back its
// own pose); a script's move afterwards reaches them again.
TEST_F(PhysicsManagerTest, TheFixedStepsWriteBackBypassesTheTransformHandlersOfCollidersAndBodies)
{
    Torvu::GameObject& ball =
        m_Objects.MakeListening("ball", {ClassID(SphereCollider), ClassID(Rigidbody)}, Vector3f(0.0F, 30.0F, 0.0F));
    MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    const int message = kTransformChanged.messageID;
    // Counts the transform changes the probe hears, and in how many of them the collider's and the
    // body's own handlers were switched on at that moment.
    struct Seen
    {
        int calls = 0;
        int colliderHandlerOn = 0;
        int bodyHandlerOn = 0;
    } seen;
    // The switch has to be read from inside the callback: the handlers are off only while the
    // write-back runs and are on again by the time StepPhysics returns. The probe's own class is
    // not switched, so it still hears the changes.
    ProbeOf(ball)->m_OnTransformChanged = [&](PhysicsMessageProbe&, int)
    {
        seen.calls++;
        seen.colliderHandlerOn += handler.HasMessageCallback(ClassID(SphereCollider), message) ? 1 : 0;
        seen.bodyHandlerOn += handler.HasMessageCallback(ClassID(Rigidbody), message) ? 1 : 0;
    };

    const float before = TransformOf(ball).GetPosition().y;
    StepPhysics(3);
    EXPECT_LT(TransformOf(ball).GetPosition().y, before) << "the write-back moved the transform";
    // At least one change for each of the three steps; without this the two zero counts below
    // would also hold if nothing had been called.
    EXPECT_LE(3, seen.calls);
    EXPECT_EQ(0, seen.colliderHandlerOn);
    EXPECT_EQ(0, seen.bodyHandlerOn);

    // A script move afterwards: the handlers are on and the actor follows.
    seen = Seen();
    TransformOf(ball).SetPosition(Vector3f(4.0F, 40.0F, 0.0F));
    EXPECT_EQ(1, seen.calls);
    EXPECT_EQ(1, seen.colliderHandlerOn);
    EXPECT_EQ(1, seen.bodyHandlerOn);
    // The actor stands at the new place without another step, so the body's handler passed the
    // position on directly.
    EXPECT_TRUE(Vector3Near(Vector3f(4.0F, 40.0F, 0.0F), NxToVec3(BodyOf(ball).GetActor()->getGlobalPosition())));
    // The callback refers to locals of this test, while the ball lives on until the fixture is
    // destroyed, so it is taken off before those locals go out of scope.
    ProbeOf(ball)->m_OnTransformChanged = nullptr;
}
