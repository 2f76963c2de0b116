/*
 * Covers creating and destroying objects the way scripts ask for it: game objects, components
 * added by name, scriptable objects, and delayed or immediate destruction. The destruction tests
 * keep instance IDs and ask Object::IDToPointer whether an object still exists, since a pointer to
 * a destroyed object must not be used. Scheduled destruction takes effect only when a FrameDriver
 * runs frames. LogCapture is opened after the setup it should not see, so that exact message
 * counts hold.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Mono/MessagingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace messaging_creation_tests
{
namespace
{
typedef std::vector<std::string> Lines;

// The return value is the number found and the list itself is dropped. Tests compare the number
// before and after a step, so behaviours that already exist do not matter.
int CountScriptBehaviours()
{
    std::vector<int> found;
    return Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &found);
}

int ReadIntField(MonoObject* object, const char* name)
{
    int value = 0;
    mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), &value);
    return value;
}
} // namespace

TEST_F(MessagingTest, CreatedGameObjectsHaveATransformAndAName)
{
    // A null name gives the default name, while an empty string is kept as an empty name.
    Torvu::GameObject& unnamed = MonoCreateGameObject(nullptr);
    EXPECT_STREQ("New Game Object", unnamed.GetName());
    Torvu::GameObject& named = MonoCreateGameObject(MonoStringNew("Named \xC3\xA9"));
    EXPECT_STREQ("Named \xC3\xA9", named.GetName());
    Torvu::GameObject& empty = MonoCreateGameObject(MonoStringNew(""));
    EXPECT_STREQ("", empty.GetName());
    for (Torvu::GameObject* gameObject : {&unnamed, &named, &empty})
    {
        EXPECT_TRUE(gameObject->IsActive());
        // The Transform is the only component of a new object, so the first one added afterwards
        // gets index 1.
        ASSERT_EQ(1, gameObject->GetComponentCount());
        EXPECT_EQ(ClassID(Transform), gameObject->GetComponentClassIDAtIndex(0));
    }
}

TEST_F(MessagingTest, AddComponentByNameReturnsTheWrapperOrWarns)
{
    Torvu::GameObject& gameObject = NewNode("Target");
    struct Case
    {
        const char* name;
        const char* added;
        const char* warning;
    };
    // All cases work on the same game object, so components pile up. LookupOther has to stay
    // first, because the cast after the loop takes the component at index 1, right behind the
    // Transform, to be that script.
    const Case cases[] = {
        {"LookupOther", "Target.LookupOther", nullptr},
        {"Camera", "Target.Camera", nullptr},
        {"TorvuEngine.Rigidbody", "Target.Rigidbody", nullptr},
        {"Transform", "null",
         "Can't add component 'Transform' to Target because such a component is already added to the game object!"},
        {"NoSuchClass", "null", "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {"Material", "null", "Can't add component because 'Material' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MonoObject* added = MonoAddComponent(gameObject, MonoStringNew(c.name));
        EXPECT_EQ(c.added, Label(added));
        if (c.warning == nullptr)
        {
            EXPECT_EQ(0u, log.Count());
            continue;
        }
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.warning, log.Entries()[0].message);
        EXPECT_EQ(kWarning, log.Entries()[0].mode);
        EXPECT_EQ(&gameObject, log.Entries()[0].context);
    }
    // A script component's wrapper is its instance.
    MonoBehaviour* script = static_cast<MonoBehaviour*>(&gameObject.GetComponentAtIndex(1));
    // The lookup by class name must return the very object the behaviour holds, not a second
    // wrapper for it.
    EXPECT_EQ(script->GetInstance(), MonoGetComponentImplementation(gameObject, std::string("LookupOther")));
}

TEST_F(MessagingTest, ScriptableObjectsAreCreatedResetAndAwake)
{
    LogCapture log;
    MonoBehaviour* asset = CreateScriptableObject(std::string("LookupAsset"));
    ASSERT_NE(nullptr, asset);
    // A scriptable object is a MonoBehaviour that belongs to no game object, so code that handles
    // behaviours has to allow for null here.
    EXPECT_EQ(nullptr, asset->GetGameObjectPtr());
    ASSERT_NE(nullptr, asset->GetInstance());
    EXPECT_EQ(GetScriptClass("LookupAsset"), mono_object_get_class(asset->GetInstance()));
    EXPECT_EQ(1, ReadIntField(asset->GetInstance(), "awakeCount"));
    EXPECT_EQ(0u, log.Count());

    // The overload that takes a managed string returns the managed instance instead of the
    // behaviour. Its non-zero ID shows that an engine object stands behind it.
    MonoObject* instance = CreateScriptableObject(MonoStringNew("LookupDerivedAsset"));
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(GetScriptClass("LookupDerivedAsset"), mono_object_get_class(instance));
    EXPECT_NE(0, GetWrapperInstanceID(instance));
    EXPECT_EQ(1, ReadIntField(instance, "awakeCount"));
}

TEST_F(MessagingTest, ScriptableObjectCreationFailuresAreLogged)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    // The name goes into the message unchanged, so the empty name leaves two spaces in a row.
    const Case cases[] = {
        {"NoSuchScript", "Instance of NoSuchScript couldn't be created because there is no script with that name."},
        {"LookupOther",
         "Instance of LookupOther couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"", "Instance of  couldn't be created because there is no script with that name."},
    };
    const int before = CountScriptBehaviours();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(nullptr, CreateScriptableObject(std::string(c.name)));
        EXPECT_EQ(nullptr, CreateScriptableObject(MonoStringNew(c.name)));
        // Both overloads fail with the same text, which makes two exact matches. The total of 2
        // then rules out any further message.
        EXPECT_EQ(2, log.CountExact(c.message, kError));
        EXPECT_EQ(2u, log.Count());
        for (const LogCapture::Entry& entry : log.Entries())
        {
            EXPECT_EQ(nullptr, entry.context);
        }
    }
    // An unchanged number shows that a failed creation leaves no half-made behaviour behind.
    EXPECT_EQ(before, CountScriptBehaviours());
}

TEST_F(MessagingTest, ManagedConstructionGetsAnEngineBehaviour)
{
    MonoObject* instance = mono_object_new(mono_domain_get(), GetScriptClass("LookupAsset"));
    // The second argument pins the object. Its raw pointer is used across calls that can allocate,
    // so the collector must neither move nor free it until the handle is released at the end.
    const uint32_t handle = mono_gchandle_new(instance, 1);
    LogCapture log;
    const int before = CountScriptBehaviours();
    CreateEngineScriptableObject(instance);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(before + 1, CountScriptBehaviours());
    // The ID is the link from the managed object to its engine object, and the lookup below needs
    // it to be non-zero.
    ASSERT_NE(0, GetWrapperInstanceID(instance));
    Object* object = Object::IDToPointer(GetWrapperInstanceID(instance));
    ASSERT_NE(nullptr, object);
    ASSERT_TRUE(object->IsDerivedFrom(ClassID(MonoBehaviour)));
    // The instance is adopted, not constructed again, and awake.
    EXPECT_EQ(instance, static_cast<MonoBehaviour*>(object)->GetInstance());
    EXPECT_EQ(1, ReadIntField(instance, "awakeCount"));

    // Instances the engine made are left alone.
    CreateEngineScriptableObject(instance);
    EXPECT_EQ(before + 1, CountScriptBehaviours());
    EXPECT_EQ(1, ReadIntField(instance, "awakeCount"));
    mono_gchandle_free(handle);
}

TEST_F(MessagingTest, ManagedConstructionFailuresAreLogged)
{
    struct Case
    {
        MonoClass* klass;
        const char* message;
    };
    // The first case passes no instance at all. The second class can be found in its assembly but
    // is not known as a script, and the third is a known script with the wrong base class.
    const Case cases[] = {
        {nullptr, "Instance couldn't be created because type was null."},
        {GetTestMonoManager().GetMonoClass("UnlistedAsset", "MessagingTests"),
         "Instance of UnlistedAsset couldn't be created because there is no script with that name."},
        {GetScriptClass("LookupOther"),
         "Instance of LookupOther couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    const int before = CountScriptBehaviours();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        MonoObject* instance = c.klass ? mono_object_new(mono_domain_get(), c.klass) : nullptr;
        LogCapture log;
        CreateEngineScriptableObject(instance);
        EXPECT_EQ(1, log.CountExact(c.message, kError));
        EXPECT_EQ(1u, log.Count());
        if (instance != nullptr)
        {
            // A refused instance stays unlinked, so its ID is still 0.
            EXPECT_EQ(0, GetWrapperInstanceID(instance));
        }
    }
    EXPECT_EQ(before, CountScriptBehaviours());
}

// ---------------------------------------------------------------------------

TEST_F(MessagingTest, DestroyWaitsForTheDelayThenRemovesTheComponent)
{
    Torvu::GameObject& gameObject = NewNode("Owner");
    MonoBehaviour* script = AddScript(gameObject, "LookupOther");
    const int scriptID = script->GetInstanceID();
    FrameDriver frames(*m_Time);
    frames.RunFrame();

    // At 0.02 s a frame the delay of 2 s is 100 frames. After 95 frames, 1.9 s, the script must
    // still be there, and after 105 frames, 2.1 s, it must be gone. The margin of five frames on
    // each side keeps float rounding at the exact boundary from deciding the result.
    DestroyObjectMono(PPtr<Object>(script), 2.0F);
    // Frames are 0.02 s apart.
    frames.RunFrames(95);
    ASSERT_NE(nullptr, Object::IDToPointer(scriptID));
    EXPECT_EQ(2, gameObject.GetComponentCount());
    frames.RunFrames(10);
    EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
    // What is left is the Transform: only the component was destroyed, not its owner.
    EXPECT_EQ(1, gameObject.GetComponentCount());
}

TEST_F(MessagingTest, DestroyWithoutDelayWaitsForTheNextPass)
{
    Torvu::GameObject& gameObject = NewNode("Owner");
    MonoBehaviour* script = AddScript(gameObject, "LookupOther");
    const int scriptID = script->GetInstanceID();
    Torvu::GameObject& other = NewGameObject("Other");
    const int otherID = other.GetInstanceID();

    // A delay of zero is still scheduled, not immediate, so both objects can be looked up until
    // the next frame has run. This holds for a component and for a whole game object.
    DestroyObjectMono(PPtr<Object>(script), 0.0F);
    DestroyObjectMono(PPtr<Object>(&other), 0.0F);
    EXPECT_NE(nullptr, Object::IDToPointer(scriptID));
    EXPECT_NE(nullptr, Object::IDToPointer(otherID));
    FrameDriver frames(*m_Time);
    frames.RunFrame();
    EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
    EXPECT_EQ(nullptr, Object::IDToPointer(otherID));
    EXPECT_EQ(1, gameObject.GetComponentCount());
}

TEST_F(MessagingTest, DestroyImmediateRemovesAtOnce)
{
    Torvu::GameObject& gameObject = NewNode("Owner");
    MonoBehaviour* script = AddScript(gameObject, "LookupOther");
    const int scriptID = script->GetInstanceID();
    DestroyObjectMonoImmediate(PPtr<Object>(script), false);
    // No frame is run in this test, so the object has to be gone by the time the call returns.
    EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
    EXPECT_EQ(1, gameObject.GetComponentCount());

    const int gameObjectID = gameObject.GetInstanceID();
    DestroyObjectMonoImmediate(PPtr<Object>(&gameObject), true);
    EXPECT_EQ(nullptr, Object::IDToPointer(gameObjectID));
}

TEST_F(MessagingTest, DestroyOfNothingDoesNothing)
{
    // There are two kinds of nothing here: a PPtr without a target, and one holding the ID of an
    // object already destroyed. Both are ignored without a log message, with or without a delay.
    Torvu::GameObject& gone = NewGameObject("Gone");
    const int goneID = gone.GetInstanceID();
    DestroyObject(&gone);
    LogCapture log;
    DestroyObjectMono(PPtr<Object>(), 0.0F);
    DestroyObjectMono(PPtr<Object>(goneID), 1.0F);
    DestroyObjectMonoImmediate(PPtr<Object>(), false);
    DestroyObjectMonoImmediate(PPtr<Object>(goneID), false);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(MessagingTest, RequiredComponentsRefuseToBeDestroyed)
{
    Torvu::GameObject& gameObject = NewNode("Owner");
    AddScript(gameObject, "RequiresRigidbody");
    // The test never adds a Rigidbody itself; adding the script that requires one brings it along.
    Torvu::Component* rigidbody = gameObject.QueryComponentImplementation(ClassID(Rigidbody));
    ASSERT_NE(nullptr, rigidbody);
    // Counted after the requirement has been met, so any later change would mean that something
    // was removed.
    const int count = gameObject.GetComponentCount();

    LogCapture log;
    DestroyObjectMonoImmediate(PPtr<Object>(rigidbody), false);
    EXPECT_EQ(count, gameObject.GetComponentCount());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Can't remove component.\nCan't remove Rigidbody because RequiresRigidbody (Script) depend on it!",
              log.Entries()[0].message);
    EXPECT_EQ(kWarning, log.Entries()[0].mode);
    EXPECT_EQ(rigidbody, log.Entries()[0].context);

    // The same through the scheduler.
    DestroyObjectMono(PPtr<Object>(rigidbody), 0.0F);
    FrameDriver frames(*m_Time);
    frames.RunFrame();
    EXPECT_EQ(count, gameObject.GetComponentCount());
    // One warning came from the immediate call and one from the scheduled attempt, so the refusal
    // also applies when the scheduler carries out the destruction.
    EXPECT_EQ(2u, log.Count());
}

TEST_F(MessagingTest, DestroyImmediateIsRefusedDuringPhysicsCallbacks)
{
    Torvu::GameObject& gameObject = NewNode("Owner");
    MonoBehaviour* script = AddScript(gameObject, "LookupOther");
    const int gameObjectID = gameObject.GetInstanceID();
    const int scriptID = script->GetInstanceID();
    const char* message =
        "Destroying object immediately is not permitted during physics trigger and contact callbacks. "
        "You must use Destroy instead.";
    LogCapture log;
    // The switch outlives the call and would affect later tests, so it is set back before the
    // first check, where no failing assertion can return in between.
    SetDisableImmediateDestruction(true);
    DestroyObjectMonoImmediate(PPtr<Object>(script), false);
    DestroyObjectMonoImmediate(PPtr<Object>(&gameObject), false);
    SetDisableImmediateDestruction(false);
    EXPECT_NE(nullptr, Object::IDToPointer(scriptID));
    EXPECT_NE(nullptr, Object::IDToPointer(gameObjectID));
    EXPECT_EQ(2, log.CountExact(message, kError));
    ASSERT_EQ(2u, log.Count());
    // The entries follow the order of the calls, and each names the object that was refused.
    EXPECT_EQ(script, log.Entries()[0].context);
    EXPECT_EQ(&gameObject, log.Entries()[1].context);
    // Delayed destruction is still allowed.
    SetDisableImmediateDestruction(true);
    // Only the scheduling happens while the switch is on. The frame that destroys the script runs
    // after it has been turned off.
    DestroyObjectMono(PPtr<Object>(script), 0.0F);
    SetDisableImmediateDestruction(false);
    FrameDriver frames(*m_Time);
    frames.RunFrame();
    EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
}

} // namespace messaging_creation_tests
