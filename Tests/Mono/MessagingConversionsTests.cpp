/*
 * Checks the helpers that carry values between native and managed code: struct arrays, booleans,
 * type objects, strings, exception text, and wrappers that hold a native pointer. Most tests build
 * a value with one helper and read it back through the embedding API or a helper for the opposite
 * direction. Reference counts are balanced by hand, so each wrapper made for a probe is matched by
 * a ReleaseManaged call, and the creator's own reference is dropped last.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/MessagingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace messaging_conversions_tests
{
namespace
{
// Gives the address of element 0, to be indexed as native vectors. That works only while the
// managed element size equals sizeof(Vector3f), because indexing steps by the native size.
Vector3f* ArrayVectors(MonoArray* array)
{
    return reinterpret_cast<Vector3f*>(mono_array_addr_with_size(array, sizeof(Vector3f), 0));
}

class CountedProbe : public RefCounted
{
};
} // namespace

TEST_F(MessagingTest, StructArraysCopyTheValues)
{
    MonoClass* vectorClass = EngineClass("Vector3");
    ASSERT_NE(nullptr, vectorClass);
    // Stops the test if the two layouts differ, since every comparison through ArrayVectors would
    // then read the wrong bytes.
    ASSERT_EQ(static_cast<int>(sizeof(Vector3f)), mono_class_array_element_size(vectorClass));
    const Vector3f source[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};

    MonoArray* array = CreateStructArray(source, 3, vectorClass);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(vectorClass, mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array))));
    ASSERT_EQ(3u, mono_array_length(array));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(source[i], ArrayVectors(array)[i]) << i;

    // A null source gives an empty array even when the count says 3, and so does a count of 0. The
    // result is an array object in both cases, so its length can be read without a null check.
    EXPECT_EQ(0u, mono_array_length(CreateStructArray(nullptr, 3, vectorClass)));
    EXPECT_EQ(0u, mono_array_length(CreateStructArray(source, 0, vectorClass)));
    // Unlike mono_array_length, this form accepts null and reports it as length 0.
    EXPECT_EQ(0, mono_array_length_safe(nullptr));
    EXPECT_EQ(3, mono_array_length_safe(array));
}

TEST_F(MessagingTest, StridedStructArraysSkipTheGaps)
{
    // The members after position make the stride larger than one vector. If the stride were
    // ignored, element 1 would be filled from colour and uv of the first vertex instead of (4, 5,
    // 6).
    struct Vertex
    {
        Vector3f position;
        int32_t colour;
        float uv[2];
    };
    const Vertex vertices[2] = {{Vector3f(1, 2, 3), 11, {0, 1}}, {Vector3f(4, 5, 6), 22, {2, 3}}};
    MonoClass* vectorClass = EngineClass("Vector3");
    MonoArray* array = CreateStructArrayStride(vertices, 2, vectorClass, sizeof(Vertex));
    ASSERT_EQ(2u, mono_array_length(array));
    EXPECT_EQ(vertices[0].position, ArrayVectors(array)[0]);
    EXPECT_EQ(vertices[1].position, ArrayVectors(array)[1]);
    // As with the packed form, a null source gives an empty array whatever the count is.
    EXPECT_EQ(0u, mono_array_length(CreateStructArrayStride(nullptr, 2, vectorClass, sizeof(Vertex))));
}

TEST_F(MessagingTest, OnlyABoxedTrueIsTrue)
{
    MonoBoolean yes = 1;
    MonoBoolean no = 0;
    int32_t one = 1;
    struct Case
    {
        MonoObject* object;
        bool expected;
    };
    // The boxed integer 1 and the string "true" are both false: the object must be of the boolean
    // class as well as hold a non-zero value. Null is simply false.
    const Case cases[] = {
        {nullptr, false},
        {mono_value_box(mono_domain_get(), mono_get_boolean_class(), &yes), true},
        {mono_value_box(mono_domain_get(), mono_get_boolean_class(), &no), false},
        {mono_value_box(mono_domain_get(), mono_get_int32_class(), &one), false},
        {reinterpret_cast<MonoObject*>(MonoStringNew("true")), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(cases[i].expected, MonoObjectToBool(cases[i].object)) << i;
}

TEST_F(MessagingTest, TypeObjectsGiveTheirClass)
{
    EXPECT_EQ(nullptr, mono_reflection_type_get_class(nullptr));
    MonoClass* classes[] = {GetScriptClass("LookupBase"), EngineClass("Vector3"), mono_get_string_class()};
    // Goes from class to type object and back, for a script class, an engine struct and a class of
    // the runtime itself.
    for (MonoClass* klass : classes)
        EXPECT_EQ(klass, mono_reflection_type_get_class(TypeOf(klass)));
}

TEST_F(MessagingTest, RefCountedWrappersHoldThePointerAndAManagedReference)
{
    MonoClass* holderClass = GetScriptClass("NativeHandleHolder");
    ASSERT_NE(nullptr, holderClass);
    EXPECT_EQ(nullptr, RefCountedToMonoObjectImpl(nullptr, holderClass));

    CountedProbe* probe = new CountedProbe();
    MonoObject* wrapper = RefCountedToMonoObjectImpl(probe, holderClass);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(holderClass, mono_object_get_class(wrapper));
    void* stored = nullptr;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(holderClass, "m_Ptr"), &stored);
    // The field holds the address of the RefCounted part, so the expected value is cast to that
    // type before it is compared as a plain pointer.
    EXPECT_EQ(static_cast<RefCounted*>(probe), stored);
    // Starts at -1 so that reading 0 proves the field was fetched and that only m_Ptr was written.
    int32_t other = -1;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(holderClass, "m_Other"), &other);
    EXPECT_EQ(0, other);
    // The wrapper adds a managed reference and leaves the native count at the 1 the creator holds.
    EXPECT_EQ(1, probe->GetManagedRefCount());
    EXPECT_EQ(1, probe->GetRefCount());

    // Wrappers are not shared: a second one for the same probe takes a second managed reference.
    // That is why two ReleaseManaged calls are needed before the final Release.
    RefCountedToMonoObjectImpl(probe, holderClass);
    EXPECT_EQ(2, probe->GetManagedRefCount());
    probe->ReleaseManaged();
    probe->ReleaseManaged();
    probe->Release();
}

// A subclass's wrapper gets the pointer in the field its base declares.
TEST_F(MessagingTest, RefCountedWrappersOfASubclassUseTheInheritedField)
{
    MonoClass* holderClass = GetScriptClass("NativeHandleHolder");
    MonoClass* derivedClass = GetScriptClass("DerivedHandleHolder");
    ASSERT_NE(nullptr, holderClass);
    ASSERT_NE(nullptr, derivedClass);
    CountedProbe* probe = new CountedProbe();
    MonoObject* wrapper = RefCountedToMonoObjectImpl(probe, derivedClass);
    ASSERT_NE(nullptr, wrapper);
    void* stored = nullptr;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(holderClass, "m_Ptr"), &stored);
    EXPECT_EQ(static_cast<RefCounted*>(probe), stored);
    // Starts as a non-null address so that the null read below shows the subclass's own field was
    // left empty.
    void* own = &stored;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(derivedClass, "m_Own"), &own);
    EXPECT_EQ(nullptr, own);
    EXPECT_EQ(1, probe->GetManagedRefCount());
    EXPECT_EQ(stored, LoadManagedRecord(wrapper, GetManagedRecordField(derivedClass)));

    // A class whose field 1 holds no pointer gets no wrapper and no reference.
    EXPECT_EQ(nullptr, RefCountedToMonoObjectImpl(probe, GetScriptClass("FloatFirstHolder")));
    // The count is still the 1 taken by the first wrapper. A reference taken by the refused call
    // would have no wrapper to release it, and the probe would leak.
    EXPECT_EQ(1, probe->GetManagedRefCount());
    probe->ReleaseManaged();
    probe->Release();
}

// Field 1 is found from the top of the class chain, and for the engine's
// record classes it is the pointer right after the header, where the
// bindings that run off the runtime's threads look for it.
TEST_F(MessagingTest, RecordClassesKeepThePointerInField1)
{
    for (const char* name : {"RefCounted", "Coroutine", "WWW", "Ping", "BitStream"})
    {
        MonoClass* klass = EngineClass(name);
        ASSERT_NE(nullptr, klass) << name;
        MonoClassField* field = GetManagedRecordField(klass);
        ASSERT_NE(nullptr, field) << name;
        EXPECT_STREQ("m_Ptr", mono_field_get_name(field)) << name;
        // The forms of LoadManagedRecord and ExchangeManagedRecord that take no field rely on this
        // offset, so a field placed ahead of m_Ptr in one of these classes would break them.
        EXPECT_EQ(kManagedRecordFieldOffset, mono_field_get_offset(field)) << name;
    }
    MonoClassField* inherited = GetManagedRecordField(GetScriptClass("DerivedHandleHolder"));
    ASSERT_NE(nullptr, inherited);
    // The parent is the base class, although DerivedHandleHolder declares m_Own itself, because
    // the search begins at the top of the chain.
    EXPECT_EQ(GetScriptClass("NativeHandleHolder"), mono_field_get_parent(inherited));
    // Field 1 of a wait is its float; a class without fields has none.
    MonoClassField* seconds = GetFirstInstanceField(EngineClass("WaitForSeconds"));
    ASSERT_NE(nullptr, seconds);
    EXPECT_STREQ("m_Seconds", mono_field_get_name(seconds));
    // GetFirstInstanceField returns the field whatever its type, while GetManagedRecordField also
    // requires a pointer. The same class therefore gives m_Seconds from one and null from the
    // other.
    EXPECT_EQ(nullptr, GetManagedRecordField(EngineClass("WaitForSeconds")));
    EXPECT_EQ(nullptr, GetFirstInstanceField(EngineClass("YieldInstruction")));
}

// Taking the record out of the field gives it to one caller only; a record
// that cannot be stored comes back to the caller.
TEST_F(MessagingTest, ExchangingTheRecordHandsItOverOnce)
{
    MonoClass* holderClass = GetScriptClass("NativeHandleHolder");
    // No finalizer: the bindings' internal calls are not registered here.
    MonoClass* streamClass = EngineClass("BitStream");
    ASSERT_NE(nullptr, holderClass);
    ASSERT_NE(nullptr, streamClass);
    MonoClassField* field = GetManagedRecordField(holderClass);
    MonoObject* holder = mono_object_new(mono_domain_get(), holderClass);
    // Only the address of this local matters; it stands for a record and its value plays no part.
    int record = 0;
    // The exchange returns what the field held before. Storing into an empty field gives null, and
    // taking the record out by storing null gives the record, so a second taker would find null.
    // Getting back the very record just passed in, as in the calls without an object or a field,
    // tells the caller that it still owns it.
    EXPECT_EQ(nullptr, ExchangeManagedRecord(holder, field, &record));
    EXPECT_EQ(&record, LoadManagedRecord(holder, field));
    EXPECT_EQ(&record, ExchangeManagedRecord(holder, field, nullptr));
    EXPECT_EQ(nullptr, LoadManagedRecord(holder, field));
    EXPECT_EQ(&record, ExchangeManagedRecord(nullptr, field, &record));
    EXPECT_EQ(&record, ExchangeManagedRecord(holder, nullptr, &record));
    EXPECT_EQ(nullptr, LoadManagedRecord(holder, nullptr));

    // Field 1 at its fixed place, as in a record class's wrapper.
    MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
    EXPECT_EQ(nullptr, ExchangeManagedRecord(stream, &record));
    // Reading through the looked-up field and through the fixed place must agree, so that either
    // form can see what the other stored.
    EXPECT_EQ(&record, LoadManagedRecord(stream, GetManagedRecordField(streamClass)));
    EXPECT_EQ(&record, LoadManagedRecord(stream));
    EXPECT_EQ(&record, ExchangeManagedRecord(stream, nullptr));
    EXPECT_EQ(nullptr, LoadManagedRecord(stream));
    EXPECT_EQ(&record, ExchangeManagedRecord(nullptr, &record));
    EXPECT_EQ(nullptr, LoadManagedRecord(nullptr));
}

TEST_F(MessagingTest, ObjectInitRunsTheOwnParameterlessConstructor)
{
    MonoClass* probeClass = GetScriptClass("ConstructorProbe");
    ASSERT_NE(nullptr, probeClass);
    // The lookup by name also searches parent classes, so the same reader works for a field that a
    // base class declares.
    const auto readValue = [](MonoObject* object)
    {
        int32_t value = 0;
        mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), "value"), &value);
        return value;
    };

    MonoObject* probe = mono_object_new(mono_domain_get(), probeClass);
    // A bogus non-null value goes in so that the null below proves the helper clears the result
    // itself when nothing is thrown.
    MonoObject* exception = reinterpret_cast<MonoObject*>(1);
    mono_runtime_object_init_exception(probe, &exception);
    EXPECT_EQ(nullptr, exception);
    // mono_object_new only allocates zeroed memory, so the 7 can only come from the constructor.
    EXPECT_EQ(7, readValue(probe));

    // Only the class's own constructors count: the base's is not run.
    MonoObject* derived = mono_object_new(mono_domain_get(), GetScriptClass("OnlyParameterConstructor"));
    exception = reinterpret_cast<MonoObject*>(1);
    mono_runtime_object_init_exception(derived, &exception);
    EXPECT_EQ(nullptr, exception);
    // The field still has its zeroed value, and having no parameterless constructor does not count
    // as an error.
    EXPECT_EQ(0, readValue(derived));

    MonoObject* thrower = mono_object_new(mono_domain_get(), GetScriptClass("ThrowingConstructor"));
    mono_runtime_object_init_exception(thrower, &exception);
    // The variable was null after the previous call, so a value here must come from this
    // constructor.
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("InvalidOperationException", mono_class_get_name(mono_object_get_class(exception)));
}

TEST_F(MessagingTest, UnextractableExceptionTextIsAWarning)
{
    // The text helper only takes exceptions: anything else makes it throw.
    Torvu::GameObject& context = NewGameObject("Context");
    LogCapture log;
    // The fallback message replaces the whole text, so the prefix does not appear in it, but the
    // context object still reaches the log entry.
    LogException(reinterpret_cast<MonoObject*>(MonoStringNew("not an exception")), &context, "prefix ");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Couldn't extract exception string from exception", log.Entries()[0].message);
    EXPECT_EQ(kWarning, log.Entries()[0].mode);
    EXPECT_EQ(&context, log.Entries()[0].context);
}

TEST_F(MessagingTest, BuiltinResourcesOfUnknownTypesOrNamesAreNull)
{
    // The calls go from no type at all, through a script's type, to an engine type with an unknown
    // name. Each failure is a plain null.
    EXPECT_EQ(nullptr, GetMonoBuiltinResource(nullptr, MonoStringNew("Anything"), 0));
    EXPECT_EQ(nullptr, GetMonoBuiltinResource(TypeOf(GetScriptClass("ProbeTarget")), MonoStringNew("Anything"), 0));
    EXPECT_EQ(nullptr, GetMonoBuiltinResource(TypeOf(EngineClass("GameObject")), MonoStringNew("No such resource"), 0));
}

TEST_F(MessagingTest, ManagedStringsConvertToUtf8)
{
    // Takes the length from the string object, so zero units inside the text reach the managed
    // string instead of ending it.
    const auto managed = [](const std::u16string& text)
    {
        return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()),
                                     static_cast<int32_t>(text.size()));
    };
    struct Case
    {
        std::u16string text;
        std::string expected;
    };
    // U+007F is the last character that fits in one UTF-8 byte and U+0080 the first that needs
    // two, C2 80. The two long cases check that neighbouring lengths both convert whole. With an
    // embedded zero the content decides: "a\0b" keeps its 3 bytes, while the text starting with
    // U+00E9 stops at the zero and gives 2.
    const Case cases[] = {
        {u"", ""},
        {std::u16string(256, u'a'), std::string(256, 'a')},
        {std::u16string(257, u'b'), std::string(257, 'b')},
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u"\u007f", "\x7f"},
        {u"\u0080", "\xC2\x80"},
        // Short ASCII text keeps everything; the runtime's conversion ends at a zero.
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {std::u16string(u"\u00e9\0b", 3), "\xC3\xA9"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(cases[i].expected, MonoStringToCpp(managed(cases[i].text))) << i;
    // Null and an empty managed string both give an empty result, so a caller that must tell them
    // apart has to test the pointer itself.
    EXPECT_EQ("", MonoStringToCpp(nullptr));
}

TEST_F(MessagingTest, NewManagedStringsAreNeverNull)
{
    struct Case
    {
        MonoString* string;
        const char* expected;
    };
    // Bad input empties the whole string instead of keeping the valid part. The length form counts
    // bytes, so 4 bytes of "caf\xC3\xA9" cut the last character in half and give "", not "caf".
    const Case cases[] = {
        {MonoStringNew("plain"), "plain"},
        {MonoStringNew(std::string("caf\xC3\xA9")), "caf\xC3\xA9"},
        {MonoStringNew(static_cast<const char*>(nullptr)), ""},
        // Text that is not UTF-8 gives the empty string.
        {MonoStringNew("bad \xFF\xFE text"), ""},
        // A lead byte without its trailing byte, inside and at the end.
        {MonoStringNew("a\xC3"
                       "cd"),
         ""},
        {MonoStringNew(std::string("ab\xC3")), ""},
        {MonoStringNewLength("caf\xC3\xA9", 4), ""},
        {MonoStringNewLength("abcdef", 3), "abc"},
        {MonoStringNewLength("abcdef", 0), ""},
    };
    for (const Case& c : cases)
    {
        // The null check has to be separate, because MonoStringToCpp turns null into "" and would
        // hide a null result in the cases that expect an empty string.
        ASSERT_NE(nullptr, c.string) << c.expected;
        EXPECT_EQ(c.expected, MonoStringToCpp(c.string));
    }
    // Embedded NULs survive the byte-string and length forms.
    EXPECT_EQ(5, mono_string_length(MonoStringNew(std::string("ab\0cd", 5))));
    EXPECT_EQ(3, mono_string_length(MonoStringNewLength("a\0bc", 3)));

    uint16_t units[] = {'a', 'b', 200, 'c'};
    char bytes[4] = {0, 0, 0, 0};
    // Conversion stops at the unit 200, which is outside ASCII, with 'a' and 'b' already written
    // and the last two bytes untouched. After a false result the buffer is only partly filled and
    // must not be used as the answer. With a length of 2 the unit 200 is never reached, so the
    // call succeeds.
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(bytes, units, 4));
    EXPECT_EQ(std::string("ab\0\0", 4), std::string(bytes, 4));
    EXPECT_TRUE(FastTestAndConvertUtf16ToAscii(bytes, units, 2));
}

} // namespace messaging_conversions_tests
