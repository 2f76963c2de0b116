/*
 * These tests load engine assemblies into a scoped MonoManager and check the table of classes and
 * methods that GetCommonClasses returns. One group reads the captured log to see which lookups
 * were reported as missing, and the other reads the table's pointers directly. The log capture has
 * to exist before the load, since the reports are written while the assemblies load. Slot 0 of the
 * manager's assembly names selects the engine assembly, so a test can swap in a smaller or
 * nonexistent one and load again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace common_mono_classes_tests
{
namespace
{
// Builds the whole message, not a fragment, because the test compares complete strings.
// MissingClass("Rect") gives "Mono Class Rect couldn't be found! This might lead to random crashes
// later on!".
std::string MissingClass(const char* name)
{
    return std::string("Mono Class ") + name + " couldn't be found! This might lead to random crashes later on!";
}

// Same idea for a helper method: the class name comes first, then the method name, with the same
// ending as the class message.
std::string MissingMethod(const char* className, const char* methodName)
{
    return std::string("Mono Class ") + className + " and method " + methodName +
           " couldn't be found! This might lead to random crashes later on!";
}
} // namespace

// Checks the full sequence of reports, so adding, dropping or reordering a lookup that fails here
// requires the same change in the list below.
TEST(CommonMonoClasses, MissingClassesAndMethodsAreReportedInLookupOrder)
{
    ScopedMonoManager manager;
    // An engine assembly with nothing but Object and GameObject.
    manager->SetAssemblyName(0, GetTestAssemblyPath("TorvuEngineMinimal.dll"), "Torvu Engine Special");
    // Created after the name is set and before the load, so the entries compared below are those
    // of this load.
    LogCapture log;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager->LoadAllNecessaryAssemblies());

    std::vector<std::string> expected;
    // The names stand in lookup order. The comparison at the end is between whole vectors, so a
    // swapped pair fails just as a missing name does.
    for (const char* name : {"Component",
                             "ScriptableObject",
                             "Vector2",
                             "Vector3",
                             "Vector4",
                             "Rect",
                             "Quaternion",
                             "Matrix4x4",
                             "Resolution",
                             "Particle",
                             "Color",
                             "RaycastHit",
                             "AnimationState",
                             "RefCounted",
                             "Collider",
                             "Camera",
                             "RenderTexture",
                             "LayerMask",
                             "WaitForSeconds",
                             "WaitForFixedUpdate",
                             "WaitForEndOfFrame",
                             "WWW",
                             "Mesh",
                             "Coroutine",
                             "Collision",
                             "ContactPoint",
                             "ControllerColliderHit",
                             "ControllerControllerHit",
                             "Event",
                             "HideInInspector",
                             "SerializePrivateVariables",
                             "RPC",
                             "HostData",
                             "BitStream",
                             "GUIStyle",
                             "NetworkPlayer",
                             "NetworkViewID",
                             "NetworkMessageInfo",
                             "AnimationCurve",
                             "BoneWeight"})
        expected.push_back(MissingClass(name));
    // The method lookups fall between two runs of class lookups, which is why the class names are
    // split over two loops. A missing method is reported on its own line, so SetupCoroutine
    // appears twice.
    expected.push_back(MissingMethod("SetupCoroutine", "InvokeMember"));
    expected.push_back(MissingMethod("SetupCoroutine", "InvokeStatic"));
    expected.push_back(MissingMethod("AttributeHelperEngine", "GetRequiredComponents"));
    expected.push_back(MissingMethod("AttributeHelperEngine", "CheckIsEditorScript"));
    expected.push_back(MissingMethod("StackTraceUtility", "ExtractStackTrace"));
    expected.push_back(MissingMethod("StackTraceUtility", "ExtractStringFromException"));
    for (const char* name : {"DetailPrototype", "TreePrototype", "TreeInstance", "SplatPrototype", "RenderBeforeQueues",
                             "AnimationEvent", "Keyframe"})
        expected.push_back(MissingClass(name));
    // This lookup comes last, apart from the two other StackTraceUtility methods, so it can't be
    // merged with them.
    expected.push_back(MissingMethod("StackTraceUtility", "SetProjectFolder"));

    std::vector<std::string> logged;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        logged.push_back(entry.message);
        // Each report must be an error tied to the manager by instance ID, with no context object.
        // The message is streamed so that a failure names the entry.
        EXPECT_EQ(kError, entry.mode) << entry.message;
        EXPECT_EQ(manager->GetInstanceID(), entry.identifier) << entry.message;
        EXPECT_EQ(nullptr, entry.context) << entry.message;
    }
    EXPECT_EQ(expected, logged);

    // Missing entries are left null and the load still returns kEverythingLoaded, so code that
    // uses the table can meet null pointers after a successful load.
    const CommonMonoClasses& common = manager->GetCommonClasses();
    EXPECT_NE(nullptr, common.object);
    EXPECT_EQ(nullptr, common.component);
    EXPECT_EQ(nullptr, common.invokeMember);
    // The class library's classes do not depend on the engine assembly.
    for (MonoClass* klass : {common.enumClass, common.iEnumerator, common.uInt16, common.uInt32, common.int16,
                             common.int32, common.byte, common.systemString, common.floatSingle, common.floatDouble})
        EXPECT_NE(nullptr, klass);
}

// The counterpart of the minimal assembly: with the full engine assembly the same fields must be
// filled.
TEST(CommonMonoClasses, EngineAssemblyProvidesTheRuntimesOwnClasses)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    const CommonMonoClasses& common = manager->GetCommonClasses();

    // The field must be the same class the manager maps to the class ID. Two null pointers would
    // compare equal too, so the next check rules that out.
    EXPECT_EQ(manager->ClassIDToMonoClass(ClassID(MonoBehaviour)), common.monoBehaviour);
    EXPECT_NE(nullptr, common.monoBehaviour);
    for (MonoClass* klass : {common.component, common.scriptableObject, common.vector2, common.vector3, common.vector4,
                             common.quaternion, common.color, common.waitForSeconds, common.waitForFixedUpdate,
                             common.waitForEndOfFrame, common.coroutine, common.object, common.hideInInspector,
                             common.serializePrivateVariables, common.rpc, common.renderBeforeQueues})
        EXPECT_NE(nullptr, klass);
    for (MonoMethod* method : {common.invokeMember, common.invokeStatic, common.getRequiredComponents,
                               common.checkIsEditorScript, common.extractStackTrace, common.extractStringFromException})
        EXPECT_NE(nullptr, method);
    // Looking the class up by name and namespace must give the same pointer as the table, so the
    // two can be compared by address.
    EXPECT_EQ(manager->GetMonoClass("Object", kEngineNameSpace), common.object);
}

// The engine assembly holds every class and helper method the table asks
// for, so loading it logs no missing one.
TEST(CommonMonoClasses, TheEngineAssemblyLacksNone)
{
    ScopedMonoManager manager;
    LogCapture log;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    // Searches for the ending shared by the class and method messages, so one test covers both
    // kinds and unrelated log lines don't matter.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(std::string::npos, entry.message.find("couldn't be found!")) << entry.message;
    EXPECT_NE(nullptr, manager->GetCommonClasses().controllerControllerHit);
}

// Covers lookups that must not be mentioned in the log even though nothing else in the test says
// whether they succeeded.
TEST(CommonMonoClasses, OptionalMethodsAreLeftOutSilently)
{
    ScopedMonoManager manager;
    LogCapture log;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    for (const LogCapture::Entry& entry : log.Entries())
    {
        // These are substring searches over whole messages. The blank in "GUI " keeps it from
        // matching GUIStyle, while "Int32" also matches UInt32.
        for (const char* name : {"GUIUtility", "GUI ", "Terrain", "IEnumerator", "Int32"})
            EXPECT_EQ(std::string::npos, entry.message.find(name)) << entry.message;
    }
}

// Runs three loads on one manager: minimal, full, then a path that doesn't exist. The component
// field goes from null to set and back to null, which shows that a load doesn't keep pointers from
// the one before.
TEST(CommonMonoClasses, AreRefilledByEveryLoad)
{
    ScopedMonoManager manager;
    manager->SetAssemblyName(0, GetTestAssemblyPath("TorvuEngineMinimal.dll"), "Torvu Engine Special");
    manager->LoadAllNecessaryAssemblies();
    // An assert, because the check after the second load proves a refill only if the field was
    // null before it.
    ASSERT_EQ(nullptr, manager->GetCommonClasses().component);

    manager->SetAssemblyName(0, gTorvuEngineDLL, "Torvu Engine Special");
    manager->LoadAllNecessaryAssemblies();
    EXPECT_NE(nullptr, manager->GetCommonClasses().component);
    EXPECT_EQ(manager->GetMonoClass("Object", kEngineNameSpace), manager->GetCommonClasses().object);

    // The load's result is not checked here, only the table it leaves behind.
    manager->SetAssemblyName(0, "/nonexistent/TorvuEngine.dll", "Torvu Engine Special");
    manager->LoadAllNecessaryAssemblies();
    EXPECT_EQ(nullptr, manager->GetCommonClasses().component);
    // Even a class library entry is null now, unlike after the minimal assembly, where int32 was
    // still found. A failed engine load therefore empties more than the engine's own entries.
    EXPECT_EQ(nullptr, manager->GetCommonClasses().int32);
}

} // namespace common_mono_classes_tests
