/*
 * Answers requests for device programs from a cache keyed by the program text. A new text is
 * examined once, which may report an error, and is then stored with a null program, so repeated
 * requests end at the lookup. Programs are counted by references, and the last Release removes a
 * cached program's entry before destroying it.
 */
#include "External/facetlang/Library/GpuProgram.h"

#include "External/facetlang/Library/FacetlangErrors.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <map>

namespace Facetlang
{
namespace
{
typedef std::map<std::string, GpuProgram*> GpuProgramCache;

GpuProgramCache& GetCache()
{
    // A local static is constructed on the first call, so the cache exists even for callers that
    // run during static initialisation.
    static GpuProgramCache cache;
    return cache;
}

// Program languages this device recognises but cannot run: texts in them are
// skipped quietly, and their subshader with them.
const char* const kKnownProgramPrefixes[] = {
    "!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",  "!!ATIfs1.0", "vs_1_1",
    "vs_2_0",     "vs_3_0",         "ps_2_0",     "ps_3_0",         "!!TS1.0", "!!RC1.0",
};

const size_t kQuotedPrefixLength = 10;

// Recognised languages match by prefix, whereas "!!error" must be the whole text. That marker is
// only logged; empty and unrecognised texts are reported as syntax errors.
void ExamineProgramText(const std::string& text)
{
    for (const char* prefix : kKnownProgramPrefixes)
        if (BeginsWith(text, prefix))
            return;
    if (text == "!!error")
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return;
    }
    if (text.empty())
    {
        AddParseError("Empty program string", 0, kParseErrorSyntax);
        return;
    }
    // substr stops at the end of a shorter text, so the quote needs no length check.
    AddParseError(Format("Unrecognized program string: %s ...", text.substr(0, kQuotedPrefixLength).c_str()), 0,
                  kParseErrorSyntax);
}
} // namespace

GpuProgram::GpuProgram(int implType, bool notSupported)
    : m_RefCount(1)
    , m_ImplType(implType)
    , m_NotSupported(notSupported)
    , m_InCache(false)
{
}

GpuProgram::~GpuProgram()
{
}

void GpuProgram::Release()
{
    if (--m_RefCount > 0)
        return;
    // The entry must go first: its key lives in this object, and an entry left behind would hand
    // out a dangling pointer.
    if (m_InCache)
        GetCache().erase(m_CacheKey);
    delete this;
}

int GpuProgram::GetShaderTypesMask(int implType)
{
    switch (implType)
    {
    case kGpuProgramARBVertex:
    case kGpuProgramNVVertex: return 1;
    case kGpuProgramARBFragment:
    case kGpuProgramATIFragment:
    case kGpuProgramNVFragment: return 2;
    // Both bits together, 1 for vertex and 2 for fragment.
    case kGpuProgramGLSL: return 3;
    default: return 0;
    }
}

GpuProgram* CreateGpuProgram(const std::string& text, GpuProgramParameters&, ChannelAssigns&)
{
    GpuProgramCache& cache = GetCache();
    GpuProgramCache::iterator found = cache.find(text);
    if (found != cache.end())
    {
        // A null entry is a valid hit and has no count to raise.
        if (found->second != nullptr)
            found->second->AddRef();
        return found->second;
    }

    ExamineProgramText(text);
    // No program language runs on this device; the empty entry keeps the text
    // from being examined (and its error reported) again.
    cache.insert(std::make_pair(text, static_cast<GpuProgram*>(nullptr)));
    return nullptr;
}

bool IsGpuProgramTextCached(const std::string& text)
{
    return GetCache().count(text) != 0;
}
} // namespace Facetlang
