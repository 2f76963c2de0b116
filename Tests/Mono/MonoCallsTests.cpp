/*
 * Checks how native code calls managed methods: which arguments fit, what is logged on failure,
 * and how a method is found by name. Most tests call a CallProbe object whose Take methods return
 * their own name and the argument as text, so one string comparison shows both which method ran
 * and what it received. A failed call returns null and leaves an entry in the log instead of
 * throwing into native code. A LogCapture created just before the calls lets a test compare exact
 * entry counts.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_calls_tests
{
namespace
{
// Loads the engine and script assemblies anew for each test and provides the probe object, along
// with a game object to serve as the context of log entries.
class MonoCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the class and the probe without checking them again.
        ASSERT_EQ(MonoManager::kEverythingLoaded, m_Manager.LoadEngineAndScripts());
        m_ProbeClass = m_Manager->GetMonoClass("CallProbe", "");
        ASSERT_NE(nullptr, m_ProbeClass);
        m_Probe = mono_object_new(mono_domain_get(), m_ProbeClass);
        // A native member is no reference the collector has to respect. The pinned handle keeps
        // the probe alive and at its address until TearDown frees it.
        m_ProbeHandle = mono_gchandle_new(m_Probe, 1);
        m_Context = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    }

    void TearDown() override
    {
        // The manager is still there at this point, because members are destroyed only after
        // TearDown has run.
        mono_gchandle_free(m_ProbeHandle);
        DestroyObject(m_Context);
    }

    // A count of -1 accepts any number of parameters, so this cannot choose between overloads.
    MonoMethod* Method(const char* name) { return mono_class_get_method_from_name(m_ProbeClass, name, -1); }

    // Boxing copies the value into a new managed object, so the address of a parameter is good
    // enough.
    MonoObject* BoxInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }

    // The class has to describe the same layout as T, because boxing copies as many bytes as the
    // class says, whatever T is.
    template<class T>
    MonoObject* Box(MonoClass* klass, T value)
    {
        return mono_value_box(mono_domain_get(), klass, &value);
    }

    ScopedMonoManager m_Manager;
    MonoClass* m_ProbeClass = nullptr;
    MonoObject* m_Probe = nullptr;
    uint32_t m_ProbeHandle = 0;
    Torvu::GameObject* m_Context = nullptr;
};

// Casts without a check, so the result must be null or a managed string. Null turns into a text
// that no test expects, and the comparison fails with a readable message.
std::string ResultText(MonoObject* result)
{
    return result ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "(null)";
}
} // namespace

TEST_F(MonoCalls, CallMethodCheckedPassesOnlyArgumentsThatFit)
{
    MonoClass* vector3 = m_Manager->GetMonoClass("Vector3", "TorvuEngine");
    MonoObject* derived = mono_object_new(mono_domain_get(), m_Manager->GetMonoClass("ProbeDerived", ""));
    // This object is made before the table runs but used by its last row, so it needs a handle to
    // survive the allocations in between.
    const uint32_t keepDerived = mono_gchandle_new(derived, 1);
    int four = 4;
    // A field of a value type is set through the address of the value. The 4 comes back in the
    // last row as "TakeBase 4".
    mono_field_set_value(derived, mono_class_get_field_from_name(m_Manager->GetMonoClass("ProbeBase", ""), "value"),
                         &four);
    // Has to match the managed Vector3 in layout, since boxing copies it byte for byte.
    struct Vector3
    {
        float x, y, z;
    };

    struct Case
    {
        const char* method;
        // Called only when its row runs. Boxed arguments made up front would sit in native memory,
        // where a collection during an earlier row could free them.
        std::function<MonoObject*()> argument;
        const char* expected;
    };
    const Case cases[] = {
        {"TakeNothing", [] { return nullptr; }, "TakeNothing"},
        // A parameterless method drops the argument.
        {"TakeNothing", [&] { return BoxInt(5); }, "TakeNothing"},
        {"TakeInt", [&] { return BoxInt(7); }, "TakeInt 7"},
        // A short is no int: the late-bound helper widens it.
        {"TakeInt", [&] { return Box<int16_t>(mono_get_int16_class(), 7); }, "TakeInt 7"},
        {"TakeFloat", [&] { return Box<float>(mono_get_single_class(), 1.5f); }, "TakeFloat 1.5"},
        {"TakeDouble", [&] { return Box<double>(mono_get_double_class(), 2.5); }, "TakeDouble 2.5"},
        {"TakeBool", [&] { return Box<MonoBoolean>(mono_get_boolean_class(), 1); }, "TakeBool True"},
        {"TakeString", [] { return reinterpret_cast<MonoObject*>(MonoStringNew("hi")); }, "TakeString hi"},
        {"TakeObject", [&] { return BoxInt(3); }, "TakeObject 3"},
        {"TakeVector",
         [&] {
             return Box<Vector3>(vector3, Vector3{1, 2, 3});
         },
         "TakeVector 1,2,3"},
        {"TakeBase", [&] { return derived; }, "TakeBase 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        LogCapture log;
        // The class may be null here because these are instance methods; a static method needs it.
        EXPECT_EQ(c.expected,
                  ResultText(CallMethodChecked(nullptr, m_Probe, Method(c.method), c.argument(), m_Context)));
        // Nothing may be logged even where the late-bound helper steps in, so the widening of the
        // short goes unnoticed by the user.
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    mono_gchandle_free(keepDerived);
}

TEST_F(MonoCalls, CallMethodCheckedReportsParameterCountMismatches)
{
    struct Case
    {
        const char* method;
        bool withArgument;
        const char* expected;
    };
    // Only too few arguments count as a mismatch, since a surplus one is dropped. The wording
    // follows the count: "no parameters" for none, "1 parameter" for one.
    const Case cases[] = {
        {"TakeInt", false,
         "Failed to call function TakeInt of class CallProbe\nCalling function TakeInt with no parameters but the "
         "function requires 1."},
        {"TakeTwo", true,
         "Failed to call function TakeTwo of class CallProbe\nCalling function TakeTwo with 1 parameter but the "
         "function requires 2."},
        {"TakeTwo", false,
         "Failed to call function TakeTwo of class CallProbe\nCalling function TakeTwo with no parameters but the "
         "function requires 2."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LogCapture log;
        // Passing null means calling without an argument, not with an argument that is null, which
        // is why the message speaks of no parameters.
        MonoObject* argument = c.withArgument ? BoxInt(1) : nullptr;
        EXPECT_EQ(nullptr, CallMethodChecked(nullptr, m_Probe, Method(c.method), argument, m_Context));
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(c.expected, log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode);
        EXPECT_EQ(m_Context, log.Entries()[0].context);
    }
}

TEST_F(MonoCalls, CallMethodCheckedNeedsAMethodAndItsInstanceOrClass)
{
    LogCapture log;
    // Each of these calls lacks one thing: the method, the instance, the class of a static method,
    // and the instance again in the lookup by name.
    EXPECT_EQ(nullptr, CallMethodChecked(nullptr, m_Probe, nullptr, nullptr, m_Context));
    EXPECT_EQ(nullptr, CallMethodChecked(m_ProbeClass, nullptr, Method("TakeInt"), BoxInt(1), m_Context));
    EXPECT_EQ(nullptr, CallMethodChecked(nullptr, m_Probe, Method("StaticTakeInt"), BoxInt(1), m_Context));
    EXPECT_EQ(nullptr, CallMethodChecked(static_cast<MonoObject*>(nullptr), "TakeInt", BoxInt(1), m_Context));
    ASSERT_EQ(4u, log.Count()) << log.Dump();
    EXPECT_EQ("Failed to call function because it was null", log.Entries()[0].message);
    // With a null method the entry loses the context that was passed in, so the loop below starts
    // at 1.
    EXPECT_EQ(nullptr, log.Entries()[0].context);
    EXPECT_EQ("Failed to call function TakeInt because the instance was null", log.Entries()[1].message);
    EXPECT_EQ("Failed to call function StaticTakeInt because the class was null", log.Entries()[2].message);
    EXPECT_EQ("Failed to call function TakeInt because the instance was null", log.Entries()[3].message);
    for (size_t i = 1; i < 4; i++)
    {
        EXPECT_EQ(m_Context, log.Entries()[i].context);
        EXPECT_EQ(kError, log.Entries()[i].mode);
    }
}

TEST_F(MonoCalls, StaticMethodsIgnoreTheInstance)
{
    LogCapture log;
    EXPECT_EQ("StaticTakeInt 9",
              ResultText(CallMethodChecked(m_ProbeClass, m_Probe, Method("StaticTakeInt"), BoxInt(9), m_Context)));
    // Without an instance and with a short instead of an int, so the conversion by the helper is
    // covered for static methods too.
    EXPECT_EQ("StaticTakeInt 9", ResultText(CallMethodChecked(m_ProbeClass, nullptr, Method("StaticTakeInt"),
                                                              Box<int16_t>(mono_get_int16_class(), 9), m_Context)));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(MonoCalls, CallByNameFindsInstanceMethods)
{
    EXPECT_EQ("TakeInt 3", ResultText(CallMethodChecked(m_Probe, "TakeInt", BoxInt(3), m_Context)));
    LogCapture log;
    // The failed lookup yields a null method and ends in the same message as one, so the name
    // asked for does not appear.
    EXPECT_EQ(nullptr, CallMethodChecked(m_Probe, "NoSuchMethod", nullptr, m_Context));
    EXPECT_EQ(1, log.CountExact("Failed to call function because it was null", kError));
}

TEST_F(MonoCalls, ArgumentsTheHelperCannotConvertAreLoggedAsExceptions)
{
    LogCapture log;
    // A short can be widened to an int, but a float is not narrowed to one: 1.5 is refused and not
    // cut to 1.
    EXPECT_EQ(nullptr, CallMethodChecked(nullptr, m_Probe, Method("TakeInt"), Box<float>(mono_get_single_class(), 1.5f),
                                         m_Context));
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    // The failure arises as an exception inside the managed helper, so it has the mode of a script
    // exception and not kError as the count mismatches do.
    EXPECT_EQ(kScriptException, log.Entries()[0].mode);
    // Reflection finds no method taking a float and says so.
    const std::string& text = log.Entries()[0].message;
    // A position of 0 means that the text begins with this; the stack trace follows it.
    EXPECT_EQ(0, text.find("MissingMethodException: Method 'CallProbe.TakeInt' not found.")) << text;
    EXPECT_NE(std::string::npos, text.find("System.RuntimeType.InvokeMember")) << text;
    EXPECT_EQ(m_Context, log.Entries()[0].context);
}

TEST_F(MonoCalls, ScriptExceptionsAreLoggedWithTheScriptsFileAndLine)
{
    LogCapture log;
    EXPECT_EQ(nullptr, CallMethodChecked(nullptr, m_Probe, Method("Throw"), nullptr, m_Context));
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    const LogCapture::Entry& entry = log.Entries()[0];
    EXPECT_EQ(0, entry.message.find("InvalidOperationException: probe failure\n")) << entry.message;
    EXPECT_NE(std::string::npos, entry.message.find("(at Game/CallProbe.cs:21)")) << entry.message;
    EXPECT_EQ(kScriptException, entry.mode);
    // File and line are also stored in fields of their own and agree with the "(at ...)" part of
    // the text. The 21 is a line of the probe script, so changes above that line there move it.
    EXPECT_EQ("Game/CallProbe.cs", entry.file);
    EXPECT_EQ(21, entry.line);
    EXPECT_EQ(0, entry.errorNum);
    EXPECT_EQ(0, entry.identifier);
    EXPECT_EQ(m_Context, entry.context);
}

TEST_F(MonoCalls, CallStaticMonoMethodWarnsAboutWhatIsMissing)
{
    LogCapture log;
    EXPECT_EQ(nullptr, CallStaticMonoMethod("NoSuchClass", "Run", nullptr));
    EXPECT_EQ(nullptr, CallStaticMonoMethod("StackTraceUtility", "NoSuchMethod", nullptr));
    EXPECT_EQ(nullptr, CallStaticMonoMethod(static_cast<MonoMethod*>(nullptr), nullptr));
    ASSERT_EQ(3u, log.Count()) << log.Dump();
    EXPECT_EQ("Couldn't call method Run because the class NoSuchClass couldn't be found.", log.Entries()[0].message);
    EXPECT_EQ("Couldn't call method NoSuchMethod in class StackTraceUtility because it wasn't found.",
              log.Entries()[1].message);
    // A null method has no name to insert, which leaves two spaces in the message.
    EXPECT_EQ("Couldn't call method  because it wasn't found.", log.Entries()[2].message);
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(kWarning, entry.mode);
}

TEST_F(MonoCalls, CallStaticMonoMethodRunsEngineHelpers)
{
    // One slot per parameter; a string goes in as the object itself, not as the address of a
    // pointer to it.
    void* arguments[1] = {MonoStringNew("")};
    LogCapture log;
    CallStaticMonoMethod("StackTraceUtility", "SetProjectFolder", arguments);
    // A method without parameters takes null in place of the array.
    MonoObject* trace = CallStaticMonoMethod("StackTraceUtility", "ExtractStackTrace", nullptr);
    EXPECT_NE(nullptr, trace);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(MonoCalls, MethodLookupsWalkTheAncestry)
{
    MonoClass* base = m_Manager->GetMonoClass("LookupBase", "");
    MonoClass* derived = m_Manager->GetMonoClass("LookupDerived", "");
    ASSERT_NE(nullptr, base);
    ASSERT_NE(nullptr, derived);

    // The subclass has a static Foo and the base an instance Foo. The last argument says which
    // kind is wanted, so the search passes over the static one and goes on to the base.
    MonoMethod* instanceFoo = FindMethod(derived, "Foo", false);
    ASSERT_NE(nullptr, instanceFoo);
    EXPECT_EQ(base, mono_method_get_class(instanceFoo));
    MonoMethod* staticFoo = FindMethod(derived, "Foo", true);
    ASSERT_NE(nullptr, staticFoo);
    EXPECT_EQ(derived, mono_method_get_class(staticFoo));

    // The subclass also has a Bar, but with parameters. This lookup wants one without, so it skips
    // that and finds the one in the base.
    MonoMethod* voidBar = FindVoidMethod(derived, "Bar");
    ASSERT_NE(nullptr, voidBar);
    EXPECT_EQ(0, GetMethodParameterCount(voidBar));
    EXPECT_EQ(base, mono_method_get_class(voidBar));
    // Any parameter count: the first in declaration order, the subclass first.
    MonoMethod* anyBar = FindMethod(derived, "Bar", false);
    EXPECT_EQ(derived, mono_method_get_class(anyBar));

    MonoMethod* current = FindGetMethodSubstringEndsWith(derived, "Current");
    ASSERT_NE(nullptr, current);
    EXPECT_STREQ("get_Current", mono_method_get_name(current));
    // The suffix has 34 characters and "get_Current" only 11, so the comparison has to cope with
    // names shorter than the suffix.
    EXPECT_EQ(nullptr, FindGetMethodSubstringEndsWith(derived, "AMuchLongerSuffixThanAnyMethodName"));
    // A name found nowhere in the ancestry gives null, so callers have to check the result.
    EXPECT_EQ(nullptr, FindMethod(derived, "Missing", false));
    EXPECT_EQ(nullptr, FindVoidMethod(derived, "Missing"));
}

} // namespace mono_calls_tests
