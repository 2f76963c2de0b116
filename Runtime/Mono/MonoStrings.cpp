/*
 * Converts text between managed UTF-16 strings and byte strings. Towards native code, short ASCII
 * text is narrowed in a stack buffer and other text takes the runtime's conversion. Towards
 * managed code, the MonoStringNew forms meet in NewStringFromUTF8, which validates strictly and
 * answers bad input with the empty managed string, not null.
 */
#include "Runtime/Mono/MonoStrings.h"

#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
const int kFastConversionMaxLength = 256;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* source, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (source[i] >= 128)
            return false;
        destination[i] = static_cast<char>(source[i]);
    }
    return true;
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();

    const int length = mono_string_length(string);
    if (length <= kFastConversionMaxLength)
    {
        // Needs no room for a terminator, as the length is passed on separately; exactly 256 units
        // still fit.
        char buffer[kFastConversionMaxLength];
        if (FastTestAndConvertUtf16ToAscii(buffer, mono_string_chars(string), length))
            return std::string(buffer, length);
    }

    // Also reached when the fast path met a unit of 128 or more; its partly filled buffer is
    // dropped.
    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    // The runtime allocated this buffer, so it must go back through mono_free, after the copy is
    // made.
    mono_free(utf8);
    return result;
}

namespace
{
// Every byte is converted, embedded NULs included. The runtime's own
// conversion passes some malformed sequences through with bytes dropped, so
// the text is checked here: anything that is not whole, valid UTF-8 gives the
// empty string.
MonoString* NewStringFromUTF8(const char* bytes, size_t length)
{
    // The upper bound keeps the unit count below within an int.
    if (length == 0 || length > static_cast<size_t>(INT_MAX))
        return mono_string_new_wrapper("");

    // One unit per byte is enough: sequences of one to three bytes give one unit, and four bytes
    // give a surrogate pair.
    std::vector<UTF16> units(length);
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes);
    const UTF8* sourceEnd = source + length;
    UTF16* target = units.data();
    const ConversionResult result =
        ConvertUTF8toUTF16(&source, sourceEnd, &target, units.data() + units.size(), strictConversion);
    if (result != conversionOK || source != sourceEnd)
        return mono_string_new_wrapper("");

    const int count = static_cast<int>(target - units.data());
    MonoString* string = mono_string_new_utf16(mono_domain_get(), units.data(), count);
    return string ? string : mono_string_new_wrapper("");
}
} // namespace

MonoString* MonoStringNew(const char* text)
{
    if (text == nullptr)
        return mono_string_new_wrapper("");
    return NewStringFromUTF8(text, std::strlen(text));
}

MonoString* MonoStringNew(const std::string& text)
{
    return NewStringFromUTF8(text.data(), text.size());
}

MonoString* MonoStringNewLength(const char* text, int length)
{
    if (text == nullptr || length < 0)
        return mono_string_new_wrapper("");
    return NewStringFromUTF8(text, static_cast<size_t>(length));
}

int mono_array_length_safe(MonoArray* array)
{
    return array ? static_cast<int>(mono_array_length(array)) : 0;
}
