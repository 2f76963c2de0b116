/*
 * Drives the engine's scripting API the way scripts do: native objects are created, wrapped as
 * managed objects and used through methods and properties invoked in the Mono runtime, and the
 * results are compared with the native state. The fixture remembers the instance IDs of what it
 * creates and clears away the survivors after each test. Managed exceptions come back through a
 * pointer that Invoke resets at the start of a call, so a check on it speaks for the latest call
 * alone. The global environment from ExportRuntimeEnvironment must have started the runtime and
 * loaded both assemblies before a test runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Export/InternalCallCheck.h"
#include "Runtime/Export/InternalCallTable.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

// The engine's own bindings, called through the engine assembly's managed
// members as scripts call them.

namespace engine_bindings_tests
{
// A concrete behaviour; scripts see it as TorvuEngine.Behaviour, its nearest
// managed namesake.
class ExportTestBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(ExportTestBehaviour, Behaviour, 230)
public:
    explicit ExportTestBehaviour(ObjectCreationMode mode)
        : Super(mode)
    {
    }
};

IMPLEMENT_CLASS(ExportTestBehaviour, nullptr, nullptr)

namespace
{
class EngineBindings : public ::testing::Test
{
protected:
    // Objects are looked up again by ID because some tests destroy theirs on the way. A stored
    // pointer would dangle then, whereas IDToPointer gives null for an ID that is gone, so
    // DestroyObject has to cope with null here.
    void TearDown() override
    {
        for (int id : m_Objects)
            DestroyObject(Object::IDToPointer(id));
    }

    // Attaches the Transform before a test can add anything else, so it sits at component index 0;
    // the tests on GetComponents and on removing a component rely on that position. Only the game
    // object's ID is recorded for TearDown, not those of its components.
    Torvu::GameObject* NewGameObject(const char* name, bool withTransform = true)
    {
        Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->Reset();
        gameObject->SetName(name);
        if (withTransform)
            AddComponent<Transform>(*gameObject);
        m_Objects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    // Produces the object from T's own class ID, which is what makes the cast to T valid. The
    // component is reset before it is attached, and its ID is not put in m_Objects.
    template<class T>
    T* AddComponent(Torvu::GameObject& gameObject)
    {
        T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        component->Reset();
        gameObject.AddComponent(component);
        return component;
    }

    // Uses EXPECT rather than ASSERT because the fatal form can only stand in a function that
    // returns void. A null wrapper is therefore reported and still handed to the caller.
    static MonoObject* Wrap(Object* object)
    {
        MonoObject* wrapper = ObjectToMonoObjectImpl(object);
        EXPECT_NE(wrapper, nullptr);
        return wrapper;
    }

    // Calls a method of the engine class as a script would, with the arguments boxed or as objects.
    static MonoObject* Call(MonoObject* instance, const char* className, const char* method, int count,
                            void** arguments, MonoObject** exception)
    {
        // The class name tells where the lookup starts and need not be the exact class of the
        // instance: a Transform wrapper is called through "Component", for example. Static methods
        // such as Find take a null instance.
        return Invoke(FindManagedMethod(GetEngineClass(className), method, count), instance, arguments, exception);
    }

    // The instance must not be null, since its class is read to find the getter. Mono boxes
    // results of value types, so those go through Unbox, while strings and wrappers can be used
    // directly.
    static MonoObject* Get(MonoObject* instance, const char* property, MonoObject** exception)
    {
        return GetProperty(instance, property, exception);
    }

    static void ExpectNoException(MonoObject* exception)
    {
        // The streamed text is evaluated only when the check fails, so the message getter of an
        // exception is not run on the normal path.
        EXPECT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);
    }

    // Also works when nothing was raised: the helpers then give "(none)" and "(no exception)", so
    // the test fails with a readable difference and does not crash.
    static void ExpectTorvuException(MonoObject* exception, const std::string& message)
    {
        EXPECT_EQ(ExceptionClassName(exception), "TorvuEngine.TorvuException");
        EXPECT_EQ(ExceptionMessage(exception), message);
    }

    // Mono decodes the text as UTF-8, which lets the name test pass a character outside ASCII.
    static MonoString* String(const char* text) { return mono_string_new(mono_domain_get(), text); }

    // Builds the System.Type object that a script would get from typeof, the form in which
    // GetComponent and GetComponents take their argument.
    static MonoObject* TypeOf(const char* className)
    {
        return reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(GetEngineClass(className))));
    }

    // T must have the size of the boxed value: int32_t for the integer and flag properties,
    // MonoBoolean for managed booleans. A null object is reported as a failure and yields T(), so
    // the test can carry on without reading through null.
    template<class T>
    static T Unbox(MonoObject* boxed)
    {
        EXPECT_NE(boxed, nullptr);
        return boxed ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    // Instance IDs, not pointers, so an entry stays harmless after its object has been destroyed.
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(EngineBindings, EveryExternOfTheEngineAssemblyResolves)
{
    // Starts before the checks because they report an unresolved call through the log. The final
    // count of zero covers both checks, the one on the image and the one on the engine as a whole.
    LogCapture log;
    const InternalCallCheckResult result = CheckInternalCallsResolve(GetEngineImage());
    EXPECT_TRUE(result.unresolved.empty()) << log.Dump();
    // Every registered row is declared in the assembly once, and nothing else is.
    EXPECT_EQ(result.internalCallCount, CountInternalCalls());
    EXPECT_TRUE(CheckEngineInternalCallsResolve());
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST_F(EngineBindings, EveryMemberWithoutBindingIsReportedByName)
{
    // The probe assembly declares two members that nothing binds; its other rows resolve.
    LogCapture log;
    const InternalCallCheckResult result = CheckInternalCallsResolve(GetProbeImage());
    // The comparison includes the order, so the member of the outer class must be reported before
    // that of the nested one. A nested class is joined to its outer class with a slash, a member
    // to its class with two colons.
    const std::vector<std::string> expected = {"TorvuTests.ProbeScripts::Unbound",
                                               "TorvuTests.ProbeScripts/Nested::Missing"};
    EXPECT_EQ(result.unresolved, expected);
    // A count above two shows that other rows were examined as well and did resolve: with three
    // rows and two unresolved, for instance, one has found its binding.
    EXPECT_GT(result.internalCallCount, 2);
    EXPECT_EQ(log.CountExact("The internal call TorvuTests.ProbeScripts::Unbound has no native binding.", kError), 1);
    EXPECT_EQ(
        log.CountExact("The internal call TorvuTests.ProbeScripts/Nested::Missing has no native binding.", kError), 1);
}

TEST_F(EngineBindings, TheSameObjectAlwaysAnswersWithTheSameWrapper)
{
    Torvu::GameObject* gameObject = NewGameObject("Same");
    MonoObject* wrapper = Wrap(gameObject);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(wrapper)), "GameObject");
    // Compares the managed references themselves. Many tests below build their expected value with
    // a fresh Wrap call, which works only because a second call returns the first wrapper.
    EXPECT_EQ(Wrap(gameObject), wrapper);

    MonoObject* exception = nullptr;
    // Goes from the game object to its transform and back through managed code; the wrapper that
    // returns must be the very one the trip started with.
    MonoObject* viaComponent = Get(Get(wrapper, "transform", &exception), "gameObject", &exception);
    ExpectNoException(exception);
    EXPECT_EQ(viaComponent, wrapper);
}

TEST_F(EngineBindings, NameCrossesBothWays)
{
    Torvu::GameObject* gameObject = NewGameObject("Hero");
    MonoObject* wrapper = Wrap(gameObject);
    MonoObject* exception = nullptr;
    EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(Get(wrapper, "name", &exception))), "Hero");

    // The last name holds a two-byte UTF-8 character, so its five characters take six bytes; it
    // would come out changed if either side treated bytes as characters.
    for (const char* name : {"Villain", "", "Sch\xc3\xb6n"})
    {
        SetProperty(wrapper, "name", String(name), &exception);
        ExpectNoException(exception);
        EXPECT_STREQ(gameObject->GetName(), name);
    }
    SetProperty(wrapper, "name", nullptr, &exception);
    EXPECT_STREQ(gameObject->GetName(), "");
}

TEST_F(EngineBindings, HideFlagsLayerAndStaticFlag)
{
    Torvu::GameObject* gameObject = NewGameObject("Flags");
    MonoObject* wrapper = Wrap(gameObject);
    MonoObject* exception = nullptr;

    // Mono takes a value-type argument as a pointer to the value, hence the local variables whose
    // addresses are passed. Strings and other objects are passed as the reference itself.
    int flags = kDontSave;
    SetProperty(wrapper, "hideFlags", &flags, &exception);
    EXPECT_EQ(gameObject->GetHideFlags(), kDontSave);
    EXPECT_EQ(Unbox<int32_t>(Get(wrapper, "hideFlags", &exception)), kDontSave);

    int layer = 12;
    SetProperty(wrapper, "layer", &layer, &exception);
    EXPECT_EQ(gameObject->GetLayer(), 12);
    EXPECT_EQ(Unbox<int32_t>(Get(wrapper, "layer", &exception)), 12);

    MonoBoolean isStatic = 1;
    SetProperty(wrapper, "isStatic", &isStatic, &exception);
    ExpectNoException(exception);
    // The setter was accepted without an exception, yet the getter still answers false: setting
    // isStatic has no visible effect here.
    EXPECT_EQ(Unbox<MonoBoolean>(Get(wrapper, "isStatic", &exception)), 0);
}

TEST_F(EngineBindings, ActiveFlagOfGameObjectsAndComponents)
{
    Torvu::GameObject* gameObject = NewGameObject("Active");
    Transform* transform = gameObject->QueryComponent<Transform>();
    MonoObject* exception = nullptr;

    MonoBoolean inactive = 0;
    // Written through the game object and read through its transform, then the other way round
    // below. Both wrappers have to reach the same flag, the one on the game object.
    SetProperty(Wrap(gameObject), "active", &inactive, &exception);
    EXPECT_FALSE(gameObject->IsActive());
    EXPECT_EQ(Unbox<MonoBoolean>(Get(Wrap(transform), "active", &exception)), 0);

    MonoBoolean active = 1;
    SetProperty(Wrap(transform), "active", &active, &exception);
    ExpectNoException(exception);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ(Unbox<MonoBoolean>(Get(Wrap(gameObject), "active", &exception)), 1);
}

TEST_F(EngineBindings, TagsByName)
{
    Torvu::GameObject* gameObject = NewGameObject("Tagged");
    MonoObject* wrapper = Wrap(gameObject);
    MonoObject* transform = Wrap(gameObject->QueryComponent<Transform>());
    MonoObject* exception = nullptr;

    // Sets the tag by name on the game object. The native side holds it as a number, and the
    // component's getter turns the number back into the name.
    SetProperty(wrapper, "tag", String("Player"), &exception);
    ExpectNoException(exception);
    EXPECT_EQ(gameObject->GetTag(), static_cast<uint32_t>(kPlayerTag));
    EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(Get(transform, "tag", &exception))), "Player");

    struct Case
    {
        MonoObject* instance;
        const char* className;
        const char* tag;
        bool expected;
    };
    // The same question is put to the game object and to its component. Both names that do not
    // match are defined tags, so they answer false and do not raise.
    const Case cases[] = {
        {wrapper, "GameObject", "Player", true},
        {wrapper, "GameObject", "Untagged", false},
        {transform, "Component", "Player", true},
        {transform, "Component", "Respawn", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.tag);
        void* arguments[1] = {String(c.tag)};
        EXPECT_EQ(Unbox<MonoBoolean>(Call(c.instance, c.className, "CompareTag", 1, arguments, &exception)) != 0,
                  c.expected);
        ExpectNoException(exception);
    }

    // A name that is not defined raises before anything is stored, so the game object keeps the
    // Player tag it had.
    SetProperty(transform, "tag", String("Nope"), &exception);
    ExpectTorvuException(exception, "Tag: Nope is not defined!");
    EXPECT_EQ(gameObject->GetTag(), static_cast<uint32_t>(kPlayerTag));

    // The native setter takes a number that has no name. The problem shows only when a script
    // reads the tag and the number has to be translated.
    gameObject->SetTag(12345);
    Get(wrapper, "tag", &exception);
    ExpectTorvuException(exception, "GameObject has undefined tag!");
}

TEST_F(EngineBindings, CompareTagChecksTheTagBeforeTheObject)
{
    Torvu::GameObject* gameObject = NewGameObject("Gone");
    MonoObject* wrapper = Wrap(gameObject);
    // The managed wrapper outlives the native object; from here on it refers to nothing, which the
    // two calls below depend on.
    DestroyObject(gameObject);

    MonoObject* exception = nullptr;
    // Two things are wrong in this call, the tag and the object, and the exception about the tag
    // must win. With a known tag the second call gets past that check and fails on the missing
    // object.
    void* unknown[1] = {String("NoSuchTag")};
    Call(wrapper, "GameObject", "CompareTag", 1, unknown, &exception);
    ExpectTorvuException(exception, "Tag: NoSuchTag is not defined!");

    void* known[1] = {String("Player")};
    Call(wrapper, "GameObject", "CompareTag", 1, known, &exception);
    EXPECT_EQ(ExceptionClassName(exception), "System.NullReferenceException");
    EXPECT_EQ(ExceptionMessage(exception), "");
}

TEST_F(EngineBindings, FindingGameObjectsByTag)
{
    MonoObject* exception = nullptr;
    void* respawn[1] = {String("Respawn")};
    // A defined tag that nobody carries gives an empty array from the plural method but null from
    // the singular one. Neither raises.
    MonoArray* none =
        reinterpret_cast<MonoArray*>(Call(nullptr, "GameObject", "FindGameObjectsWithTag", 1, respawn, &exception));
    ExpectNoException(exception);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(mono_array_length(none), 0u);
    EXPECT_EQ(Call(nullptr, "GameObject", "FindGameObjectWithTag", 1, respawn, &exception), nullptr);

    Torvu::GameObject* first = NewGameObject("First");
    Torvu::GameObject* second = NewGameObject("Second");
    Torvu::GameObject* inactive = NewGameObject("Inactive");
    for (Torvu::GameObject* gameObject : {first, second, inactive})
        gameObject->SetTag(kRespawnTag);
    // All three objects carry the tag, but the inactive one must not be found, so the array below
    // has length two.
    inactive->Deactivate();

    MonoArray* found =
        reinterpret_cast<MonoArray*>(Call(nullptr, "GameObject", "FindGameObjectsWithTag", 1, respawn, &exception));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(mono_array_length(found), 2u);
    // The array itself has to be typed as GameObject[], not as an array of a base class, for
    // scripts to receive it as declared.
    EXPECT_STREQ(
        mono_class_get_name(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(found)))),
        "GameObject");
    MonoObject* one = Call(nullptr, "GameObject", "FindGameObjectWithTag", 1, respawn, &exception);
    // No order is promised between the two active objects, so either is accepted, here and for the
    // array elements.
    EXPECT_TRUE(one == Wrap(first) || one == Wrap(second));
    for (uintptr_t i = 0; i < 2; i++)
    {
        MonoObject* element = mono_array_get(found, MonoObject*, i);
        EXPECT_TRUE(element == Wrap(first) || element == Wrap(second));
    }

    // Unlike a defined tag without objects, which gave an empty array above, an undefined tag is
    // an error.
    void* undefined[1] = {String("Nope")};
    Call(nullptr, "GameObject", "FindGameObjectsWithTag", 1, undefined, &exception);
    ExpectTorvuException(exception, "Tag: Nope is not defined!");
}

TEST_F(EngineBindings, ComponentShortcutsAndGameObject)
{
    Torvu::GameObject* gameObject = NewGameObject("Shortcuts");
    Transform* transform = gameObject->QueryComponent<Transform>();
    MonoObject* exception = nullptr;

    EXPECT_EQ(Get(Wrap(gameObject), "transform", &exception), Wrap(transform));
    EXPECT_EQ(Get(Wrap(transform), "transform", &exception), Wrap(transform));
    // The game object has only a Transform, so each of these shortcuts finds no component. That
    // must come back as a plain null, without an exception, on the game object and on the
    // component alike.
    for (const char* shortcut :
         {"rigidbody", "camera", "light", "animation", "constantForce", "renderer", "audio", "guiText", "networkView",
          "guiElement", "guiTexture", "collider", "hingeJoint", "particleEmitter"})
    {
        SCOPED_TRACE(shortcut);
        EXPECT_EQ(Get(Wrap(gameObject), shortcut, &exception), nullptr);
        ExpectNoException(exception);
        EXPECT_EQ(Get(Wrap(transform), shortcut, &exception), nullptr);
        ExpectNoException(exception);
    }
    EXPECT_EQ(Get(Wrap(transform), "gameObject", &exception), Wrap(gameObject));
}

TEST_F(EngineBindings, DetachedComponentHasNoGameObjectAndRaisesForTheRest)
{
    Transform* detached = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    detached->Reset();
    // Recorded by hand, because there is no game object through which TearDown could reach this
    // component.
    m_Objects.push_back(detached->GetInstanceID());
    MonoObject* wrapper = Wrap(detached);
    MonoObject* exception = nullptr;

    // Asking for the game object is a fair question even when there is none, so it answers null.
    // The members below need a game object to work on and raise.
    EXPECT_EQ(Get(wrapper, "gameObject", &exception), nullptr);
    ExpectNoException(exception);

    // The rigidbody entry marks the difference from the shortcuts test: there the game object
    // existed and lacked the component, which gave null; here there is no game object to search.
    for (const char* property : {"transform", "rigidbody", "active", "tag"})
    {
        SCOPED_TRACE(property);
        Get(wrapper, property, &exception);
        ExpectTorvuException(exception, "The component is not attached to any game object!");
    }
    void* arguments[1] = {TypeOf("Transform")};
    Call(wrapper, "Component", "GetComponent", 1, arguments, &exception);
    ExpectTorvuException(exception, "The component is not attached to any game object!");
}

TEST_F(EngineBindings, GetComponentByEngineType)
{
    Torvu::GameObject* gameObject = NewGameObject("Lookup");
    Transform* transform = gameObject->QueryComponent<Transform>();
    ExportTestBehaviour* behaviour = AddComponent<ExportTestBehaviour>(*gameObject);
    MonoObject* exception = nullptr;

    struct Case
    {
        const char* type;
        Object* expected;
    };
    // The lookup accepts derived classes and returns the first match. Component therefore finds
    // the Transform at index 0, and Behaviour finds the ExportTestBehaviour. MonoBehaviour finds
    // nothing, because the test class derives from Behaviour directly.
    const Case cases[] = {
        {"Transform", transform}, {"Component", transform},   {"Behaviour", behaviour},
        {"Rigidbody", nullptr},   {"MonoBehaviour", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        void* arguments[1] = {TypeOf(c.type)};
        MonoObject* expected = c.expected ? Wrap(c.expected) : nullptr;
        EXPECT_EQ(Call(Wrap(gameObject), "GameObject", "GetComponent", 1, arguments, &exception), expected);
        ExpectNoException(exception);
        EXPECT_EQ(Call(Wrap(behaviour), "Component", "GetComponent", 1, arguments, &exception), expected);
    }

    // A null type gives null from both methods, even from GetComponents, which returns an empty
    // array when a real type has no match.
    void* none[1] = {nullptr};
    EXPECT_EQ(Call(Wrap(gameObject), "GameObject", "GetComponent", 1, none, &exception), nullptr);
    ExpectNoException(exception);
    EXPECT_EQ(Call(Wrap(gameObject), "GameObject", "GetComponents", 1, none, &exception), nullptr);

    void* components[1] = {TypeOf("Component")};
    MonoArray* all =
        reinterpret_cast<MonoArray*>(Call(Wrap(gameObject), "GameObject", "GetComponents", 1, components, &exception));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(mono_array_length(all), 2u);
    // The elements follow the order in which the components were attached: the Transform from
    // NewGameObject, then the behaviour.
    EXPECT_EQ(mono_array_get(all, MonoObject*, 0), Wrap(transform));
    EXPECT_EQ(mono_array_get(all, MonoObject*, 1), Wrap(behaviour));
    EXPECT_STREQ(
        mono_class_get_name(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(all)))),
        "Component");

    // A valid type without a match: the caller gets an array of length zero that it can loop over
    // without a null check.
    void* rigidbodies[1] = {TypeOf("Rigidbody")};
    MonoArray* empty =
        reinterpret_cast<MonoArray*>(Call(Wrap(transform), "Component", "GetComponents", 1, rigidbodies, &exception));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(mono_array_length(empty), 0u);
}

TEST_F(EngineBindings, BehaviourEnabled)
{
    Torvu::GameObject* gameObject = NewGameObject("Enabled");
    ExportTestBehaviour* behaviour = AddComponent<ExportTestBehaviour>(*gameObject);
    MonoObject* wrapper = Wrap(behaviour);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(wrapper)), "Behaviour");
    MonoObject* exception = nullptr;

    MonoBoolean off = 0;
    // The change is checked natively and through the managed getter, so a setter and getter that
    // merely agreed with each other would not pass.
    SetProperty(wrapper, "enabled", &off, &exception);
    ExpectNoException(exception);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(Unbox<MonoBoolean>(Get(wrapper, "enabled", &exception)), 0);

    MonoBoolean on = 1;
    SetProperty(wrapper, "enabled", &on, &exception);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(Unbox<MonoBoolean>(Get(wrapper, "enabled", &exception)), 1);
}

TEST_F(EngineBindings, FindByPath)
{
    Torvu::GameObject* root = NewGameObject("FindRoot");
    Torvu::GameObject* child = NewGameObject("FindChild");
    // After this the child is no longer a root object, which is what the path cases below tell
    // apart.
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), Transform::kWorldPositionStays);
    MonoObject* exception = nullptr;

    struct Case
    {
        const char* path;
        Torvu::GameObject* expected;
    };
    // A slash separates parent and child, and a leading slash ties the first name to a root
    // object. So "/FindRoot/FindChild" reaches the child by way of its parent, while "/FindChild"
    // finds nothing because FindChild has a parent.
    const Case cases[] = {
        {"FindRoot", root},
        {"/FindRoot", root},
        {"FindRoot/FindChild", child},
        {"/FindRoot/FindChild", child},
        {"/FindChild", nullptr},
        {"", nullptr},
        {"/", nullptr},
        {"Missing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        void* arguments[1] = {String(c.path)};
        MonoObject* expected = c.expected ? Wrap(c.expected) : nullptr;
        EXPECT_EQ(Call(nullptr, "GameObject", "Find", 1, arguments, &exception), expected);
        ExpectNoException(exception);
    }
}

TEST_F(EngineBindings, DestroyWaitsForTheDelayedCallThenTheWrapperIsDead)
{
    Torvu::GameObject* gameObject = NewGameObject("Destroyed");
    // Taken while the object is alive; afterwards the ID is the only valid way to ask whether it
    // still exists.
    const int instanceID = gameObject->GetInstanceID();
    MonoObject* wrapper = Wrap(gameObject);
    MonoObject* exception = nullptr;

    void* arguments[1] = {wrapper};
    // Destroy only schedules the work, so the object must still be found right after the call. It
    // goes when the delayed calls are run by the Update below.
    Call(nullptr, "Object", "Destroy", 1, arguments, &exception);
    ExpectNoException(exception);
    EXPECT_NE(Object::IDToPointer(instanceID), nullptr);

    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);

    // A dead wrapper equals null and raises for its members.
    void* compare[2] = {wrapper, nullptr};
    // The wrapper is a real managed reference, yet the overloaded operator reports it equal to
    // null because its native object is gone.
    EXPECT_EQ(Unbox<MonoBoolean>(Call(nullptr, "Object", "op_Equality", 2, compare, &exception)), 1);
    Get(wrapper, "name", &exception);
    EXPECT_EQ(ExceptionClassName(exception), "System.NullReferenceException");

    // Destroying what is gone, or null, does nothing.
    Call(nullptr, "Object", "Destroy", 1, arguments, &exception);
    ExpectNoException(exception);
    void* none[1] = {nullptr};
    Call(nullptr, "Object", "DestroyImmediate", 1, none, &exception);
    ExpectNoException(exception);
}

TEST_F(EngineBindings, DestroyImmediateOfAComponentTakesItOutOfItsGameObject)
{
    Torvu::GameObject* gameObject = NewGameObject("Host");
    ExportTestBehaviour* behaviour = AddComponent<ExportTestBehaviour>(*gameObject);
    const int behaviourID = behaviour->GetInstanceID();
    MonoObject* exception = nullptr;

    // DestroyImmediate acts within the call, so no delayed call has to run before the checks. Of
    // the two components one remains, the Transform.
    void* arguments[1] = {Wrap(behaviour)};
    Call(nullptr, "Object", "DestroyImmediate", 1, arguments, &exception);
    ExpectNoException(exception);
    EXPECT_EQ(Object::IDToPointer(behaviourID), nullptr);
    ASSERT_EQ(gameObject->GetComponentCount(), 1);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), ClassID(Transform));
}

TEST_F(EngineBindings, AComponentOthersRequireIsNotRemoved)
{
    InitComponentRequirements();
    // The requirement is given by class names and must be known before the removal is tried. It
    // makes the behaviour depend on the Transform of the same game object.
    AddRequiredClassIMPL("ExportTestBehaviour", "Transform");
    Torvu::GameObject* gameObject = NewGameObject("Required");
    AddComponent<ExportTestBehaviour>(*gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();

    LogCapture log;
    MonoObject* exception = nullptr;
    void* arguments[1] = {Wrap(transform)};
    // The refusal reaches the script as a warning in the log, not as an exception, and the
    // Transform stays attached.
    Call(nullptr, "Object", "DestroyImmediate", 1, arguments, &exception);
    ExpectNoException(exception);
    EXPECT_EQ(
        log.CountExact("Can't remove component.\nCan't remove Transform because ExportTestBehaviour depend on it!",
                       kWarning),
        1)
        << log.Dump();
    EXPECT_EQ(gameObject->QueryComponent<Transform>(), transform);
}

TEST_F(EngineBindings, DestroyImmediateIsRefusedDuringPhysicsCallbacks)
{
    Torvu::GameObject* gameObject = NewGameObject("Protected");
    const int instanceID = gameObject->GetInstanceID();
    LogCapture log;
    MonoObject* exception = nullptr;

    // The switch is global, so it is turned off straight after the call and before any check. A
    // failing ASSERT leaves the test at once and would otherwise keep the switch on for the tests
    // that follow.
    SetDisableImmediateDestruction(true);
    void* arguments[1] = {Wrap(gameObject)};
    Call(nullptr, "Object", "DestroyImmediate", 1, arguments, &exception);
    SetDisableImmediateDestruction(false);

    ExpectNoException(exception);
    EXPECT_EQ(
        log.CountExact("Destroying object immediately is not permitted during physics trigger and contact callbacks. "
                       "You must use Destroy instead.",
                       kError),
        1);
    // Must be fatal, because the next line reads the first entry, which would not exist in an
    // empty log.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].context, gameObject);
    EXPECT_NE(Object::IDToPointer(instanceID), nullptr);

    // The same call with the same arguments succeeds once the switch is off, so the refusal left
    // the object usable.
    Call(nullptr, "Object", "DestroyImmediate", 1, arguments, &exception);
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
}

TEST_F(EngineBindings, StopAnimationOnlyLogs)
{
    Torvu::GameObject* gameObject = NewGameObject("Animated");
    LogCapture log;
    MonoObject* exception = nullptr;
    // The game object has no animation component; the call still completes and leaves nothing but
    // the error message.
    Call(Wrap(gameObject), "GameObject", "StopAnimation", 0, nullptr, &exception);
    ExpectNoException(exception);
    EXPECT_EQ(log.CountExact("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", kError), 1);
}

} // namespace engine_bindings_tests
