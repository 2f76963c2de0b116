#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/ShaderState.h"

namespace Facetlang
{
// One alternative implementation of a shader: a state block and its passes,
// each pass starting from a copy of the subshader's state.
//
// Resolving pass references, the support test and channel collection
// (ResolveUsePasses, IsSubShaderSupported, CollectChannels) belong to linking,
// which comes with the materials.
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

private:
    PassList m_Passes;
};
} // namespace Facetlang
