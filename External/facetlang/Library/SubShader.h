#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/ShaderState.h"

namespace Facetlang
{
// One alternative implementation of a shader: a state block and its passes,
// each pass starting from a copy of the subshader's state.
class SubShader : public ShaderState
{
public:
    explicit SubShader(const ShaderState& state);
    // Clones every pass: a fallback's subshaders are copied into the shader
    // that falls back, and the two must not share mutable passes.
    SubShader(const SubShader& other);
    ~SubShader() override;

    // Holds one reference to each pass.
    PassList& GetPasses() { return m_Passes; }
    const PassList& GetPasses() const { return m_Passes; }
    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[index]; }

    // Empties `result`, then appends each pass whose name equals `name`
    // exactly (names are stored in capitals).
    void FindNamedPasses(const std::string& name, PassList& result) const;

    // Every pass can run, not counting shadow passes (light mode
    // "ShadowCaster" or "ShadowCollector"), which are merely left unused.
    bool IsSubShaderSupported();
    // Replaces each pass reference that resolves by the passes it names.
    void ResolveUsePasses();
    // Gathers the passes' channels into this subshader's, then into `target`.
    void CollectChannels(ChannelAssigns& target, bool& flag) override;

private:
    PassList m_Passes;
};
} // namespace Facetlang
