/*
 * Decides whether abstract script classes are refused, by the version that built the data. Version
 * texts are packed into integers whose order follows the version order, so a plain comparison
 * suffices. The data's version comes from the DataBuildVersion service, whose base class supplies
 * a default.
 */
#include "Runtime/Mono/ScriptBuildVersion.h"

#include <cctype>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Advances the caller's text past the digits it takes and returns their count; digits not read
// keep the caller's values.
unsigned ReadDigits(const char*& text, int maxDigits, unsigned* digits)
{
    int count = 0;
    while (count < maxDigits && std::isdigit(static_cast<unsigned char>(*text)))
        digits[count++] = static_cast<unsigned>(*text++ - '0');
    return static_cast<unsigned>(count);
}

unsigned ReleaseLetterValue(char letter)
{
    switch (letter)
    {
    case 'd': return 2;
    case 'a': return 4;
    case 'b': return 6;
    default: return 8; // "f", "r" and none
    }
}
} // namespace

uint32_t PackScriptVersionText(const char* version)
{
    const char* text = version ? version : "";
    unsigned major[2] = {0, 0};
    const unsigned majorCount = ReadDigits(text, 2, major);
    // A single major digit belongs in the ones place, so "2.1" sorts below "10.0".
    const unsigned majorTens = majorCount == 2 ? major[0] : 0;
    const unsigned majorOnes = majorCount == 2 ? major[1] : major[0];

    unsigned minor = 0;
    unsigned patch = 0;
    if (*text == '.')
    {
        text++;
        ReadDigits(text, 1, &minor);
        if (*text == '.')
        {
            text++;
            ReadDigits(text, 1, &patch);
        }
    }

    // A text without a letter ranks as a final release, above the alphas and betas of the same
    // number.
    unsigned letter = 8;
    unsigned build[3] = {0, 0, 0};
    if (std::isalpha(static_cast<unsigned char>(*text)))
    {
        letter = ReleaseLetterValue(*text++);
        unsigned digits[3] = {0, 0, 0};
        const unsigned count = ReadDigits(text, 3, digits);
        // The build number's digits are right-aligned: "a1" is build 001.
        for (unsigned i = 0; i < count; i++)
            build[3 - count + i] = digits[i];
    }

    // Each part fills four bits, the most significant first: "2.1a1" gives 0x02104001 and "1.6.0"
    // gives 0x01608000.
    return (majorTens << 28) | (majorOnes << 24) | (minor << 20) | (patch << 16) | (letter << 12) | (build[0] << 8) |
           (build[1] << 4) | build[2];
}

uint32_t DataBuildVersion::GetNumericVersion()
{
    static const uint32_t kDefaultVersion = PackScriptVersionText("1.6.0");
    return kDefaultVersion;
}

uint32_t GetScriptBuildNumericVersion()
{
    return GetService<DataBuildVersion>().GetNumericVersion();
}

bool IsAbstractScriptClassRefused(MonoClass* klass)
{
    // A null class is not refused, and concrete classes return before the version is asked for.
    if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) == 0)
        return false;
    static const uint32_t kFirstVersionRefusingAbstract = PackScriptVersionText("2.1a1");
    return GetScriptBuildNumericVersion() >= kFirstVersionRefusingAbstract;
}
