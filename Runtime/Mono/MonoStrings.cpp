#include "Runtime/Mono/MonoStrings.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"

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
        char buffer[kFastConversionMaxLength];
        if (FastTestAndConvertUtf16ToAscii(buffer, mono_string_chars(string), length))
            return std::string(buffer, length);
    }

    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

MonoString* MonoStringNew(const char* text)
{
    MonoString* string = text ? mono_string_new_wrapper(text) : nullptr;
    if (string == nullptr)
        string = mono_string_new_wrapper("");
    return string;
}

MonoString* MonoStringNew(const std::string& text)
{
    return MonoStringNew(text.c_str());
}

MonoString* MonoStringNewLength(const char* text, int length)
{
    if (text == nullptr || length < 0)
        return MonoStringNew(static_cast<const char*>(nullptr));
    std::string copy(text, length);
    return MonoStringNew(copy.c_str());
}

int mono_array_length_safe(MonoArray* array)
{
    return array ? static_cast<int>(mono_array_length(array)) : 0;
}
