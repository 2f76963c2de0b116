/*
 * Checks that bools, strings, enums, value types and object references keep their values when they
 * cross between native and managed code. A test packs pointers to its arguments into an array,
 * invokes a managed method that makes the internal call, and unboxes the result. The property
 * tests write through a managed setter, then read the value either natively or back through the
 * managed getter. That probe state is shared, so each of these tests sets a value before reading
 * it. The last tests bind managed wrappers to real transforms and destroy the game objects when
 * done.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ProbeState.h"

// Every kind of argument and result, crossing real internal calls of the
// probe assembly from managed forwarders.

namespace conversion_tests
{
namespace
{
// Invokes a static method, hence the null instance. The array holds the address of the data for a
// value type, but the object pointer itself for a string or other reference. An exception is
// reported as a non-fatal failure and the call still returns, so callers have to cope with a null
// result.
MonoObject* CallProbe(const char* method, int parameterCount, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = Invoke(FindManagedMethod(GetProbeClass("ConversionProbe"), method, parameterCount), nullptr,
                                arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method << ": " << ExceptionClassName(exception) << " "
                                  << ExceptionMessage(exception);
    return result;
}

// Copies the value out of the box. Nothing checks that T matches the boxed type, so the caller
// must name one with the same layout. A null box fails the test and yields T(), which lets the
// remaining checks run without a null dereference.
template<class T>
T Unbox(MonoObject* boxed)
{
    EXPECT_NE(boxed, nullptr);
    return boxed ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
}

// The length passed on counts UTF-16 code units, not characters: U+1F600 is one character but
// counts as 2.
MonoString* FromUtf16(const std::u16string& text)
{
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()),
                                 static_cast<int32_t>(text.size()));
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Taking each byte as unsigned matters where char is signed: 0xc3 would otherwise be negative
    // and index before the table. Here it gives 12 and 3, so "c3".
    for (unsigned char c : bytes)
    {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

MonoObject* CallScript(const char* method, int parameterCount, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = Invoke(FindManagedMethod(GetProbeClass("ProbeScripts"), method, parameterCount), nullptr,
                                arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method << ": " << ExceptionClassName(exception) << " "
                                  << ExceptionMessage(exception);
    return result;
}

// Through managed code, as scripts reach the properties ("Vector" sets with
// ProbeScripts.SetVector, which assigns ConversionProbe.vector).
void SetStatic(const char* property, void* value)
{
    // value is already the pointer to the data, so its own address serves as an argument array of
    // one element.
    CallScript((std::string("Set") + property).c_str(), 1, &value);
}

MonoObject* GetStatic(const char* property)
{
    return CallScript((std::string("Get") + property).c_str(), 0, nullptr);
}
} // namespace

TEST(InternalCallBool, ArgumentArrivesAsNonZeroForTrue)
{
    struct Case
    {
        bool value;
        int bits;
        bool negated;
    };
    for (const Case& c : {Case{true, 1, false}, Case{false, 0, true}})
    {
        SCOPED_TRACE(c.value);
        // A managed bool takes one byte, so the argument is held in a MonoBoolean whose address is
        // passed.
        MonoBoolean value = c.value;
        void* arguments[1] = {&value};
        // True has to arrive as exactly 1, not merely as some non-zero value.
        EXPECT_EQ(Unbox<int32_t>(CallProbe("BoolBits", 1, arguments)), c.bits);
        EXPECT_EQ(Unbox<MonoBoolean>(CallProbe("Not", 1, arguments)) != 0, c.negated);
    }
}

TEST(InternalCallBool, ResultKeepsOnlyTheLowByte)
{
    struct Case
    {
        int32_t bits;
        bool expected;
    };
    // Just the lowest eight bits count. 0x100 has the low byte 00 and is false, while 0x101 has 01
    // and is true. -256 is 0xFFFFFF00, so it is false too, and 0x7F shows that a non-zero byte
    // other than 1 is true.
    const Case cases[] = {
        {0, false}, {1, true}, {0x100, false}, {0x101, true}, {0x10000, false}, {0x7F, true}, {-256, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        int32_t bits = c.bits;
        void* arguments[1] = {&bits};
        EXPECT_EQ(Unbox<MonoBoolean>(CallProbe("BoolFromBits", 1, arguments)) != 0, c.expected);
    }
}

TEST(InternalCallString, ManagedTextArrivesAsUtf8)
{
    struct Case
    {
        const char* label;
        std::u16string text;
        std::string utf8;
    };
    // The long rows sit on either side of 256 code units. The row ending in U+00FF has 256 units
    // but needs 257 bytes, because its last character takes two; code that assumes one byte per
    // unit would go wrong only at the very end. The surrogate pair is two units and four bytes.
    const std::vector<Case> cases = {
        {"empty", u"", ""},
        {"ascii", u"Player", "Player"},
        {"256 ascii", std::u16string(256, u'a'), std::string(256, 'a')},
        // Past the short-string path: the runtime's UTF-8 conversion takes over.
        {"257 ascii", std::u16string(257, u'b'), std::string(257, 'b')},
        {"accented", u"h\u00e9llo", "h\xc3\xa9llo"},
        {"non-ascii at the end of 256", std::u16string(255, u'c') + u"\u00ff", std::string(255, 'c') + "\xc3\xbf"},
        {"cjk", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"control", u"\u007f\u0001", "\x7f\x01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        void* arguments[1] = {FromUtf16(c.text)};
        // The expected length is a count of bytes: the accented row has 5 characters but 6 bytes.
        EXPECT_EQ(Unbox<int32_t>(CallProbe("Utf8Length", 1, arguments)), static_cast<int32_t>(c.utf8.size()));
        // The bytes come back as hex digits, which are plain ASCII, so this check does not depend
        // on the conversion from UTF-8 to managed text. Echo then covers both directions together.
        EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(CallProbe("Utf8Hex", 1, arguments))), Hex(c.utf8));

        MonoString* echoed = reinterpret_cast<MonoString*>(CallProbe("Echo", 1, arguments));
        ASSERT_NE(echoed, nullptr);
        // The string is built with an explicit length in code units, so it does not rely on a
        // terminator.
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(echoed)), mono_string_length(echoed)),
            c.text);
    }
}

TEST(InternalCallString, NullArrivesAsEmpty)
{
    // A null entry for a reference parameter is a managed null. After a round trip it can no
    // longer be told from an empty string.
    void* arguments[1] = {nullptr};
    EXPECT_EQ(Unbox<int32_t>(CallProbe("Utf8Length", 1, arguments)), 0);
    MonoString* echoed = reinterpret_cast<MonoString*>(CallProbe("Echo", 1, arguments));
    ASSERT_NE(echoed, nullptr);
    EXPECT_EQ(mono_string_length(echoed), 0);
}

TEST(InternalCallString, NativeTextBecomesManagedOrEmptyWhenNotUtf8)
{
    struct Case
    {
        const char* hex;
        std::u16string text;
    };
    // The byte ff cannot occur in UTF-8. In 61c3 a valid "a" is followed by a lead byte without
    // its continuation, and the whole text is dropped: the result is empty, not "a".
    const Case cases[] = {
        {"", u""},
        {"616263", u"abc"},
        {"c3a9", u"\u00e9"},
        {"f09f9880", u"\U0001F600"},
        // Not UTF-8: the empty string, never null.
        {"ff", u""},
        {"61c3", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hex);
        // The bytes travel as hex because a managed string could not carry the invalid ones
        // unchanged.
        void* arguments[1] = {mono_string_new(mono_domain_get(), c.hex)};
        MonoString* result = reinterpret_cast<MonoString*>(CallProbe("FromUtf8Hex", 1, arguments));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(result)), mono_string_length(result)),
            c.text);
    }
}

TEST(InternalCallValueType, PropertySetterReceivesComponentsInOrder)
{
    Vector3f vector(1.0F, 2.0F, 3.0F);
    SetStatic("Vector", &vector);
    // The value is read with a native accessor, so a setter and getter that both swapped
    // components could not hide each other's mistake.
    EXPECT_EQ(GetProbeVector(), Vector3f(1.0F, 2.0F, 3.0F));

    // This quaternion is not of unit length, so a setter that normalised it would fail the checks
    // below.
    Quaternionf rotation(1.0F, 2.0F, 3.0F, 4.0F);
    SetStatic("Rotation", &rotation);
    const Quaternionf gotRotation = GetProbeRotation();
    EXPECT_EQ(gotRotation.x, 1.0F);
    EXPECT_EQ(gotRotation.y, 2.0F);
    EXPECT_EQ(gotRotation.z, 3.0F);
    EXPECT_EQ(gotRotation.w, 4.0F);

    ColorRGBAf color(0.25F, 0.5F, 0.75F, 1.0F);
    SetStatic("Color", &color);
    const ColorRGBAf gotColor = GetProbeColor();
    EXPECT_EQ(gotColor.r, 0.25F);
    EXPECT_EQ(gotColor.g, 0.5F);
    EXPECT_EQ(gotColor.b, 0.75F);
    EXPECT_EQ(gotColor.a, 1.0F);

    Rectf rect(5.0F, 6.0F, 7.0F, 8.0F);
    SetStatic("Rect", &rect);
    EXPECT_EQ(GetProbeRect(), Rectf(5.0F, 6.0F, 7.0F, 8.0F));

    Matrix4x4f matrix;
    // The elements run from 1 to 16, all different and none zero, so a swapped element or one left
    // at zero shows up.
    for (int i = 0; i < 16; i++)
        matrix.m_Data[i] = static_cast<float>(i + 1);
    SetStatic("Matrix", &matrix);
    const Matrix4x4f gotMatrix = GetProbeMatrix();
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(gotMatrix.m_Data[i], static_cast<float>(i + 1)) << i;
}

TEST(InternalCallValueType, PropertyGetterReturnsTheWholeValue)
{
    Vector3f vector(-1.5F, 0.0F, 9.25F);
    SetStatic("Vector", &vector);
    EXPECT_EQ(Unbox<Vector3f>(GetStatic("Vector")), vector);

    Rectf rect(-1.0F, -2.0F, 30.0F, 40.0F);
    SetStatic("Rect", &rect);
    EXPECT_EQ(Unbox<Rectf>(GetStatic("Rect")), rect);

    // 64 bytes: returned through memory rather than registers.
    Matrix4x4f matrix;
    // The values run from 100 down to 85, which shares nothing with the 1 to 16 of the previous
    // test, so a matrix left in the probe state cannot pass for this one.
    for (int i = 0; i < 16; i++)
        matrix.m_Data[i] = static_cast<float>(100 - i);
    SetStatic("Matrix", &matrix);
    const Matrix4x4f gotMatrix = Unbox<Matrix4x4f>(GetStatic("Matrix"));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(gotMatrix.m_Data[i], static_cast<float>(100 - i)) << i;
}

TEST(InternalCallValueType, MethodArgumentsGoByReferenceInOrder)
{
    Vector3f value(1.0F, 2.0F, 3.0F);
    float factor = 2.0F;
    void* scaleArguments[2] = {&value, &factor};
    EXPECT_EQ(Unbox<Vector3f>(CallProbe("Scale", 2, scaleArguments)), Vector3f(2.0F, 4.0F, 6.0F));
    // The forwarder passed the address of its own copy: the caller's value is untouched.
    EXPECT_EQ(value, Vector3f(1.0F, 2.0F, 3.0F));

    Vector3f a(1.0F, 2.0F, 3.0F), b(4.0F, 5.0F, 6.0F), c(7.0F, 8.0F, 9.0F);
    void* addArguments[3] = {&a, &b, &c};
    // The expected result weights the arguments by 100, 10 and 1: x is 100 + 40 + 7 = 147. Each
    // digit shows which argument arrived in which place, whereas a plain sum would be 12 in any
    // order.
    EXPECT_EQ(Unbox<Vector3f>(CallProbe("AddThree", 3, addArguments)), Vector3f(147.0F, 258.0F, 369.0F));

    Matrix4x4f matrix;
    for (int i = 0; i < 16; i++)
        matrix.m_Data[i] = static_cast<float>(i);
    void* transposeArguments[1] = {&matrix};
    const Matrix4x4f transposed = Unbox<Matrix4x4f>(CallProbe("Transpose", 1, transposeArguments));
    // Both sides go through Get with row and column, so the comparison does not depend on how
    // m_Data is laid out.
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++)
            EXPECT_EQ(transposed.Get(row, column), matrix.Get(column, row)) << row << "," << column;
}

TEST(InternalCallEnum, CrossesAsItsIntegerValue)
{
    // The last value needs more than 16 bits: cut to one byte it would return as 0x78, and cut to
    // two as 0x5678.
    for (int32_t value : {1, 2, 0x12345678})
    {
        void* arguments[1] = {&value};
        EXPECT_EQ(Unbox<int32_t>(CallProbe("EnumValue", 1, arguments)), value);
    }
}

namespace
{
// Makes a game object with a transform attached and returns the transform. The game object goes
// out through owner, which must not be null, since it is written without a check. The caller
// destroys the game object, or a parent of it, rather than the transform alone.
Transform* NewTransform(Torvu::GameObject** owner)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    gameObject->AddComponent(transform);
    *owner = gameObject;
    return transform;
}
} // namespace

TEST(InternalCallValueType, GeneratedForwardersCarryValuesToTheEngineMember)
{
    Torvu::GameObject* parentObject = nullptr;
    Torvu::GameObject* childObject = nullptr;
    Transform* parent = NewTransform(&parentObject);
    Transform* child = NewTransform(&childObject);
    child->SetParent(parent, Transform::kWorldPositionStays);
    // Moving the parent after the child is attached makes the child's local and world positions
    // differ, so the checks below can tell the two apart.
    parent->SetPosition(Vector3f(10.0F, 0.0F, 0.0F));
    // The ID is taken now because the pointer will no longer be valid once the object is
    // destroyed.
    const int childObjectID = childObject->GetInstanceID();
    MonoObject* wrapper = NewBoundWrapper(GetProbeClass("ProbeTransform"), child);

    // World position in, the engine keeps it relative to the parent.
    Vector3f position(1.0F, 2.0F, 3.0F);
    void* setArguments[2] = {wrapper, &position};
    CallScript("SetPosition", 2, setArguments);
    // World x of 1 under a parent at 10 is 1 - 10 = -9 locally. A forwarder that set the local
    // position instead would leave 1 here.
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(-9.0F, 2.0F, 3.0F));
    void* getArguments[1] = {wrapper};
    EXPECT_EQ(Unbox<Vector3f>(CallScript("GetPosition", 1, getArguments)), Vector3f(1.0F, 2.0F, 3.0F));

    // The setter forwards to the normalising member.
    Quaternionf rotation(0.0F, 0.0F, 0.0F, 2.0F);
    void* rotationArguments[2] = {wrapper, &rotation};
    CallScript("SetLocalRotation", 2, rotationArguments);
    // (0, 0, 0, 2) has length 2, so normalising gives the identity rotation. The TransformPoint
    // check below is therefore a pure translation.
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F));
    EXPECT_EQ(Unbox<Quaternionf>(CallScript("GetLocalRotation", 1, getArguments)), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F));

    Vector3f point(0.0F, 1.0F, 0.0F);
    MonoObject* exception = nullptr;
    void* pointArguments[1] = {&point};
    // An instance method, so the wrapper is passed as the object it runs on and not as an
    // argument. The point (0, 1, 0) moved by the world position (1, 2, 3) gives (1, 3, 3); the
    // local position would give x = -9.
    MonoObject* result = Invoke(FindManagedMethod(GetProbeClass("ProbeTransform"), "TransformPoint", 1), wrapper,
                                pointArguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<Vector3f>(result), Vector3f(1.0F, 3.0F, 3.0F));

    DestroyObject(parentObject);
    // The child's game object went with its parent's transform.
    EXPECT_EQ(Object::IDToPointer(childObjectID), nullptr);
}

TEST(InternalCallValueType, StaticRowsReachTheirEngineObjectParameter)
{
    Torvu::GameObject* owner = nullptr;
    Transform* transform = NewTransform(&owner);
    transform->SetPosition(Vector3f(4.0F, 5.0F, 6.0F));
    MonoObject* wrapper = NewBoundWrapper(GetProbeClass("ProbeTransform"), transform);

    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* exceptionClass;
    };
    // "(none)" is the class name expected when nothing was raised. Both methods are tried with a
    // live wrapper and with null.
    const Case cases[] = {
        {"PositionOf", wrapper, "(none)"},
        {"PositionOf", nullptr, "System.NullReferenceException"},
        // A constant row still checks the engine object it requires.
        {"Checked", wrapper, "(none)"},
        {"Checked", nullptr, "System.NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.argument != nullptr ? " (live)" : " (null)"));
        MonoObject* exception = nullptr;
        void* arguments[1] = {c.argument};
        MonoObject* result =
            Invoke(FindManagedMethod(GetProbeClass("ProbeTransform"), c.method, 1), nullptr, arguments, &exception);
        EXPECT_EQ(ExceptionClassName(exception), c.exceptionClass);
        // A row that raises has no value to compare.
        if (exception != nullptr || result == nullptr)
            continue;
        // Wrapping the name in std::string compares the text; comparing two char pointers would
        // compare addresses.
        if (std::string(c.method) == "PositionOf")
            EXPECT_EQ(Unbox<Vector3f>(result), Vector3f(4.0F, 5.0F, 6.0F));
        else
            EXPECT_EQ(Unbox<int32_t>(result), 7);
    }
    DestroyObject(owner);
}

} // namespace conversion_tests
