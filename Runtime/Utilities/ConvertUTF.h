#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef uint32_t UTF32;
typedef uint16_t UTF16;
typedef uint8_t UTF8;

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1
};

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1, // the input ended inside a sequence
    targetExhausted = 2, // no room for the next character
    sourceIllegal = 3    // malformed UTF-8
};

// Converts as much as fits. Both pointers come back advanced past what was
// converted; on any stop the source points at the lead byte of the sequence it
// stopped at. Malformed UTF-8 (bad trailing bytes, overlong forms, encoded
// surrogates, code points above U+10FFFF) stops with sourceIllegal in either
// mode.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);

// Lenient conversion of byteCount bytes into output, which must hold byteCount
// units. Malformed input gives false and a count of 0; input that ends inside a
// sequence gives true and the units before it.
bool ConvertUTF8toUTF16(const char* source, int byteCount, UTF16* output, int& outputLength);
bool ConvertUTF8toUTF16(const std::string& source, std::vector<UTF16>& output);
