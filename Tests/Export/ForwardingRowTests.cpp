/*
 * Calls static methods of managed probe classes by name and compares what they return with the
 * native state behind them. CallStatic does the invoking and CallInt adds the unboxing; the tests
 * supply tables of cases or a fixed sequence of steps. The native counters outlive a test, so a
 * test that uses them sets its starting values first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ProbeReceivers.h"

// Rows whose bodies the generator writes, reached from managed code: each
// receiver form, a free function, C++ overloads of one member, and the
// managed overloads that defaults (enum ones included) make.

namespace forwarding_row_tests
{
namespace
{
// A managed exception fails the test without stopping it, so callers still get a result to look
// at. The failure text is built only when the check fails, so ExceptionMessage is not asked about
// a null exception.
MonoObject* CallStatic(const char* klass, const char* method, int parameterCount, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result =
        Invoke(FindManagedMethod(GetProbeClass(klass), method, parameterCount), nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << klass << "." << method << ": " << ExceptionMessage(exception);
    return result;
}

// A missing result counts as a failure and reads as 0, which keeps null from being unboxed.
int CallInt(const char* klass, const char* method, int parameterCount, void** arguments)
{
    MonoObject* boxed = CallStatic(klass, method, parameterCount, arguments);
    EXPECT_NE(boxed, nullptr);
    return boxed != nullptr ? *static_cast<int32_t*>(mono_object_unbox(boxed)) : 0;
}

// Pairs a managed probe class with native accessors to the object its calls must reach, so that
// one side can check the other.
struct ReceiverCase
{
    const char* klass;
    int (*nativeValue)();
    void (*setNativeValue)(int);
    bool hasOverloadedAdd;
};

// The test below walks this table with a fixed bound of 3, which has to change along with the
// number of rows.
const ReceiverCase kReceivers[] = {
    {"ReferenceReceiverProbe", [] { return GetProbeCounter().Get(); }, [](int v) { GetProbeCounter().Set(v); }, true},
    {"PointerReceiverProbe", [] { return GetProbeCounterPointer()->Get(); },
     [](int v) { GetProbeCounterPointer()->Set(v); }, true},
    {"ScopeReceiverProbe", [] { return probes::scoped::GetValue(); }, [](int v) { probes::scoped::SetValue(v); },
     false},
};
} // namespace

TEST(GeneratedForwards, EachReceiverFormReachesItsOwnObject)
{
    for (const ReceiverCase& c : kReceivers)
    {
        SCOPED_TRACE(c.klass);
        // Distinct values everywhere, so a row that reached another receiver shows.
        for (int i = 0; i < 3; i++)
            kReceivers[i].setNativeValue(100 * (i + 1));

        // With the second row under test, the native values must end as 100, 7 and 300.
        int value = 7;
        void* setArguments[1] = {&value};
        CallStatic(c.klass, "set_value", 1, setArguments);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(kReceivers[i].nativeValue(), &kReceivers[i] == &c ? 7 : 100 * (i + 1)) << kReceivers[i].klass;

        // Now the other direction: written natively, read through managed code. Adding 5 to 41
        // must then both return 46 and leave 46 stored.
        c.setNativeValue(41);
        EXPECT_EQ(CallInt(c.klass, "get_value", 0, nullptr), 41);

        int amount = 5;
        void* addArguments[1] = {&amount};
        EXPECT_EQ(CallInt(c.klass, "Add", 1, addArguments), 46);
        EXPECT_EQ(c.nativeValue(), 46);
        if (c.hasOverloadedAdd)
        {
            // The same engine member without arguments: the other C++ overload.
            EXPECT_EQ(CallInt(c.klass, "AddOne", 0, nullptr), 47);
            EXPECT_EQ(c.nativeValue(), 47);
        }
    }
}

TEST(GeneratedForwards, DefaultsFillTheShorterOverloads)
{
    enum
    {
        kFirst = 1,
        // Uses all four bytes, so a narrowed enum argument would show: cut to 16 bits it would
        // print 22136 instead of 305419896.
        kLarge = 0x12345678
    };
    struct Case
    {
        const char* helper;
        int times;
        int kind;
        // The text repeated, a colon, then the kind as a number: three times with the default kind
        // ends in ":2".
        const char* expected;
    };
    // -1: the overload leaves the argument out and the row's default applies
    // (times = 1, kind = ProbeKind.Second).
    const Case cases[] = {
        {"DescribeAll", 2, kFirst, "h\xc3\xa9h\xc3\xa9:1"},
        {"DescribeTimes", 3, -1, "h\xc3\xa9h\xc3\xa9h\xc3\xa9:2"},
        {"DescribeText", -1, -1, "h\xc3\xa9:2"},
        {"DescribeKind", -1, kLarge, "h\xc3\xa9:305419896"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.helper);
        void* arguments[3] = {mono_string_new(mono_domain_get(), "h\xc3\xa9")};
        int times = c.times;
        int kind = c.kind;
        // Slot 0 holds the text. Left-out arguments leave no gap, so DescribeKind has its kind in
        // slot 1, and the final count also selects the managed overload.
        int count = 1;
        if (c.times >= 0)
            arguments[count++] = &times;
        if (c.kind >= 0)
            arguments[count++] = &kind;
        MonoObject* result = CallStatic("ProbeScripts", c.helper, count, arguments);
        EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(result)), c.expected);
    }
}

TEST(GeneratedForwards, ANullableReceiverAnswersZeroAndChangesNothingWhileMissing)
{
    const char* klass = "NullableReceiverProbe";
    int value = 9;
    void* setArguments[1] = {&value};
    int amount = 3;
    void* addArguments[1] = {&amount};

    // The 5 is stored before the counter goes missing, so a read of 0 cannot be mistaken for the
    // stored value.
    SetOptionalProbeCounterPresent(true);
    GetOptionalProbeCounter()->Set(5);
    SetOptionalProbeCounterPresent(false);
    EXPECT_EQ(CallInt(klass, "get_value", 0, nullptr), 0);
    CallStatic(klass, "set_value", 1, setArguments);
    EXPECT_EQ(CallInt(klass, "Add", 1, addArguments), 0);

    // Neither the 9 nor the added 3 may have arrived meanwhile. Once the counter is back, the same
    // calls take effect: 9 is stored, and adding 3 returns 12.
    SetOptionalProbeCounterPresent(true);
    EXPECT_EQ(GetOptionalProbeCounter()->Get(), 5) << "changed while it was missing";
    EXPECT_EQ(CallInt(klass, "get_value", 0, nullptr), 5);
    CallStatic(klass, "set_value", 1, setArguments);
    EXPECT_EQ(GetOptionalProbeCounter()->Get(), 9);
    EXPECT_EQ(CallInt(klass, "Add", 1, addArguments), 12);
    SetOptionalProbeCounterPresent(false);

    // Answers in full although the counter has just been made missing again.
    EXPECT_EQ(CallInt(klass, "Answer", 0, nullptr), 42);
}

} // namespace forwarding_row_tests
