// Bodies of the probe's internal calls: each hands back what it received, so a
// test sees every conversion from both sides.

#include "ProbeBindings/Probe.h"

#include <cstdio>
#include <string>

#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Export/ProbeReceivers.h"
#include "Tests/Export/ProbeState.h"

namespace
{
// These hold the last value given to each property setter. The property getters and the GetProbe
// functions read the same variable, so a value set from a script can be checked natively and read
// back by the script. Nothing here resets them between tests.
Vector3f gVector;
Quaternionf gRotation;
ColorRGBAf gColor;
Rectf gRect;
Matrix4x4f gMatrix;

// The caller must pass a hex digit, since whatever falls outside the first two ranges is taken as
// an uppercase letter. Both 'f' and 'F' give 15.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}
} // namespace

int ProbeObject_CUSTOM_ResolvedInstanceID(Reference<Object> obj)
{
    // There is no null check because the reference tests expect a null or destroyed wrapper to
    // surface as a NullReferenceException, not as a return value.
    return obj.GetReference()->GetInstanceID();
}

int ProbeObject_CUSTOM_OptionalInstanceID(MonoObject* obj)
{
    Object* object = GetOptionalReference<Object>(obj);
    // 0 stands for both a null argument and a wrapper whose object is gone.
    return object != nullptr ? object->GetInstanceID() : 0;
}

MonoString* ProbeObject_Get_Custom_PropName(Reference<Object> self)
{
    return MonoStringNew(self.GetReference()->GetName());
}

int ConversionProbe_CUSTOM_BoolBits(ScriptingBool value)
{
    return value;
}

ScriptingBoolResult ConversionProbe_CUSTOM_BoolFromBits(int bits)
{
    return bits;
}

ScriptingBoolResult ConversionProbe_CUSTOM_Not(ScriptingBool value)
{
    return value != 0 ? 0 : 1;
}

int ConversionProbe_CUSTOM_Utf8Length(MonoString* text)
{
    return static_cast<int>(MonoStringToCpp(text).size());
}

MonoString* ConversionProbe_CUSTOM_Utf8Hex(MonoString* text)
{
    const std::string bytes = MonoStringToCpp(text);
    std::string hex;
    // The unsigned type matters: a negative char would widen to something like ffffffe9, and the
    // three-byte buffer would keep only "ff".
    for (unsigned char c : bytes)
    {
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", c);
        hex += digits;
    }
    return MonoStringNew(hex);
}

MonoString* ConversionProbe_CUSTOM_FromUtf8Hex(MonoString* hex)
{
    const std::string digits = MonoStringToCpp(hex);
    std::string bytes;
    // Testing i + 1 against the size keeps the empty string out of the loop and drops an unpaired
    // last digit, so "c3a" yields the single byte 0xC3.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1]));
    return MonoStringNew(bytes);
}

MonoString* ConversionProbe_CUSTOM_Echo(MonoString* text)
{
    return MonoStringNew(MonoStringToCpp(text));
}

Vector3f ConversionProbe_CUSTOM_Scale(const Vector3f& value, float factor)
{
    return Vector3f(value.x * factor, value.y * factor, value.z * factor);
}

Vector3f ConversionProbe_CUSTOM_AddThree(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The weights give each argument its own decimal place, so swapped arguments show: x values of
    // 1, 2 and 3 give 123.
    return Vector3f(a.x * 100 + b.x * 10 + c.x, a.y * 100 + b.y * 10 + c.y, a.z * 100 + b.z * 10 + c.z);
}

Vector3f ConversionProbe_Get_Custom_PropVector()
{
    return gVector;
}

void ConversionProbe_Set_Custom_PropVector(Vector3f value)
{
    gVector = value;
}

Quaternionf ConversionProbe_Get_Custom_PropRotation()
{
    return gRotation;
}

void ConversionProbe_Set_Custom_PropRotation(Quaternionf value)
{
    gRotation = value;
}

ColorRGBAf ConversionProbe_Get_Custom_PropColor()
{
    return gColor;
}

void ConversionProbe_Set_Custom_PropColor(ColorRGBAf value)
{
    gColor = value;
}

Rectf ConversionProbe_Get_Custom_PropRect()
{
    return gRect;
}

void ConversionProbe_Set_Custom_PropRect(Rectf value)
{
    gRect = value;
}

Matrix4x4f ConversionProbe_Get_Custom_PropMatrix()
{
    return gMatrix;
}

void ConversionProbe_Set_Custom_PropMatrix(Matrix4x4f value)
{
    gMatrix = value;
}

Matrix4x4f ConversionProbe_CUSTOM_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result;
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++)
            result.Get(row, column) = m.Get(column, row);
    return result;
}

int ConversionProbe_CUSTOM_EnumValue(int kind)
{
    return kind;
}

// What the setters received, for the tests.
Vector3f GetProbeVector()
{
    return gVector;
}
Quaternionf GetProbeRotation()
{
    return gRotation;
}
ColorRGBAf GetProbeColor()
{
    return gColor;
}
Rectf GetProbeRect()
{
    return gRect;
}
Matrix4x4f GetProbeMatrix()
{
    return gMatrix;
}

// The receivers of the generated forwarding rows.
ProbeCounter& GetProbeCounter()
{
    static ProbeCounter counter;
    return counter;
}

ProbeCounter* GetProbeCounterPointer()
{
    // A separate object from the one in GetProbeCounter, so an Add through one form leaves the
    // other's value alone.
    static ProbeCounter counter;
    return &counter;
}

namespace
{
ProbeCounter gOptionalCounter;
// Presence is only a flag: the counter keeps its value while it is reported absent.
bool gOptionalCounterPresent = false;
} // namespace

ProbeCounter* GetOptionalProbeCounter()
{
    return gOptionalCounterPresent ? &gOptionalCounter : nullptr;
}

void SetOptionalProbeCounterPresent(bool present)
{
    gOptionalCounterPresent = present;
}

namespace probes
{
namespace scoped
{
namespace
{
int gValue;
} // namespace

int GetValue()
{
    return gValue;
}

void SetValue(int value)
{
    gValue = value;
}

int Add(int amount)
{
    // Returns the new value: with 5 stored, Add(3) stores and returns 8.
    return gValue += amount;
}
} // namespace scoped

std::string Describe(const std::string& text, int times, int kind)
{
    // "ab", 2 and 3 give "abab:3"; a times of zero or less leaves just ":3".
    std::string result;
    for (int i = 0; i < times; i++)
        result += text;
    return result + ":" + std::to_string(kind);
}
} // namespace probes
