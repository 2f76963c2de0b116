// The object, game object, component and behaviour API as scripts use it:
// the checks of ObjectApiScripts/ObjectApiChecks.cs run inside the embedded
// runtime with the engine's internal calls, and the tests here drive the
// frames and look at the engine side.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// CallCheck reaches the static methods of ObjectApiChecks, while the helpers from IntField down
// work on one script instance. Tests see script activity either through the shared behaviour log
// or through the int fields of an instance.
class ObjectApiScripts : public BehaviourTest
{
protected:
    // Runs a static method of ObjectApiChecks; a managed exception fails the
    // test with its text and is handed back.
    MonoObject* CallCheck(const char* method, int count = 0, void** arguments = nullptr, bool expectException = false)
    {
        MonoClass* checks = GetScriptClass("ObjectApiChecks");
        EXPECT_NE(checks, nullptr);
        // The lookup goes by name and parameter count alone, so a check must not have two
        // overloads with the same count.
        MonoMethod* found = checks ? mono_class_get_method_from_name(checks, method, count) : nullptr;
        EXPECT_NE(found, nullptr) << method;
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, hence the explicit return before the invoke.
        if (found == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        // The instance is null because the method is static. In the argument array a value type is
        // given by its address and a reference type by the object pointer itself.
        MonoObject* result = mono_runtime_invoke(found, nullptr, arguments, &exception);
        if (!expectException)
        {
            EXPECT_EQ(exception, nullptr) << method << ": " << ExceptionText(exception);
        }
        // The exception takes the place of the result, so a caller that compares the result with
        // null also notices a raised exception.
        return exception != nullptr ? exception : result;
    }

    // The class and message; the stack trace stays out, the failing check's
    // message names what differed.
    static std::string ExceptionText(MonoObject* exception)
    {
        if (exception == nullptr)
            return "";
        MonoClass* klass = mono_object_get_class(exception);
        std::string text = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
        // The walk starts at the most derived class and stops at the first one that declares the
        // getter, so an override of Message wins over the base version.
        for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
        {
            if (MonoMethod* getMessage = mono_class_get_method_from_name(current, "get_Message", 0))
            {
                MonoObject* inner = nullptr;
                // The getter is managed code and may raise too; its exception lands in inner, and
                // the text then stays at the namespace and class name.
                MonoObject* message = mono_runtime_invoke(getMessage, exception, nullptr, &inner);
                if (inner == nullptr && message != nullptr)
                    text += ": " + MonoStringToCpp(reinterpret_cast<MonoString*>(message));
                break;
            }
        }
        return text;
    }

    // Null gives a printable text, so a comparison with an expected class name fails with a
    // message instead of dereferencing null.
    static std::string ClassName(MonoObject* object)
    {
        return object != nullptr ? mono_class_get_name(mono_object_get_class(object)) : "(null)";
    }

    // For tests that place, parent or look up objects by path, which all go through the Transform.
    // Tests that only need a script holder use NewGameObject.
    Torvu::GameObject& NewGameObjectWithTransform(const char* name)
    {
        Torvu::GameObject& gameObject = NewGameObject(name);
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        gameObject.AddComponent(transform);
        return gameObject;
    }

    // Counts the log lines that end with the given text. "First Tick" therefore counts the lines
    // of one object, while "Tick" counts those of every object.
    int Count(const std::string& what)
    {
        int count = 0;
        for (const std::string& line : BehaviourLog())
        {
            // The length test has to come first: the sizes are unsigned, and for a line shorter
            // than the text the subtraction would wrap to a huge offset.
            if (line.size() >= what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0)
                count++;
        }
        return count;
    }

    // The managed field must be a 32-bit int, because its raw value is copied into the local. A
    // missing field fails the test and reads as 0.
    int IntField(MonoBehaviour& behaviour, const char* field)
    {
        MonoObject* instance = behaviour.GetInstance();
        MonoClassField* found = mono_class_get_field_from_name(mono_object_get_class(instance), field);
        EXPECT_NE(found, nullptr) << field;
        int value = 0;
        if (found != nullptr)
            mono_field_get_value(instance, found, &value);
        return value;
    }

    void CallWithName(MonoBehaviour& behaviour, const char* scriptMethod, const char* name)
    {
        void* arguments[1] = {MonoStringNew(name)};
        CallScript(behaviour, scriptMethod, arguments);
    }

    bool Pending(MonoBehaviour& behaviour, const char* name)
    {
        void* arguments[1] = {MonoStringNew(name)};
        // The invoke returns the bool boxed; unboxing gives the address of the value inside that
        // object, which is read at once.
        return *static_cast<MonoBoolean*>(mono_object_unbox(CallScript(behaviour, "Pending", arguments))) != 0;
    }

    bool PendingAny(MonoBehaviour& behaviour)
    {
        return *static_cast<MonoBoolean*>(mono_object_unbox(CallScript(behaviour, "PendingAny"))) != 0;
    }

    // Hands back the text the script returns: the tests expect an empty string for an accepted
    // call and the refusal message otherwise.
    std::string TryInvokeRepeating(MonoBehaviour& behaviour, const char* method, float time, float rate)
    {
        // The string is passed as the object itself, the two floats by address, as the invoke
        // wants them for value types.
        void* arguments[3] = {MonoStringNew(method), &time, &rate};
        return ToString(CallScript(behaviour, "TryInvokeRepeating", arguments));
    }
};

// Checks that pass log nothing.
#define OBJECT_API_CHECK(Name)                                                                                         \
    TEST_F(ObjectApiScripts, Name)                                                                                     \
    {                                                                                                                  \
        LogCapture log;                                                                                                \
        CallCheck(#Name);                                                                                              \
        EXPECT_EQ(log.Count(), 0u) << log.Dump();                                                                      \
    }

// Each name serves as the test's name and as the name of the static C# method without parameters,
// so the two must be spelled alike.
OBJECT_API_CHECK(DestroyedWrapperComparesEqualToNull)
OBJECT_API_CHECK(MembersOfADestroyedWrapperRaiseWithAnEmptyMessage)
OBJECT_API_CHECK(NewGameObjectsHaveATransformAndAName)
OBJECT_API_CHECK(CloneOfACloneAppendsCloneTwice)
OBJECT_API_CHECK(FindObjectsOfTypeModes)
OBJECT_API_CHECK(FindObjectsOfTypeOfScripts)
OBJECT_API_CHECK(FindObjectsOfTypeOfNullRaises)
OBJECT_API_CHECK(GetComponentByTypeInterfaceAndName)
OBJECT_API_CHECK(Tags)
OBJECT_API_CHECK(StaticFlagAndLayer)
OBJECT_API_CHECK(ActiveThroughComponents)
OBJECT_API_CHECK(ScriptableObjects)
OBJECT_API_CHECK(RequiredComponents)
OBJECT_API_CHECK(InvokeMemberByReflection)
OBJECT_API_CHECK(UseGUILayout)
#undef OBJECT_API_CHECK
} // namespace

// The whole log is compared in order, so a message delivered for an empty name would show up as an
// extra line.
TEST_F(ObjectApiScripts, SendMessageWithAnEmptyNameCallsNothing)
{
    CallCheck("SendMessageWithAnEmptyNameCallsNothing");
    const std::vector<std::string> expected = {
        "0:Setup Receiver Ping",
        "0:Setup Receiver PingWith 3",
        "0:Setup Receiver PingWith all",
        "0:Setup Receiver Ping",
    };
    EXPECT_EQ(expected, BehaviourLog());
}

TEST_F(ObjectApiScripts, AddComponentOfAnUnknownClassWarnsAndGivesNull)
{
    LogCapture log;
    CallCheck("AddComponentOfAnUnknownClassGivesNull");
    // An assertion rather than an expectation, since the first entry is read next; the context
    // check below guards its dereference in the same way.
    ASSERT_EQ(log.Count(), 1u) << log.Dump();
    EXPECT_EQ(log.Entries()[0].mode, kWarning);
    ASSERT_NE(log.Entries()[0].context, nullptr);
    EXPECT_STREQ(log.Entries()[0].context->GetName(), "Adder");
}

TEST_F(ObjectApiScripts, FindObjectsOfTypeOfANonEngineTypeLogsAndGivesNull)
{
    LogCapture log;
    EXPECT_EQ(CallCheck("FindObjectsOfTypeOfString"), nullptr);
    EXPECT_EQ(log.CountExact("FindAllObjectsOfType: The type has to be derived from Object. Type is String.", kError),
              1)
        << log.Dump();
    // Together with the exact match above this shows that the error is the only thing logged.
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ObjectApiScripts, InstantiatePlacesTheCopyAtThePositionAndRotation)
{
    Torvu::GameObject& original = NewGameObjectWithTransform("Placed");
    // A position unlike the requested one, so a copy that merely kept the original's place would
    // be noticed.
    original.QueryComponent<Transform>()->SetPosition(Vector3f(9.0f, 9.0f, 9.0f));

    // Each component travels by itself, in managed order, through the
    // by-reference value-type arguments.
    MonoObject* wrapper = ObjectToMonoObjectImpl(&original);
    // The position x, y, z, then the rotation x, y, z, w. The quaternion has length 1 (0.36 +
    // 0.64), so normalising it on the way leaves it as it is and the values can be compared
    // directly.
    float values[7] = {1.5f, -2.25f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f};
    void* arguments[8] = {wrapper, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]};
    MonoObject* copy = CallCheck("InstantiateAt", 8, arguments);
    // Stops here if an exception or null came back, because the next step casts the wrapper's
    // native pointer to a game object.
    ASSERT_EQ(ClassName(copy), "GameObject");

    Torvu::GameObject* clone = static_cast<Torvu::GameObject*>(GetWrapperCachedPtr(copy));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &original);
    EXPECT_STREQ(clone->GetName(), "Placed(Clone)");
    const Vector3f position = clone->QueryComponent<Transform>()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 1.5f);
    EXPECT_FLOAT_EQ(position.y, -2.25f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    const Quaternionf rotation = clone->QueryComponent<Transform>()->GetRotation();
    EXPECT_NEAR(rotation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rotation.y, 0.6f, 1e-6f);
    EXPECT_NEAR(rotation.z, 0.0f, 1e-6f);
    EXPECT_NEAR(rotation.w, 0.8f, 1e-6f);
    // Placing the copy must leave the original where it was.
    EXPECT_FLOAT_EQ(original.QueryComponent<Transform>()->GetPosition().x, 9.0f);
}

TEST_F(ObjectApiScripts, FindByAbsoluteAndRelativePath)
{
    // X/A/B has no root A; A/B is a root A with its child B.
    Torvu::GameObject& x = NewGameObjectWithTransform("X");
    Torvu::GameObject& innerA = NewGameObjectWithTransform("A");
    Torvu::GameObject& innerB = NewGameObjectWithTransform("B");
    innerA.QueryComponent<Transform>()->SetParent(x.QueryComponent<Transform>(), Transform::kWorldPositionStays);
    innerB.QueryComponent<Transform>()->SetParent(innerA.QueryComponent<Transform>(), Transform::kWorldPositionStays);

    struct Case
    {
        const char* path;
        Torvu::GameObject* expected;
    };
    // Without a leading slash the first name may match an object at any depth, so "A/B" finds the
    // pair below X. With the slash it must be a root: "/A/B" finds nothing yet, "/X/A/B" does.
    // Empty paths, a lone slash and a missing child give null.
    const std::vector<Case> before = {
        {"A/B", &innerB}, {"/A/B", nullptr}, {"/X/A/B", &innerB}, {"X/A", &innerA}, {"B", &innerB},
        {"/B", nullptr},  {"", nullptr},     {"/", nullptr},      {"A/C", nullptr},
    };
    for (const Case& c : before)
    {
        SCOPED_TRACE(c.path);
        void* arguments[1] = {MonoStringNew(c.path)};
        MonoObject* found = CallCheck("Find", 1, arguments);
        // Compares wrapper identity: the script must get the same managed object that the engine
        // side hands out for this game object.
        EXPECT_EQ(found, c.expected != nullptr ? ObjectToMonoObjectImpl(c.expected) : nullptr);
    }

    // From here two A/B pairs exist, one below X and one at the root. Only the absolute path is
    // asked for, as the relative one would fit both.
    Torvu::GameObject& rootA = NewGameObjectWithTransform("A");
    Torvu::GameObject& rootB = NewGameObjectWithTransform("B");
    rootB.QueryComponent<Transform>()->SetParent(rootA.QueryComponent<Transform>(), Transform::kWorldPositionStays);
    void* absolute[1] = {MonoStringNew("/A/B")};
    EXPECT_EQ(CallCheck("Find", 1, absolute), ObjectToMonoObjectImpl(&rootB));

    // Inactive objects are not searched.
    rootA.Deactivate(Torvu::kNormalDeactivate);
    // Only the root was deactivated, yet its child is no longer found, and the still active pair
    // below X does not stand in for it because its A is not a root.
    EXPECT_EQ(CallCheck("Find", 1, absolute), nullptr);
}

TEST_F(ObjectApiScripts, InvokeRepeatingRateTable)
{
    const char* const refused = "Invoke repeat rate has to be larger than 0.00001F)";
    // Rate 0 means a single call. Other rates up to and including 0.00001, negative ones too, are
    // refused. Ten frames cover 0.2 s, so rate 0.1 ticks twice, due at 0.01 and 0.11, with the
    // next only at 0.21. Rate 0.00002 is far shorter than a frame, so its row asks for at least
    // one tick a frame and leaves the upper bound wide.
    const struct
    {
        float rate;
        const char* result;
        int minTicks; // in ten frames of 0.02 s, first due at 0.01 s
        int maxTicks;
    } cases[] = {
        {0.0f, "", 1, 1},          {0.000001f, refused, 0, 0},  {-1.0f, refused, 0, 0},
        {0.00001f, refused, 0, 0}, {0.00002f, "", 10, 1000000}, {0.1f, "", 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // Every row starts on a fresh environment. The fixture is already set up on entry, so
        // tearing down comes first, and the last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        MonoBehaviour* invoker = AddScript(NewGameObject("Invoker"), "ObjectApiInvoker");
        ASSERT_NE(invoker, nullptr);
        EXPECT_EQ(c.result, TryInvokeRepeating(*invoker, "Tick", 0.01f, c.rate));
        // A maximum of 0 marks the refused rows, which must leave nothing pending.
        EXPECT_EQ(c.maxTicks != 0, PendingAny(*invoker));
        // Made anew in each round, after SetUp, since it is bound to the time object of the
        // current environment.
        FrameDriver driver(*m_Time);
        driver.RunFrames(10);
        EXPECT_LE(c.minTicks, IntField(*invoker, "ticks"));
        EXPECT_GE(c.maxTicks, IntField(*invoker, "ticks"));
        // Only the one-shot invocation is done once it ran.
        EXPECT_EQ(c.rate > 0.00001f, PendingAny(*invoker));
    }
}

TEST_F(ObjectApiScripts, CancelInvokeSelectsByNameAndBehaviour)
{
    MonoBehaviour* first = AddScript(NewGameObject("First"), "ObjectApiInvoker");
    MonoBehaviour* second = AddScript(NewGameObject("Second"), "ObjectApiInvoker");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    for (MonoBehaviour* behaviour : {first, second})
    {
        // Rate 0 makes both invocations one-shot, so each may appear in the log once at most.
        EXPECT_EQ("", TryInvokeRepeating(*behaviour, "Tick", 0.05f, 0.0f));
        EXPECT_EQ("", TryInvokeRepeating(*behaviour, "Other", 0.05f, 0.0f));
    }

    // Cancelling must spare the other method of the same behaviour and the same method of the
    // other behaviour, which the next checks cover one by one.
    CallWithName(*first, "CancelByName", "Tick");
    EXPECT_FALSE(Pending(*first, "Tick"));
    EXPECT_TRUE(Pending(*first, "Other"));
    EXPECT_TRUE(Pending(*second, "Tick"));

    FrameDriver driver(*m_Time);
    // At 0.02 s a frame, five frames reach 0.1 s, well past the due time of 0.05 s.
    driver.RunFrames(5);
    EXPECT_EQ(0, Count("First Tick"));
    EXPECT_EQ(1, Count("First Other"));
    EXPECT_EQ(1, Count("Second Tick"));
    EXPECT_EQ(1, Count("Second Other"));
    // One-shot invocations are no longer pending once they ran.
    EXPECT_FALSE(PendingAny(*second));

    // Without a name every pending invocation of the behaviour goes.
    EXPECT_EQ("", TryInvokeRepeating(*first, "Tick", 0.05f, 0.0f));
    // Both are armed again, because by now nothing is pending on either; the second one shows that
    // CancelAll stays within its own behaviour.
    EXPECT_EQ("", TryInvokeRepeating(*second, "Tick", 0.05f, 0.0f));
    CallScript(*first, "CancelAll");
    EXPECT_FALSE(PendingAny(*first));
    EXPECT_TRUE(PendingAny(*second));
}

TEST_F(ObjectApiScripts, DestroyingTheBehaviourDropsItsInvocations)
{
    Torvu::GameObject& holder = NewGameObject("Doomed");
    MonoBehaviour* invoker = AddScript(holder, "ObjectApiInvoker");
    ASSERT_NE(invoker, nullptr);
    // Left alone, this would tick at 0.05, 0.07, 0.09 and 0.11 s, all within the six frames (0.12
    // s) run below.
    EXPECT_EQ("", TryInvokeRepeating(*invoker, "Tick", 0.05f, 0.02f));
    // The script goes with its game object, so the invoker pointer must not be used after this;
    // the outcome is read from the log instead of from a field.
    DestroyObject(&holder);
    FrameDriver driver(*m_Time);
    driver.RunFrames(6);
    EXPECT_EQ(0, Count("Tick"));
}

TEST_F(ObjectApiScripts, CoroutinesFromAnEnumerator)
{
    MonoBehaviour* runner = AddScript(NewGameObject("Runner"), "ObjectApiCoroutines");
    ASSERT_NE(runner, nullptr);

    void* endsAtOnce[1] = {MonoStringNew("EndsAtOnce")};
    // Starting runs the enumerator up to its first yield within the call. This one finishes there,
    // so its step is counted but no Coroutine object comes back.
    EXPECT_EQ(CallScript(*runner, "StartEnumerator", endsAtOnce), nullptr);
    EXPECT_EQ(1, IntField(*runner, "steps"));

    void* yieldsOnce[1] = {MonoStringNew("YieldsOnce")};
    MonoObject* coroutine = CallScript(*runner, "StartEnumerator", yieldsOnce);
    EXPECT_EQ(ClassName(coroutine), "Coroutine");
    // The counter adds up over both starts: one step from the finished enumerator and one from
    // this one before its yield. The third follows when the frames below resume it.
    EXPECT_EQ(2, IntField(*runner, "steps"));
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_EQ(3, IntField(*runner, "steps"));
}

TEST_F(ObjectApiScripts, CoroutineOnAnInactiveGameObjectLogsAndGivesNull)
{
    Torvu::GameObject& holder = NewGameObject("Sleeper");
    MonoBehaviour* runner = AddScript(holder, "ObjectApiCoroutines");
    ASSERT_NE(runner, nullptr);
    // Deactivated only after the script was added, so the refusal comes from the object's state at
    // the time of the start.
    holder.Deactivate(Torvu::kNormalDeactivate);

    LogCapture log;
    void* yieldsOnce[1] = {MonoStringNew("YieldsOnce")};
    EXPECT_EQ(CallScript(*runner, "StartEnumerator", yieldsOnce), nullptr);
    EXPECT_EQ(
        log.CountExact("Coroutine couldn't be started because the the game object 'Sleeper' is inactive!", kError), 1)
        << log.Dump();
    // The enumerator body was not entered, not even up to its first yield.
    EXPECT_EQ(0, IntField(*runner, "steps"));
}

TEST_F(ObjectApiScripts, CoroutinesByNameStopByName)
{
    MonoBehaviour* runner = AddScript(NewGameObject("Counter"), "ObjectApiCoroutines");
    ASSERT_NE(runner, nullptr);
    int limit = 100;
    // The coroutine's argument travels as an object, so the int is boxed here instead of being
    // passed by address.
    void* counting[2] = {MonoStringNew("Counting"), mono_value_box(mono_domain_get(), mono_get_int32_class(), &limit)};
    EXPECT_EQ(ClassName(CallScript(*runner, "StartByName", counting)), "Coroutine");
    EXPECT_EQ(1, IntField(*runner, "steps"));

    FrameDriver driver(*m_Time);
    driver.RunFrames(3);
    const int running = IntField(*runner, "steps");
    // Only asks that the frames resumed the coroutine at all, and the count reached becomes the
    // baseline for the stop. With a limit of 100 it is still far from ending by itself.
    EXPECT_LT(1, running);

    void* stop[1] = {MonoStringNew("Counting")};
    CallScript(*runner, "StopCoroutine", stop);
    driver.RunFrames(3);
    // Three more frames without a step show that stopping by name took effect.
    EXPECT_EQ(running, IntField(*runner, "steps"));

    // Every coroutine of the behaviour, whichever way it was started.
    CallScript(*runner, "StartByName", counting);
    void* yieldsOnce[1] = {MonoStringNew("YieldsOnce")};
    CallScript(*runner, "StartEnumerator", yieldsOnce);
    // Read after both starts, as each of them already runs its first step inside the call; any
    // later change would come from a coroutine that survived the stop.
    const int beforeStop = IntField(*runner, "steps");
    CallScript(*runner, "StopAllCoroutines");
    driver.RunFrames(3);
    EXPECT_EQ(beforeStop, IntField(*runner, "steps"));
}

TEST_F(ObjectApiScripts, CreateInstanceFailuresLogAndGiveNull)
{
    // The first name belongs to no script. The second is an existing script class of the wrong
    // base, which gets a message of its own.
    const struct
    {
        const char* className;
        const char* message;
    } cases[] = {
        {"NoSuchClass", "Instance of NoSuchClass couldn't be created because there is no script with that name."},
        {"ObjectApiOtherScript", "Instance of ObjectApiOtherScript couldn't be created. The the script class needs to "
                                 "derive from ScriptableObject."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        // A new capture for each row, so the count of 1 below covers this row alone.
        LogCapture log;
        void* arguments[1] = {MonoStringNew(c.className)};
        EXPECT_EQ(CallCheck("CreateInstanceOf", 1, arguments), nullptr);
        EXPECT_EQ(log.CountExact(c.message, kError), 1) << log.Dump();
        EXPECT_EQ(log.Count(), 1u);
    }
}

// Constructing a behaviour directly gives a managed object with no engine object behind it:
// instance ID 0, a null native pointer and nothing logged.
TEST_F(ObjectApiScripts, ABehaviourConstructedByAScriptStaysUnbound)
{
    LogCapture log;
    MonoObject* made = CallCheck("NewBehaviourScript");
    ASSERT_EQ(ClassName(made), "ObjectApiOtherScript");
    EXPECT_EQ(GetWrapperInstanceID(made), 0);
    EXPECT_EQ(GetWrapperCachedPtr(made), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST_F(ObjectApiScripts, AScriptObjectWithoutAScriptIsLoggedAndStaysUnbound)
{
    LogCapture log;
    // The constructor does not raise: the managed object is still returned, and the failure is
    // told only by the log entry and the ID of 0.
    MonoObject* made = CallCheck("NewUnlistedScriptObject");
    ASSERT_EQ(ClassName(made), "UnlistedData");
    EXPECT_EQ(GetWrapperInstanceID(made), 0);
    ASSERT_EQ(log.Count(), 1u) << log.Dump();
    EXPECT_EQ(log.Entries()[0].mode, kError);
    EXPECT_TRUE(log.Contains("UnlistedData couldn't be created because there is no script with that name."))
        << log.Dump();
}

namespace
{
// The hook is a plain function without a context argument, so it finds the running test's vector
// through this pointer. It is set only while that test runs, and RecordKept must not be called
// outside that time.
std::vector<int>* gKept = nullptr;

void RecordKept(Object& object)
{
    gKept->push_back(object.GetInstanceID());
}
} // namespace

TEST_F(ObjectApiScripts, DontDestroyOnLoadGoesToTheLevelLoader)
{
    std::vector<int> kept;
    gKept = &kept;
    // Static, because the installed hooks are referred to by address.
    static const DontDestroyOnLoadHooks kRecordKept = {&RecordKept};
    // The previous hooks are kept and put back at the end. The test uses expectations only, so a
    // failed check cannot leave early and skip that.
    const DontDestroyOnLoadHooks* previous = InstallHooks(&kRecordKept);

    Torvu::GameObject& holder = NewGameObjectWithTransform("Keeper");
    Torvu::GameObject& gone = NewGameObjectWithTransform("Gone");
    // The wrapper has to be fetched while the object lives; afterwards it serves as a reference to
    // a destroyed object.
    MonoObject* goneWrapper = ObjectToMonoObjectImpl(&gone);
    DestroyObject(&gone);

    void* arguments[1] = {ObjectToMonoObjectImpl(&holder)};
    CallCheck("DontDestroyOnLoad", 1, arguments);
    void* none[1] = {nullptr};
    CallCheck("DontDestroyOnLoad", 1, none);
    void* dead[1] = {goneWrapper};
    CallCheck("DontDestroyOnLoad", 1, dead);
    // Null and the destroyed object neither raised an exception nor reached the hook, so the
    // living holder is the only entry.
    EXPECT_EQ(std::vector<int>{holder.GetInstanceID()}, kept);

    // With no hooks installed the call has nowhere to go, and the error log takes the place of a
    // silent loss.
    InstallHooks<DontDestroyOnLoadHooks>(nullptr);
    LogCapture log;
    CallCheck("DontDestroyOnLoad", 1, arguments);
    EXPECT_EQ(log.CountExact("DontDestroyOnLoad: no level loader is installed to keep the object.", kError), 1)
        << log.Dump();

    // Hooks first, pointer second: once the recording hook is out of the way, nothing can write
    // through the cleared pointer.
    InstallHooks(previous);
    gKept = nullptr;
}
