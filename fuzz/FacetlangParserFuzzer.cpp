// Fuzzes the shader language with arbitrary text: scanner, grammar and parse
// actions, then the link step (ParseShader runs whatever link step is
// installed; here none is, as in a tool that parses on its own). A parse
// gives a shader only when it reported no error, leaves the parser's globals
// as it found them, and only ever records channel bindings that the binding
// rules allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

namespace
{
// Longer texts only repeat what shorter ones reach, more slowly.
const size_t kMaxInput = 64 * 1024;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckChannels(Facetlang::ShaderState& state)
{
    const ChannelAssigns& channels = state.GetChannels();
    uint32_t targets = 0;
    for (int component = 0; component < kVertexCompCount; component++)
    {
        const ShaderChannel channel = channels.GetSourceForTarget(component);
        if (channel == kShaderChannelNone)
            continue;
        Check(IsValidChannelBinding(channel, component));
        Check((channels.GetSourceMap() & (1u << channel)) != 0);
        targets |= 1u << component;
    }
    Check(targets == channels.GetTargetMap());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The language reads NUL-terminated text: an embedded NUL ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t stackBefore = Facetlang::stateStack.size();

    Facetlang::IntShader* shader = Facetlang::ParseShader(text.c_str());
    const bool failed = Facetlang::HasParseErrorsSinceMarker();

    Check(!Facetlang::s_AlreadyParsing);
    Check(Facetlang::stateStack.size() == stackBefore);
    Check(Facetlang::GetLexerIncludeDepth() == 0);
    // No shader without an error too: a shader whose subshaders are all gone
    // and that says "Fallback Off" is quietly nothing.
    if (shader != nullptr)
    {
        Check(!failed);
        Check(shader->GetSubShaderCount() > 0);
        for (Facetlang::SubShader* subShader : shader->GetSubShaders())
        {
            Check(subShader != nullptr);
            CheckChannels(*subShader);
            for (Facetlang::Pass* pass : subShader->GetPasses())
            {
                Check(pass != nullptr && pass->GetRefCount() >= 1);
                CheckChannels(*pass);
            }
        }
        delete shader;
    }
    // The recorded errors would otherwise grow with every input.
    Facetlang::ClearParseErrors();
    return 0;
}
