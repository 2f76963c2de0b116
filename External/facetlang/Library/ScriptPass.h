#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
// A pass whose behaviour a script supplies ("OnApply", "OnIsSupported" and the
// visibility callbacks). Creating the script object and calling it come with
// the scripting side of the materials; until then the pass only carries the
// script's name.
class ScriptPass : public Pass
{
public:
    explicit ScriptPass(const ShaderState& state);

    void SetScriptName(const std::string& name) { m_ScriptName = name; }
    const std::string& GetScriptName() const { return m_ScriptName; }

    bool WantsVisibilityEvents() override { return true; }
    // The script decides ("OnIsSupported"); scripts cannot be created from
    // this layer yet, and a script that cannot be created makes the pass
    // unsupported.
    bool IsPassSupported() override { return false; }
    Pass* Clone() const override;

protected:
    ScriptPass(const ScriptPass& other) = default;

private:
    std::string m_ScriptName;
};
} // namespace Facetlang
