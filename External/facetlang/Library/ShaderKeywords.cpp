/*
 * Maps keyword names to bit numbers and holds the set of enabled bits. Create hands out bits in
 * order of registration; Enable and Disable then work on those indices. Initialize and Cleanup
 * discard the map, so indices obtained earlier may mean other names afterwards.
 */
#include "External/facetlang/Library/ShaderKeywords.h"

#include <map>

namespace Facetlang
{
namespace keywords
{
namespace
{
std::map<std::string, int>* s_KeywordMap = nullptr;
ShaderKeywordSet s_Keywords;

bool IsValidIndex(int index)
{
    return index >= 0 && index < kShaderKeywordCount;
}
} // namespace

void Initialize()
{
    delete s_KeywordMap;
    s_KeywordMap = new std::map<std::string, int>();
    s_Keywords.reset();

    // Light and shadow variants, in the order the built-in programs expect their bits.
    static const char* const kBuiltinKeywords[] = {
        "SPOT",        "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",        "POINT_COOKIE", "POINT_NOATT",
        "SHADOWS_OFF", "SHADOWS_NATIVE", "SHADOWS_SCREEN",     "SHADOWS_CUBE", "SHADOWS_PCF4",
    };
    // The map exists by now, so Create does not call back into Initialize. "SPOT" gets bit 0 and
    // "SHADOWS_PCF4" bit 10.
    for (const char* name : kBuiltinKeywords)
        Create(name);
}

int Create(const std::string& name)
{
    if (s_KeywordMap == nullptr)
        Initialize();

    std::map<std::string, int>::const_iterator found = s_KeywordMap->find(name);
    if (found != s_KeywordMap->end())
        return found->second;

    const int count = static_cast<int>(s_KeywordMap->size());
    // With 63 names stored (bits 0 to 62), the next gets 63 and is not stored.
    if (count >= kSharedShaderKeywordIndex)
        return kSharedShaderKeywordIndex;
    s_KeywordMap->insert(std::make_pair(name, count));
    return count;
}

void Enable(int index)
{
    if (IsValidIndex(index))
        s_Keywords.set(index);
}

void Disable(int index)
{
    // Clearing bit 63 turns it off for all names that share it.
    if (IsValidIndex(index))
        s_Keywords.reset(index);
}

const ShaderKeywordSet& GetCurrentKeywords()
{
    return s_Keywords;
}

void Cleanup()
{
    delete s_KeywordMap;
    s_KeywordMap = nullptr;
    s_Keywords.reset();
}
} // namespace keywords
} // namespace Facetlang
