#pragma once

#include <bitset>
#include <string>

// Global shader keywords that select GPU sub-programs. Each name gets one bit;
// past 63 names every further name shares the last bit, so the set never grows.
namespace Facetlang
{
const int kShaderKeywordCount = 64;
const int kSharedShaderKeywordIndex = kShaderKeywordCount - 1;

typedef std::bitset<kShaderKeywordCount> ShaderKeywordSet;

namespace keywords
{
void Initialize();
// The index of `name`, registering it on first sight.
int Create(const std::string& name);
void Enable(int index);
void Disable(int index);
const ShaderKeywordSet& GetCurrentKeywords();
void Cleanup();
} // namespace keywords
} // namespace Facetlang
