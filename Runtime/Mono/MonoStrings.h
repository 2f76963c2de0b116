#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

// Conversions between managed strings (UTF-16) and the engine's byte strings (UTF-8).

// "" for null. Short ASCII strings (up to 256 units) are narrowed directly;
// anything else goes through the runtime's UTF-8 conversion.
std::string MonoStringToCpp(MonoString* string);

// A new managed string from UTF-8 text; the empty managed string when the
// text is null or not whole, valid UTF-8. The std::string and length forms
// keep embedded NULs.
MonoString* MonoStringNew(const char* text);
MonoString* MonoStringNew(const std::string& text);
// The first `length` bytes, NULs included.
MonoString* MonoStringNewLength(const char* text, int length);

// Copies units into bytes while they are below 128; false at the first unit
// that is not (the destination then holds the units before it).
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* source, int count);

// The element count of a managed array, 0 for null.
int mono_array_length_safe(MonoArray* array);
