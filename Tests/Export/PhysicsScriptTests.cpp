/*
 * Runs physics scripting tests written in C# inside a native test process and checks native
 * records against their managed counterparts. The shared fixture installs the managers, a player
 * loop reduced to physics and a fixed clock, so a number of frames stands for a known simulated
 * time. Scene tests call a C# Start_ method, run frames and then call the matching Check_ method;
 * script tests call one C# method without frames. Listing tests compare the tables here with the
 * C# classes, so that a managed test without a row is noticed. The remaining tests work natively:
 * they compare field offsets and sizes, feed the class listener mismatched classes, and convert a
 * hand-built collision for both of its sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Export/CreatePrimitive.h"
#include "Runtime/Export/DynamicsScriptingTypes.h"
#include "Runtime/Export/Generated/NewDynamics.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The physics scripting API driven from C# in PhysicsTests.dll
// (Tests/Export/Managed/PhysicsTests.cs; the queries, character
// controllers, wheels and joints in PhysicsWorldTests.cs) against the engine
// assembly, with bodies simulated through the player loop; and the
// collision record's conversion for script messages, checked field by field.

#ifdef PHYSICS_TESTS_AOT_MODULE
extern "C" void* PHYSICS_TESTS_AOT_MODULE;
#endif

namespace
{
// Built on the first call and shared by the suites from then on, because the static lives inside
// the function. With an AOT module defined its symbol is passed along, otherwise a null pointer
// takes its place.
ScriptTestAssembly& TestsAssembly()
{
#ifdef PHYSICS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(PHYSICS_TESTS_ASSEMBLY, "PhysicsTests.dll", PHYSICS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(PHYSICS_TESTS_ASSEMBLY, "PhysicsTests.dll", nullptr);
#endif
    return assembly;
}

// Class names from the test assembly that SetUpTestSuite hands to AddScriptAssets, once per
// process.
const char* const kScriptClasses[] = {"PhysicsRecorder", "ForceProbe",        "ImmediateDestroyer",
                                      "CollisionKeeper", "ControllerWalker",  "ControllerHitRecorder",
                                      "WheelDriver",     "JointBreakRecorder"};

// The player's start-up for physics, as far as these tests need it: a
// physics manager in slot 10, the behaviour managers scripts run from, the
// physics entries of the player loop, one fixed step of 0.02 s per frame.
class PhysicsScriptTest : public ::testing::Test
{
public:
    // Derived fixtures inherit this, and googletest calls it once for each suite, so it runs
    // several times in one process. Managers are therefore made only when absent, while the loop
    // modules and the clock are set again each time.
    static void SetUpTestSuite()
    {
        // Links every physics class in, as the player's class list does; the
        // classes registered themselves before the environment built the
        // class registry.
        RegisterDynamicsClasses();
        gIsWorldPlaying = true;
        // A manager made for an earlier suite is still there, since TearDownTestSuite removes only
        // the loop modules. Producing a second one would replace the pointer in the context.
        if (GetPhysicsManager() == nullptr)
        {
            Object* physics = Object::Produce(ClassID(PhysicsManager));
            physics->Reset();
            // The context gets the pointer before AwakeFromLoad, so code reached from the awake
            // can already find the manager there.
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
            physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        // The three behaviour managers follow the same rule as the physics manager: the one in the
        // context is kept if there is one.
        if (GetBehaviourManager() == nullptr)
            SetManagerPtrInContext(ManagerContext::kBehaviourManager, Object::Produce(ClassID(BehaviourManager)));
        if (GetFixedBehaviourManager() == nullptr)
            SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager,
                                   Object::Produce(ClassID(FixedBehaviourManager)));
        if (GetLateBehaviourManager() == nullptr)
            SetManagerPtrInContext(ManagerContext::kLateBehaviourManager,
                                   Object::Produce(ClassID(LateBehaviourManager)));

        // The frame's physics steps alone.
        s_Physics.name = "Physics";
        // The whole list is assigned, not appended to, so a second suite does not end up running
        // every physics step twice per frame.
        s_Physics.steps = {
            {PlayerPhase::kFirstFixedStep, &PhysicsResetInterpolatedTransformPosition},
            {PlayerPhase::kPhysicsStep, &PhysicsFixedUpdate},
            {PlayerPhase::kPhysicsDynamic, &PhysicsDynamicUpdate},
            {PlayerPhase::kCharacterControllers, &UpdateCharacterControllers},
        };
        // The player loop is given the address of s_Physics, which is why the module is a static
        // member and not a local: it has to outlive this function.
        SetActivePlayerModules({&s_Physics});

        TimeManager* time = GetTimeManager();
        time->SetFixedDeltaTime(0.02F);
        // A capture rate of 50 makes a frame last 1/50 = 0.02 s whatever the real time, which
        // equals the fixed step set above. One frame is then one physics step, and the frame
        // counts in the scene tables depend on this.
        time->SetCaptureFramerate(50);

        // Once per process: every suite of this file starts here.
        static bool s_ScriptsMade = false;
        // What stands above this return is repeated for each suite; only the script assets below
        // are made a single time.
        if (s_ScriptsMade)
            return;
        s_ScriptsMade = true;
        AddScriptAssets(TestsAssembly(), kScriptClasses);
    }

    // Takes the physics steps out of the loop again, so suites that run later in the process do
    // not simulate. The managers and script assets stay.
    static void TearDownTestSuite() { SetActivePlayerModules({}); }

protected:
    // Each pass is one frame of 0.02 s, so 40 frames simulate 0.8 s.
    static void RunFrames(int count)
    {
        for (int i = 0; i < count; i++)
            PlayerLoop(true);
    }

    // One module serves all the fixtures derived from this class, as a static member of the base
    // is not duplicated for them.
    static RuntimeModule s_Physics;
    // googletest builds a new fixture object for each test, after the suite's set-up, so this
    // guard starts when the managers and script assets already exist.
    DestroyNewGameObjects m_GameObjects;
    // Materials are not components and do not go away with a game object, so they need a guard of
    // their own. Members are destroyed in reverse order, which puts this one before m_GameObjects.
    DestroyNewObjectsOf m_Materials{ClassID(PhysicMaterial)};
};

RuntimeModule PhysicsScriptTest::s_Physics;

// ---------------------------------------------------------------------------
// Scenes run through the player loop.

struct SceneCase
{
    // The common part of two C# method names: "BodiesMeet" stands for Start_BodiesMeet and
    // Check_BodiesMeet. It also names the test instance, so it must be unique in its table and
    // made of letters, digits and underscores.
    const char* name;
    // Frames run between Start_ and Check_, at 0.02 s each.
    int frames;
    // The one error the scene may log (any number of times, at least once).
    const char* expectedError;
};

// googletest finds this overload through the namespace of SceneCase and prints a parameter by its
// name instead of dumping its bytes. It has to stay in the same namespace as the struct.
void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.name;
}

// Compared with CountExact, so a change of wording in the engine's message has to be repeated
// here.
const char* const kImmediateDestructionRefused =
    "Destroying object immediately is not permitted during physics trigger and contact callbacks. You must use "
    "Destroy instead.";

// The frame count has to cover the event and whatever Check_ waits for. FallsAndLands runs 90
// steps, or 1.8 s: about 32 for the fall, which leaves some 58 for the sphere to come to rest.
const SceneCase kSceneCases[] = {
    // A sphere falls 2 m (about 32 steps) and settles on a box.
    {"FallsAndLands", 90, nullptr},
    {"BodiesMeet", 40, nullptr},
    {"TriggerEntered", 60, nullptr},
    {"ForceModes", 4, nullptr},
    {"DestroyImmediateIsRefusedInCallbacks", 60, kImmediateDestructionRefused},
    {"ManyContactsSurviveCollections", 30, nullptr},
};

// The body is empty because the set-up comes from PhysicsScriptTest. Being a class of its own
// makes it a separate suite, with its own call of SetUpTestSuite.
class PhysicsScene : public PhysicsScriptTest, public ::testing::WithParamInterface<SceneCase>
{
};

TEST_P(PhysicsScene, RunsThroughThePlayerLoop)
{
    const SceneCase& c = GetParam();
    MonoClass* scenes = TestsAssembly().GetClass("PhysicsScenes");
    ASSERT_NE(nullptr, scenes);
    // Opened before Start_, so messages logged while the scene is being built count as well as
    // those from the frames and from Check_.
    LogCapture log;
    CallStatic(scenes, (std::string("Start_") + c.name).c_str());
    RunFrames(c.frames);
    CallStatic(scenes, (std::string("Check_") + c.name).c_str());
    if (c.expectedError == nullptr)
    {
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        // A scene without an expected error is finished here; going on would pass a null text to
        // CountExact.
        return;
    }
    // The refusal may come once per callback, so its number is left open, but none at all would
    // mean the destruction was not refused.
    EXPECT_LE(1, log.CountExact(c.expectedError, kError)) << log.Dump();
    // Nothing else may be logged: three refusals in a capture of three entries pass, three in a
    // capture of four fail.
    EXPECT_EQ(static_cast<size_t>(log.CountExact(c.expectedError, kError)), log.Count()) << log.Dump();
}

// The generator puts the scene's name in place of an index, so one scene can be picked with a
// filter such as Scenes/PhysicsScene.RunsThroughThePlayerLoop/BodiesMeet.
INSTANTIATE_TEST_SUITE_P(Scenes, PhysicsScene, ::testing::ValuesIn(kSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Turns the rows into the C# method names they stand for, two per row, so six scenes give twelve
// names to compare with PhysicsScenes. A scene added in C# alone would otherwise go unrun without
// notice.
TEST_F(PhysicsScriptTest, EverySceneIsRun)
{
    std::set<std::string> listed;
    for (const SceneCase& c : kSceneCases)
    {
        listed.insert(std::string("Start_") + c.name);
        listed.insert(std::string("Check_") + c.name);
    }
    ExpectEveryTestListed(TestsAssembly().GetClass("PhysicsScenes"), listed);
}

// ---------------------------------------------------------------------------
// C# tests without frames.

const char* const kInvalidVector = "Invalid parameter because it was infinity or nan.";

// Each row names a C# test method and lists the messages it is expected to log; an empty list
// expects none.
const ScriptCase kScriptCases[] = {
    {"SolverIterationCountIsClamped", {}},
    {"SettingsRoundTrip", {kInvalidVector}},
    {"IgnoreCollisionNeedsActiveColliders",
     {"Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision"}},
    {"OwnMaterialIsMadeOnce", {}},
    {"SharedMaterialGivesAnInstancePerCollider", {}},
    {"MaterialRowsForward", {kInvalidVector}},
    {"PrimitivesGetColliders", {}},
    {"RaycastFillsHitsInHeapMemory", {}},
    {"ColliderRows", {}},
    {"RigidbodyRowsForward", {}},
    {"DestroyedRigidbodyRaises", {}},
    {"ConstantForceVectorsRoundTrip", {kInvalidVector}},
};

class PhysicsScript : public PhysicsScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(PhysicsScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("PhysicsTests"), GetParam(), ClassID(PhysicMaterial));
}

INSTANTIATE_TEST_SUITE_P(Api, PhysicsScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

// The rows hold whole method names here, without Start_ or Check_, so the table can be handed over
// as it is.
TEST_F(PhysicsScriptTest, EveryTestIsListed)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("PhysicsTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// Queries, character controllers, wheels and joints (PhysicsWorldTests.cs).

const SceneCase kWorldSceneCases[] = {
    // About 4 s of walking at 2 m/s: up the step, then against the slope.
    {"CharacterClimbsStepAndStopsAtSlope", 300, nullptr},
    {"ControllerHitReachesScriptWithPush", 80, nullptr},
    // 1 s to settle on the suspension, 2 s of driving.
    {"FourWheelsDriveForward", 150, nullptr},
    {"HingeStopsAtLimit", 150, nullptr},
    {"JointBreaksAndTellsScripts", 40, nullptr},
};

class PhysicsWorldScene : public PhysicsScriptTest, public ::testing::WithParamInterface<SceneCase>
{
};

// Follows the same path as PhysicsScene, but against PhysicsWorldScenes and without reading
// expectedError: any captured message fails the scene, whatever its row says.
TEST_P(PhysicsWorldScene, RunsThroughThePlayerLoop)
{
    const SceneCase& c = GetParam();
    MonoClass* scenes = TestsAssembly().GetClass("PhysicsWorldScenes");
    ASSERT_NE(nullptr, scenes);
    LogCapture log;
    CallStatic(scenes, (std::string("Start_") + c.name).c_str());
    RunFrames(c.frames);
    CallStatic(scenes, (std::string("Check_") + c.name).c_str());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Scenes, PhysicsWorldScene, ::testing::ValuesIn(kWorldSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Two names per row again, so the five rows have to account for ten methods of PhysicsWorldScenes.
TEST_F(PhysicsScriptTest, EveryWorldSceneIsRun)
{
    std::set<std::string> listed;
    for (const SceneCase& c : kWorldSceneCases)
    {
        listed.insert(std::string("Start_") + c.name);
        listed.insert(std::string("Check_") + c.name);
    }
    ExpectEveryTestListed(TestsAssembly().GetClass("PhysicsWorldScenes"), listed);
}

// None of these rows expects a message, not even the one that passes non-finite input to the
// queries: such a query has to miss quietly.
const ScriptCase kWorldScriptCases[] = {
    {"RaycastReturnsTheClosestHit", {}}, {"RaycastAllAndOverlaps", {}},     {"RaycastHitTextureCoordinate", {}},
    {"QueriesMissOnNonFiniteInput", {}}, {"ColliderKindRowsRoundTrip", {}}, {"JointRowsRoundTrip", {}},
    {"DestroyedComponentsRaise", {}},
};

class PhysicsWorldScript : public PhysicsScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(PhysicsWorldScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("PhysicsWorldTests"), GetParam(), ClassID(PhysicMaterial));
}

INSTANTIATE_TEST_SUITE_P(Api, PhysicsWorldScript, ::testing::ValuesIn(kWorldScriptCases), ScriptCaseName);

TEST_F(PhysicsScriptTest, EveryWorldTestIsListed)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("PhysicsWorldTests"), kWorldScriptCases);
}

// ---------------------------------------------------------------------------
// Primitives as the runtime's start-up equips them.

// The material itself is checked by CreatePrimitiveTests, whose resource file
// holds it.
TEST_F(PhysicsScriptTest, PrimitivesGetARendererAndTheirCollider)
{
    struct Case
    {
        int type;
        int colliderClassID;
    };
    // Five primitives share four collider classes, because the cylinder is expected to carry a
    // capsule collider just as the capsule does.
    const Case cases[] = {
        {kPrimitiveSphere, ClassID(SphereCollider)},    {kPrimitiveCapsule, ClassID(CapsuleCollider)},
        {kPrimitiveCylinder, ClassID(CapsuleCollider)}, {kPrimitiveCube, ClassID(BoxCollider)},
        {kPrimitivePlane, ClassID(MeshCollider)},
    };
    for (const Case& c : cases)
    {
        // The assertions below look the same for every primitive, so the trace adds the type to a
        // failure. A failed ASSERT leaves the whole test, and later primitives are then not tried.
        SCOPED_TRACE(c.type);
        // Opened anew for each primitive, so a message is charged to the one that caused it.
        LogCapture log;
        Torvu::GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(nullptr, go);
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(1, renderer->GetMaterialCount());
        // Asking for the base class finds a collider of whatever kind is attached; the class ID
        // below then tells whether it is the right kind.
        Collider* collider = go->QueryComponent<Collider>();
        ASSERT_NE(nullptr, collider);
        EXPECT_EQ(c.colliderClassID, collider->GetClassID());
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

// ---------------------------------------------------------------------------
// The records as the engine writes them.

size_t ValueFieldOffset(MonoClass* klass, const char* name)
{
    // Returns a field's offset inside the unboxed value, which is what offsetof gives for the
    // native struct. A misspelt or missing name yields 0, itself a valid offset, so the
    // expectation below is what reports it.
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    EXPECT_NE(nullptr, field) << name;
    // Mono counts field offsets from the start of the boxed object, header included, even for
    // value types. With a 16-byte header on 64-bit, a field reported at 28 lies at 12 in the
    // value.
    return field != nullptr ? mono_field_get_offset(field) - sizeof(MonoObject) : 0;
}

// Guards the layouts that native and managed code share. A field moved or resized on one side only
// would be read as something else on the other.
TEST_F(PhysicsScriptTest, ManagedRecordsMatchTheNativeLayouts)
{
    const CommonMonoClasses& common = GetMonoManagerPtr()->GetCommonClasses();
    ASSERT_NE(nullptr, common.collision);
    ASSERT_NE(nullptr, common.contactPoint);
    ASSERT_NE(nullptr, common.raycastHit);

    MonoClass* hit = common.raycastHit;
    EXPECT_EQ(offsetof(RaycastHit, point), ValueFieldOffset(hit, "m_Point"));
    EXPECT_EQ(offsetof(RaycastHit, normal), ValueFieldOffset(hit, "m_Normal"));
    EXPECT_EQ(offsetof(RaycastHit, faceID), ValueFieldOffset(hit, "m_FaceID"));
    EXPECT_EQ(offsetof(RaycastHit, distance), ValueFieldOffset(hit, "m_Distance"));
    // The managed pair is a single field, so it is compared with the native U, the first of the
    // two components.
    EXPECT_EQ(offsetof(RaycastHit, barycentricU), ValueFieldOffset(hit, "m_UV"));
    // 64-bit: the collider reference sits at 40 and the record is 48 bytes.
    EXPECT_EQ(40u, ValueFieldOffset(hit, "m_Collider"));
    EXPECT_EQ(offsetof(RaycastHit, collider), ValueFieldOffset(hit, "m_Collider"));
    // mono_class_value_size also reports the alignment; the value is not checked here.
    uint32_t alignment = 0;
    EXPECT_EQ(static_cast<int>(sizeof(RaycastHit)), mono_class_value_size(hit, &alignment));

    // Two vectors of 12 bytes put the references at 24 and 32, so a contact takes 40 bytes.
    // ManagedContact below relies on these same offsets.
    EXPECT_EQ(0u, ValueFieldOffset(common.contactPoint, "m_Point"));
    EXPECT_EQ(12u, ValueFieldOffset(common.contactPoint, "m_Normal"));
    EXPECT_EQ(24u, ValueFieldOffset(common.contactPoint, "m_ThisCollider"));
    EXPECT_EQ(32u, ValueFieldOffset(common.contactPoint, "m_OtherCollider"));

    // The collision's fields in their order: relative velocity, body,
    // collider, contacts.
    const char* const order[] = {"m_RelativeVelocity", "m_Rigidbody", "m_Collider", "m_Contacts"};
    // Collision is a class, so its raw offsets still include the object header. That makes even
    // the first field's offset greater than 0, and the strict comparison holds from the first
    // round on.
    size_t previous = 0;
    for (const char* name : order)
    {
        MonoClassField* field = mono_class_get_field_from_name(common.collision, name);
        ASSERT_NE(nullptr, field) << name;
        EXPECT_LT(previous, mono_field_get_offset(field)) << name;
        previous = mono_field_get_offset(field);
    }
}

// The records that cross the wheel, controller and joint rows: every field
// of every managed record at the offset of its native mirror (the engine's
// own record where the generated rows copy it whole, the bindings' mirror
// where the hand rows convert it), and the sizes the generated code asserts
// on the native side.
TEST_F(PhysicsScriptTest, WheelAndJointRecordsMatchTheNativeLayouts)
{
    // One managed field and where its native mirror has it; the offset is that of the unboxed
    // value, as ValueFieldOffset returns it.
    struct Field
    {
        const char* record;
        const char* name;
        size_t offset;
    };
    const Field fields[] = {
        {"JointSpring", "spring", offsetof(JointSpring, spring)},
        {"JointSpring", "damper", offsetof(JointSpring, damper)},
        {"JointSpring", "targetPosition", offsetof(JointSpring, targetPosition)},
        {"JointMotor", "m_TargetVelocity", offsetof(MonoJointMotor, targetVelocity)},
        {"JointMotor", "m_Force", offsetof(MonoJointMotor, force)},
        {"JointMotor", "m_FreeSpin", offsetof(MonoJointMotor, freeSpin)},
        {"JointLimits", "m_Min", offsetof(JointLimits, min)},
        {"JointLimits", "m_MinBounce", offsetof(JointLimits, minBounce)},
        {"JointLimits", "m_MinHardness", offsetof(JointLimits, minHardness)},
        {"JointLimits", "m_Max", offsetof(JointLimits, max)},
        {"JointLimits", "m_MaxBounce", offsetof(JointLimits, maxBounce)},
        {"JointLimits", "m_MaxHardness", offsetof(JointLimits, maxHardness)},
        {"SoftJointLimit", "m_Limit", offsetof(SoftJointLimit, limit)},
        {"SoftJointLimit", "m_Bouncyness", offsetof(SoftJointLimit, bouncyness)},
        {"SoftJointLimit", "m_Spring", offsetof(SoftJointLimit, spring)},
        {"SoftJointLimit", "m_Damper", offsetof(SoftJointLimit, damper)},
        {"JointDrive", "m_Mode", offsetof(JointDrive, mode)},
        {"JointDrive", "m_PositionSpring", offsetof(JointDrive, positionSpring)},
        {"JointDrive", "m_PositionDamper", offsetof(JointDrive, positionDamper)},
        {"JointDrive", "m_MaximumForce", offsetof(JointDrive, maximumForce)},
        {"WheelFrictionCurve", "m_ExtremumSlip", offsetof(WheelFrictionCurve, extremumSlip)},
        {"WheelFrictionCurve", "m_ExtremumValue", offsetof(WheelFrictionCurve, extremumValue)},
        {"WheelFrictionCurve", "m_AsymptoteSlip", offsetof(WheelFrictionCurve, asymptoteSlip)},
        {"WheelFrictionCurve", "m_AsymptoteValue", offsetof(WheelFrictionCurve, asymptoteValue)},
        {"WheelFrictionCurve", "m_StiffnessFactor", offsetof(WheelFrictionCurve, stiffnessFactor)},
        {"WheelHit", "m_Point", offsetof(MonoWheelHit, point)},
        {"WheelHit", "m_Normal", offsetof(MonoWheelHit, normal)},
        {"WheelHit", "m_ForwardDir", offsetof(MonoWheelHit, forwardDir)},
        {"WheelHit", "m_SidewaysDir", offsetof(MonoWheelHit, sidewaysDir)},
        {"WheelHit", "m_Force", offsetof(MonoWheelHit, force)},
        {"WheelHit", "m_ForwardSlip", offsetof(MonoWheelHit, forwardSlip)},
        {"WheelHit", "m_SidewaysSlip", offsetof(MonoWheelHit, sidewaysSlip)},
        {"WheelHit", "m_Collider", offsetof(MonoWheelHit, collider)},
    };
    // The size catches padding or a trailing field that the offsets alone would not show.
    struct Record
    {
        const char* name;
        size_t size;
        // Has to equal the number of rows the record has in the table above; the seven counts add
        // up to its 33 rows. A new managed field needs a row there and a higher count here.
        int fieldCount;
    };
    const Record records[] = {
        {"JointSpring", sizeof(JointSpring), 3}, {"JointMotor", sizeof(MonoJointMotor), 3},
        {"JointLimits", sizeof(JointLimits), 6}, {"SoftJointLimit", sizeof(SoftJointLimit), 4},
        {"JointDrive", sizeof(JointDrive), 4},   {"WheelFrictionCurve", sizeof(WheelFrictionCurve), 5},
        {"WheelHit", sizeof(MonoWheelHit), 8},
    };
    MonoManager* manager = GetMonoManagerPtr();
    for (const Record& record : records)
    {
        SCOPED_TRACE(record.name);
        MonoClass* klass = manager->GetBuiltinMonoClass(record.name);
        ASSERT_NE(nullptr, klass);
        uint32_t alignment = 0;
        EXPECT_EQ(static_cast<int>(record.size), mono_class_value_size(klass, &alignment));
        // The table names every instance field the managed record has.
        int managedFields = 0;
        // Must start as null: mono_class_get_fields keeps its position in it and returns null
        // after the last field, which ends the loop.
        void* iterator = nullptr;
        // Static fields, constants among them, take no room in a record, so they are left out of
        // the count.
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
                managedFields++;
        EXPECT_EQ(record.fieldCount, managedFields);
    }
    for (const Field& field : fields)
    {
        MonoClass* klass = manager->GetBuiltinMonoClass(field.record);
        ASSERT_NE(nullptr, klass) << field.record;
        EXPECT_EQ(field.offset, ValueFieldOffset(klass, field.name)) << field.record << "." << field.name;
    }

    // The controller hit is a class the bindings fill by field name (no
    // native mirror): its fields in their order, push a 16-bit boolean.
    MonoClass* controllerHit = manager->GetCommonClasses().controllerColliderHit;
    ASSERT_NE(nullptr, controllerHit);
    const char* const order[] = {"m_Controller",    "m_Collider",   "m_Point", "m_Normal",
                                 "m_MoveDirection", "m_MoveLength", "m_Push"};
    size_t previous = 0;
    // As with the collision above, only the order is checked, since this class is filled by name
    // and no native offset depends on it.
    for (const char* name : order)
    {
        MonoClassField* field = mono_class_get_field_from_name(controllerHit, name);
        ASSERT_NE(nullptr, field) << name;
        EXPECT_LT(previous, mono_field_get_offset(field)) << name;
        previous = mono_field_get_offset(field);
    }
    // Offsets say nothing about a field's width, so the type is checked by itself: a one-byte
    // boolean here would be overrun by a two-byte write.
    EXPECT_EQ(MONO_TYPE_I2,
              mono_type_get_type(mono_field_get_type(mono_class_get_field_from_name(controllerHit, "m_Push"))));
}

// The hit and contact layouts are compared when the engine assembly's
// classes are set up, with one report; a mismatch then makes every query miss
// (RaycastAll an empty array) and every contact conversion fail, silently.
TEST_F(PhysicsScriptTest, RecordLayoutsAreComparedOnceAtSetup)
{
    // Checked first, so that GetService below is not called for a service that was never
    // installed.
    ASSERT_TRUE(IsServiceInstalled<CommonMonoClassesListener>());
    CommonMonoClassesListener& listener = GetService<CommonMonoClassesListener>();
    // Calls the listener directly, as a setup would, without touching the classes the MonoManager
    // holds. The reference taken below therefore still shows the real classes while the listener
    // has been given wrong ones.
    auto rebuilt = [&listener](const CommonMonoClasses& classes) { listener.CommonClassesRebuilt(classes); };
    const CommonMonoClasses& common = GetMonoManagerPtr()->GetCommonClasses();
    ASSERT_TRUE(common.raycastHit != nullptr && common.contactPoint != nullptr);

    // A unit box at the origin, 5 ahead of the ray.
    CreateGameObject("Box", "Transform", "BoxCollider", nullptr);
    // The box's centre is 5 ahead and its near face 4.5 ahead, so the ray starts outside it.
    const Vector3f origin(0.0F, 0.0F, -5.0F);
    const Vector3f forward(0.0F, 0.0F, 1.0F);
    const float infinity = std::numeric_limits<float>::infinity();
    // Shows that the ray does hit while the layouts match; without this, the empty results below
    // could just as well come from a badly aimed ray. The infinite distance and the mask of -1,
    // with all bits set, exclude nothing.
    MonoArray* hits = Physics_CUSTOM_RaycastAll(origin, forward, infinity, -1);
    ASSERT_NE(nullptr, hits);
    ASSERT_EQ(1u, mono_array_length(hits));

    // Classes of a setup whose records do not match: each swapped for the
    // other's.
    struct PutBack
    {
        CommonMonoClassesListener& listener;
        const CommonMonoClasses& common;
        // Gives the listener the real classes back even when a failed ASSERT leaves the test
        // early. Otherwise queries would go on missing in the tests that run later in the process.
        ~PutBack() { listener.CommonClassesRebuilt(common); }
    } putBack{listener, common};
    // Works on a copy, so only the two swapped entries differ and the manager's own set stays as
    // it was.
    CommonMonoClasses mismatched = common;
    mismatched.raycastHit = common.contactPoint;
    mismatched.contactPoint = common.raycastHit;
    {
        // This capture covers the notification alone: the report has to come from there and not
        // from a later query.
        LogCapture log;
        rebuilt(mismatched);
        EXPECT_TRUE(log.Contains("The managed RaycastHit")) << log.Dump();
        EXPECT_TRUE(log.Contains("The managed ContactPoint")) << log.Dump();
    }
    {
        LogCapture log;
        // Two rounds, since a report made at the first use only, or at each use, has to show up in
        // this second capture as well.
        for (int i = 0; i < 2; i++)
        {
            MonoArray* none = Physics_CUSTOM_RaycastAll(origin, forward, infinity, -1);
            ASSERT_NE(nullptr, none);
            EXPECT_EQ(0u, mono_array_length(none));
            // The empty array must still have RaycastHit elements, because the C# caller receives
            // it as a RaycastHit array. The listener was given ContactPoint in that place, so this
            // also shows that the wrong class is not used for the result.
            EXPECT_EQ(common.raycastHit,
                      mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(none))));
            RaycastHit hit = {};
            EXPECT_EQ(0, Physics_CUSTOM_Internal_Raycast(origin, forward, &hit, infinity, -1));
            Collision record;
            EXPECT_EQ(nullptr, gContactMessageConverter(&record));
        }
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }

    LogCapture log;
    // putBack acts only at the end of the scope, so the classes are restored here by hand to show
    // that a mismatch does not stick: the same ray finds the box again and nothing is logged. The
    // second restore at the end hands over the same classes.
    rebuilt(common);
    EXPECT_EQ(1u, mono_array_length(Physics_CUSTOM_RaycastAll(origin, forward, infinity, -1)));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// A plain holder that ReadCollision fills field by field, so its own layout does not have to match
// the managed class.
struct ManagedCollision
{
    Vector3f relativeVelocity;
    MonoObject* rigidbody;
    MonoObject* collider;
    MonoArray* contacts;
};

// Looks the fields up by name on the object's own class. mono_field_get_value copies the vector's
// value but only the pointer for a reference, so the other members are the managed objects
// themselves. The argument must not be null.
ManagedCollision ReadCollision(MonoObject* collision)
{
    ManagedCollision result = {};
    MonoClass* klass = mono_object_get_class(collision);
    mono_field_get_value(collision, mono_class_get_field_from_name(klass, "m_RelativeVelocity"),
                         &result.relativeVelocity);
    mono_field_get_value(collision, mono_class_get_field_from_name(klass, "m_Rigidbody"), &result.rigidbody);
    mono_field_get_value(collision, mono_class_get_field_from_name(klass, "m_Collider"), &result.collider);
    mono_field_get_value(collision, mono_class_get_field_from_name(klass, "m_Contacts"), &result.contacts);
    return result;
}

// Unlike ManagedCollision, this is laid directly over the elements of a managed array, so the
// order and sizes of its members are fixed: 12, 12, 8 and 8 bytes, as
// ManagedRecordsMatchTheNativeLayouts checks.
struct ManagedContact
{
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};

// A record built by hand, delivered to each side: the receiver sees the
// other side's body and collider, its own view of the relative velocity and
// of every normal, and its own collider first in every contact.
TEST_F(PhysicsScriptTest, CollisionRecordIsConvertedForEachSide)
{
    // The converter is called through a function pointer, so a missing one has to stop the test
    // here.
    ASSERT_NE(nullptr, gContactMessageConverter);
    // The component names are a variable argument list that the closing nullptr ends. Only First
    // has a rigidbody, which lets the test tell the two receivers apart by the body they see.
    Torvu::GameObject& first = CreateGameObject("First", "Transform", "Rigidbody", "SphereCollider", nullptr);
    Torvu::GameObject& second = CreateGameObject("Second", "Transform", "BoxCollider", nullptr);
    Rigidbody* body = first.QueryComponent<Rigidbody>();
    Collider* firstCollider = first.QueryComponent<SphereCollider>();
    Collider* secondCollider = second.QueryComponent<BoxCollider>();
    ASSERT_TRUE(body != nullptr && firstCollider != nullptr && secondCollider != nullptr);

    Collision record;
    record.events = 2;
    record.rigidbodies[0] = body;
    record.colliders[0] = firstCollider;
    record.colliders[1] = secondCollider;
    record.relativeVelocity = Vector3f(1.0F, -2.0F, 0.0F);
    // The contacts differ in both point and normal, so a conversion that repeated or swapped
    // entries would fail. Their colliders are stored with side 0's first.
    record.contacts.push_back({{firstCollider, secondCollider}, Vector3f(0, 1, 2), Vector3f(0, -1, 0)});
    record.contacts.push_back({{firstCollider, secondCollider}, Vector3f(3, 4, 5), Vector3f(1, 0, 0)});

    // What one receiver should find in the converted object.
    struct Side
    {
        bool flipped;
        MonoObject* otherBody;
        Collider* own;
        Collider* other;
        Vector3f relativeVelocity;
        // The stored normals are side 0's view, hence 1 for that side; side 1 gets them negated,
        // so (0, -1, 0) arrives as (0, 1, 0).
        float normalSign;
    };
    // Velocity and normals change sign on opposite sides. Side 0 gets (1, -2, 0) as (-1, 2, -0)
    // with the normals as stored; side 1 gets the velocity as stored with the normals negated.
    // Side 0 expects a null body because Second has no rigidbody.
    const Side sides[] = {
        {false, nullptr, firstCollider, secondCollider, Vector3f(-1.0F, 2.0F, -0.0F), 1.0F},
        {true, ObjectToMonoObjectImpl(body), secondCollider, firstCollider, Vector3f(1.0F, -2.0F, 0.0F), -1.0F},
    };
    for (const Side& side : sides)
    {
        SCOPED_TRACE(side.flipped ? "side 1 receives" : "side 0 receives");
        // The same record is converted for both sides with only this flag changed, so the
        // conversion must leave its contents alone; the contacts are compared with the record
        // again below.
        record.flipped = side.flipped;
        MonoObject* converted = gContactMessageConverter(&record);
        ASSERT_NE(nullptr, converted);
        const ManagedCollision collision = ReadCollision(converted);
        EXPECT_EQ(side.relativeVelocity, collision.relativeVelocity);
        EXPECT_EQ(side.otherBody, collision.rigidbody);
        // Compares pointers, so the conversion has to deliver the same managed object for the
        // collider that ObjectToMonoObjectImpl returns here, not an equal one.
        EXPECT_EQ(ObjectToMonoObjectImpl(side.other), collision.collider);
        ASSERT_NE(nullptr, collision.contacts);
        ASSERT_EQ(2u, mono_array_length(collision.contacts));
        for (size_t i = 0; i < 2; i++)
        {
            // The elements are values stored inline, so the stride passed is the size of a whole
            // contact, 40 bytes on 64-bit, and not that of a reference.
            const ManagedContact& contact = *reinterpret_cast<ManagedContact*>(
                mono_array_addr_with_size(collision.contacts, sizeof(ManagedContact), i));
            EXPECT_EQ(record.contacts[i].point, contact.point) << i;
            EXPECT_EQ(record.contacts[i].normal * side.normalSign, contact.normal) << i;
            EXPECT_EQ(ObjectToMonoObjectImpl(side.own), contact.thisCollider) << i;
            EXPECT_EQ(ObjectToMonoObjectImpl(side.other), contact.otherCollider) << i;
        }
    }
    // The relative velocity's sign bits are flipped, zeros included.
    record.flipped = false;
    // An all-zero velocity separates flipping the sign from subtracting from zero: 0 - 0 gives 0,
    // while a flipped sign gives -0.
    record.relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    const ManagedCollision zero = ReadCollision(gContactMessageConverter(&record));
    // 0 and -0 compare equal as floats, so an ordinary comparison, like the one in the loop above,
    // cannot see the difference; signbit can.
    EXPECT_TRUE(std::signbit(zero.relativeVelocity.x) && std::signbit(zero.relativeVelocity.z));
}

} // namespace
