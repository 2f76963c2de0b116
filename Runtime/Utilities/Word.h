#pragma once

#include <cstdarg>
#include <string>

// Case handling here is ASCII only: names, tags and paths are compared this way
// regardless of locale, and bytes above 127 are never touched.
char ToLower(char c);
char ToUpper(char c);
std::string ToLower(const std::string& input);
std::string ToUpper(const std::string& input);
void ToLowerInplace(std::string& input);
void ToUpperInplace(std::string& input);

// Bytes are compared as signed chars after lower-casing, so bytes above 127
// sort before ASCII.
int stricmp(const char* a, const char* b);

// Case-sensitive; an empty prefix always matches.
bool BeginsWith(const std::string& str, const char* prefix);

// atol semantics, clamped to the 32-bit range.
int StringToInt(const std::string& str);
std::string IntToString(long value);

// Results longer than 10239 characters are cut.
std::string VFormat(const char* format, va_list args);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
