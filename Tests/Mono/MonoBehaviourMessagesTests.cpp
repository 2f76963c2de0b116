/*
 * Tests how engine messages and single-argument calls reach methods of managed scripts. A message
 * carries a typed payload to the script method that has the message's name; the receiving script
 * logs what it got, and the tests compare that text. Calls refused before or during the invocation
 * are checked through LogCapture instead, by text, mode and the behaviour given as context. Other
 * tests cover which messages a script claims to handle, how boxed arguments are converted to the
 * parameter type, and the input event calls that end before any managed GUI code runs.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_behaviour_messages_tests
{
// Messages sent to the test scripts.
MessageIdentifier kTestBool("OnTestBool", MessageIdentifier::kSendToScripts, GetTypeIdentity<bool>());
MessageIdentifier kTestFloat("OnTestFloat", MessageIdentifier::kSendToScripts, GetTypeIdentity<float>());
MessageIdentifier kTestInt("OnTestInt", MessageIdentifier::kSendToScripts, GetTypeIdentity<int>());
// The type is given by name because the payload is a managed object; senders have to pass
// kMonoObjectPtrType along with the pointer.
MessageIdentifier kTestObject("OnTestObject", MessageIdentifier::kSendToScripts, "MonoObjectPtr");
MessageIdentifier kTestComponent("OnTestComponent", MessageIdentifier::kSendToScripts,
                                 GetTypeIdentity<Torvu::Component*>());
// Declares an int payload, although the script's method of this name takes no parameter.
MessageIdentifier kTestIntIgnored("OnTestIntIgnored", MessageIdentifier::kSendToScripts, GetTypeIdentity<int>());
MessageIdentifier kTestNoArgument("OnTestNoArgument", MessageIdentifier::kSendToScripts);
MessageIdentifier kTestCoroutine("OnTestCoroutine", MessageIdentifier::kSendToScripts);
MessageIdentifier kTestThrows("OnTestThrows", MessageIdentifier::kSendToScripts);
// Without kSendToScripts the message is not for scripts, so WillHandleMessage and
// CanHandleNotifications must both answer false for it.
MessageIdentifier kTestEngineOnly("OnTestEngineOnly", MessageIdentifier::kNoOptions);

namespace
{
typedef std::vector<std::string> Lines;

// Looks only at whether the pointer is null and never reads through it, which lets the collision
// test pass an address that is not a Collision.
MonoObject* ConvertTestContact(Collision* collision)
{
    return reinterpret_cast<MonoObject*>(MonoStringNew(collision ? "contact" : "no contact"));
}

class ScriptMessageTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        m_GameObject = &NewGameObject("Receiver");
        m_Behaviour = AddScript(*m_GameObject, "PayloadReceiver");
        ASSERT_NE(m_Behaviour, nullptr);
        // Tests compare the whole log, so lines written while the script was being added must not
        // remain in it.
        BehaviourLog().clear();
    }

    Torvu::GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
};

// Boxing copies the value into a new managed object, so the address passed in need only be valid
// during the call.
MonoObject* Box(MonoClass* klass, void* value)
{
    return mono_value_box(mono_domain_get(), klass, value);
}
} // namespace

// Each row sends one message and expects exactly one log line, which shows both that the right
// method ran and that the payload arrived unchanged. Null objects and null components are sent as
// well and must arrive as null, not suppress the call.
TEST_F(ScriptMessageTest, PayloadsReachTheMethodOfTheSameName)
{
    Torvu::Component* rigidbody = AddComponent(*m_GameObject, ClassID(Rigidbody), nullptr, nullptr);
    ASSERT_NE(rigidbody, nullptr);
    MonoObject* target = NewScriptObject("ProbeTarget");

    // `data` holds a payload of a different type from row to row; it has to agree with the type
    // declared by `message`.
    struct Case
    {
        const MessageIdentifier* message;
        MessageData data;
        const char* expected;
    };
    std::vector<Case> cases;
    // The payload is set by a function passed in, because SetData is called with a different type
    // for nearly every message and one plain parameter could not carry them all.
    const auto add = [&cases](const MessageIdentifier& message, auto set, const char* expected)
    {
        Case c{&message, MessageData(), expected};
        set(c.data);
        cases.push_back(c);
    };
    add(
        kTestBool, [](MessageData& d) { d.SetData(true); }, "bool True");
    add(
        kTestBool, [](MessageData& d) { d.SetData(false); }, "bool False");
    add(
        kTestFloat, [](MessageData& d) { d.SetData(2.5f); }, "float 2.5");
    add(
        kTestFloat, [](MessageData& d) { d.SetData(-0.1f); }, "float -0.1");
    add(
        kTestInt, [](MessageData& d) { d.SetData(42); }, "int 42");
    add(
        kTestInt, [](MessageData& d) { d.SetData(-7); }, "int -7");
    add(
        kTestObject, [target](MessageData& d) { d.SetData(target, kMonoObjectPtrType); }, "object probe");
    add(
        kTestObject, [](MessageData& d) { d.SetData(nullptr, kMonoObjectPtrType); }, "object null");
    add(
        kTestComponent, [rigidbody](MessageData& d) { d.SetData(rigidbody); }, "component Rigidbody");
    // The cast gives the null pointer the type Component*, which is the type kTestComponent
    // declares; a bare nullptr has a type of its own.
    add(
        kTestComponent, [](MessageData& d) { d.SetData(static_cast<Torvu::Component*>(nullptr)); }, "component null");
    // A method without parameters takes a message that has a payload.
    add(
        kTestIntIgnored, [](MessageData& d) { d.SetData(5); }, "no parameter");
    add(
        kTestNoArgument, [](MessageData&) {}, "no argument");

    for (Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        BehaviourLog().clear();
        // SendMessageAny takes the payload already packed in a MessageData, so one loop can send
        // all the rows.
        m_GameObject->SendMessageAny(*c.message, c.data);
        EXPECT_EQ((Lines{std::string("0:Setup ") + c.expected}), BehaviourLog());
    }
}

// The payload is an OtherTarget, but the method's parameter is a ProbeTarget. The mismatch must be
// found before the call: the script logs nothing, and a single error names both classes.
TEST_F(ScriptMessageTest, AManagedObjectOfTheWrongClassIsRefused)
{
    LogCapture log;
    MessageData data;
    data.SetData(NewScriptObject("OtherTarget"), kMonoObjectPtrType);
    m_GameObject->SendMessageAny(kTestObject, data);
    EXPECT_TRUE(BehaviourLog().empty());
    ASSERT_EQ(1,
              log.CountExact("OnTestObject couldn't be called because the expected parameter OtherTarget doesn't match "
                             "ProbeTarget.",
                             kError))
        << log.Dump();
    // The error carries the receiving behaviour as context, not the game object the message was
    // sent to.
    EXPECT_EQ(m_Behaviour, log.Entries()[0].context);
}

// The enabled state does not filter messages. A message method that is a coroutine runs its first
// step inside SendMessage, at "0:Setup", and the second after the update of frame 1.
TEST_F(ScriptMessageTest, MessagesReachDisabledBehavioursAndCanStartCoroutines)
{
    m_Behaviour->SetEnabled(false);
    m_GameObject->SendMessage(kTestInt, 3);
    m_GameObject->SendMessage(kTestCoroutine);
    EXPECT_EQ(1u, m_Behaviour->GetCoroutines().size());
    FrameDriver driver(*m_Time);
    driver.RunFrame();
    EXPECT_EQ((Lines{"0:Setup int 3", "0:Setup message coroutine 1", "1:AfterUpdate message coroutine 2"}),
              BehaviourLog());
}

// An exception in the script must not escape from SendMessage; it ends up as one log entry of mode
// kScriptException with the exception's text in it.
TEST_F(ScriptMessageTest, ExceptionsOfMessageMethodsAreLogged)
{
    LogCapture log;
    m_GameObject->SendMessage(kTestThrows);
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(kScriptException, log.Entries()[0].mode);
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("message failure"));
    EXPECT_EQ(m_Behaviour, log.Entries()[0].context);
}

TEST_F(ScriptMessageTest, CollisionsReachScriptsThroughTheConverter)
{
    // The converter is a global shared by the whole process, so the earlier one is kept and put
    // back before the first check.
    ContactMessageConverter* previous = gContactMessageConverter;
    gContactMessageConverter = &ConvertTestContact;
    // Any address that is not null will do, since ConvertTestContact does not read it. A converter
    // that looks into the collision could not be used with this pointer.
    Collision* collision = reinterpret_cast<Collision*>(&m_Behaviour);
    m_GameObject->SendMessage(kOnCollisionEnter, collision);
    gContactMessageConverter = previous;
    EXPECT_EQ((Lines{"0:Setup collision contact"}), BehaviourLog());
}

// PayloadReceiver has a method for kTestBool and LifecycleFull has none, so the same message gets
// different answers from the two game objects.
TEST_F(ScriptMessageTest, OnlyBehavioursWithAMethodHandleAMessage)
{
    EXPECT_TRUE(m_GameObject->WillHandleMessage(kTestBool));
    EXPECT_FALSE(m_GameObject->WillHandleMessage(kTestEngineOnly));
    Torvu::GameObject& other = NewGameObject("Other");
    AddScript(other, "LifecycleFull");
    EXPECT_FALSE(other.WillHandleMessage(kTestBool));
    MessageData data;
    EXPECT_FALSE(MonoBehaviour::CanHandleNotifications(m_Behaviour, kTestEngineOnly.messageID, data));
}

// The expected masks are combinations of bits: StayReceiver gives 1, EnterReceiver gives 2, and
// StayExitReceiver gives 3, which is 1 and 2 together. A script with none of these methods, or a
// behaviour with no script at all, gives 0.
TEST_F(ScriptMessageTest, SupportedMessageBitsFollowTheScriptsMethods)
{
    const struct
    {
        const char* script;
        int mask;
    } cases[] = {
        {"StayReceiver", 1},        {"StayExitReceiver", 3}, {"EnterReceiver", 2},
        {"WillRenderReceiver", 16}, {"LifecycleFull", 0},    {nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script ? c.script : "no script");
        Torvu::GameObject& gameObject = NewGameObject("Mask");
        MonoBehaviour* behaviour = nullptr;
        if (c.script != nullptr)
            behaviour = AddScript(gameObject, c.script);
        else
        {
            // AddComponent refuses a behaviour without script; attach one by hand.
            behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
            gameObject.AddComponent(behaviour);
        }
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(c.mask, behaviour->CalculateSupportedMessages());
        // The behaviour is the only script on its game object, so the game object's mask must
        // equal the behaviour's own.
        EXPECT_EQ(c.mask, gameObject.GetSupportedMessages());
        DestroyObject(&gameObject);
    }
}

// ---------------------------------------------------------------------------
// Calling a method with one argument (SendMessage, StartCoroutine)

TEST_F(ScriptMessageTest, ArgumentsAreConvertedToTheParameterOrLeftToTheRuntime)
{
    MonoBehaviour* receiver = AddScript(NewGameObject("Arguments"), "ArgumentReceiver");
    ASSERT_NE(receiver, nullptr);
    MonoManager& manager = GetTestMonoManager();
    MonoObject* target = NewScriptObject("ProbeTarget");

    // These take the address of their own parameter, which works because the boxed object holds a
    // copy by the time the lambda returns.
    const auto boxInt = [](int value) { return Box(mono_get_int32_class(), &value); };
    const auto boxFloat = [](float value) { return Box(mono_get_single_class(), &value); };
    const auto boxDouble = [](double value) { return Box(mono_get_double_class(), &value); };
    float vector[3] = {1.0f, 2.0f, 3.0f};

    // Conversion to int cuts off the fraction toward zero, so -2.7 gives -2 and not -3. Numbers
    // too large for an int stop at its limits: 1e20 gives 2147483647 and -1e20 gives -2147483648.
    // A method without parameters runs whether or not there is an argument.
    const struct
    {
        const char* method;
        MonoObject* argument;
        const char* expected; // null: nothing runs
    } cases[] = {
        {"TakeInt", boxInt(5), "int 5"},
        {"TakeInt", boxFloat(2.7f), "int 2"},
        {"TakeInt", boxFloat(-2.7f), "int -2"},
        {"TakeInt", boxDouble(3.9), "int 3"},
        // Values an int cannot hold saturate; NaN gives 0.
        {"TakeInt", boxFloat(std::numeric_limits<float>::quiet_NaN()), "int 0"},
        {"TakeInt", boxFloat(1e20f), "int 2147483647"},
        {"TakeInt", boxFloat(-1e20f), "int -2147483648"},
        {"TakeInt", boxDouble(std::numeric_limits<double>::infinity()), "int 2147483647"},
        {"TakeFloat", boxInt(3), "float 3"},
        {"TakeFloat", boxDouble(0.5), "float 0.5"},
        {"TakeDouble", boxInt(4), "double 4"},
        {"TakeDouble", boxFloat(0.25f), "double 0.25"},
        {"TakeString", reinterpret_cast<MonoObject*>(MonoStringNew("hi")), "string hi"},
        {"TakeTarget", target, "target probe"},
        {"TakeObject", boxInt(9), "object 9"},
        {"TakeVector", Box(manager.GetCommonClasses().vector3, vector), "vector 1"},
        {"TakeNothing", boxInt(1), "nothing"},
        {"TakeNothing", nullptr, "nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " -> " + c.expected);
        BehaviourLog().clear();
        // The return value must be null for all these methods; that the call took place shows only
        // in the log line.
        EXPECT_EQ(nullptr, receiver->InvokeMethodOrCoroutineChecked(receiver->FindMethod(c.method), c.argument));
        EXPECT_EQ((Lines{std::string("0:Setup ") + c.expected}), BehaviourLog());
    }
}

// A wrong number of arguments is refused with an error that states both counts. A null argument
// counts as none, so TakeInt with null reports no parameters against 1 required.
TEST_F(ScriptMessageTest, ArgumentsThatDoNotFitAreRefusedOrLeftToTheRuntime)
{
    MonoBehaviour* receiver = AddScript(NewGameObject("Arguments"), "ArgumentReceiver");
    ASSERT_NE(receiver, nullptr);
    int five = 5;
    MonoObject* boxedFive = Box(mono_get_int32_class(), &five);

    const struct
    {
        const char* method;
        MonoObject* argument;
        const char* error;
    } cases[] = {
        {"TakeTwo", boxedFive,
         "Failed to call function TakeTwo of class ArgumentReceiver\n"
         "Calling function TakeTwo with 1 parameter but the function requires 2."},
        {"TakeTwo", nullptr,
         "Failed to call function TakeTwo of class ArgumentReceiver\n"
         "Calling function TakeTwo with no parameters but the function requires 2."},
        {"TakeInt", nullptr,
         "Failed to call function TakeInt of class ArgumentReceiver\n"
         "Calling function TakeInt with no parameters but the function requires 1."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Created anew for each row, so the count of 1 covers only that row's error.
        LogCapture log;
        EXPECT_EQ(nullptr, receiver->InvokeMethodOrCoroutineChecked(receiver->FindMethod(c.method), c.argument));
        EXPECT_EQ(1, log.CountExact(c.error, kError)) << log.Dump();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(receiver, log.Entries()[0].context);
    }

    // An int for a string parameter: the runtime's late binding refuses it.
    LogCapture log;
    // The argument count fits here, so the call goes ahead and fails in the runtime. It is
    // therefore logged as a script exception and not as one of the errors above.
    receiver->InvokeMethodOrCoroutineChecked(receiver->FindMethod("TakeString"), boxedFive);
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(kScriptException, log.Entries()[0].mode);
    // The log has not been cleared since the start of the test, so this covers the refused calls
    // in the loop too.
    EXPECT_TRUE(BehaviourLog().empty());
}

// ---------------------------------------------------------------------------
// GUI events
//
// The GUI pass itself (OnGUI between GUIUtility.BeginGUI and EndGUI, Start
// before the first event, exceptions offered to EndGUIFromException first) is
// tested with the engine's real managed GUI in Tests/Export
// (GUIPassScriptTests.cpp), where the GUI's internal calls are registered.
// What is left here stops before the managed GUI runs.

class ScriptGUITest : public BehaviourTest
{
};

// Input methods are called without arguments, so TakeInt, which needs one, must be turned down
// with an error and a false result, and its body must not run.
TEST_F(ScriptGUITest, AnInputMethodThatTakesParametersIsRefused)
{
    LogCapture log;
    MonoBehaviour* behaviour = AddScript(NewGameObject("GUI"), "ArgumentReceiver");
    ASSERT_NE(behaviour, nullptr);
    InputEvent event;
    event.type = InputEvent::kRepaint;
    EXPECT_FALSE(behaviour->DoCallInputEventMethod(behaviour->FindMethod("TakeInt"), event, 0, nullptr, nullptr, false,
                                                   false, false));
    EXPECT_EQ(1,
              log.CountExact("Trying to call input method with no parameters but method requires parameters", kError));
    EXPECT_TRUE(BehaviourLog().empty());
}

// A script that has no OnGUI is an ordinary case and not an error: DoGUI returns false and leaves
// both the script log and the captured log empty.
TEST_F(ScriptGUITest, ScriptsWithoutOnGUIIgnoreEvents)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("GUI"), "LifecycleFull");
    ASSERT_NE(behaviour, nullptr);
    // Clears what adding the script may have logged, so the later check concerns DoGUI alone.
    BehaviourLog().clear();
    LogCapture log;
    InputEvent event;
    event.type = InputEvent::kRepaint;
    EXPECT_FALSE(behaviour->DoGUI(event, true, false, true, 3));
    EXPECT_TRUE(BehaviourLog().empty());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

} // namespace mono_behaviour_messages_tests
