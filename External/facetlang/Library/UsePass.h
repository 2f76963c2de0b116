#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
// "UsePass "Shader/PASSNAME"": stands for the named passes of another shader's
// first subshader. Resolving it needs the shader lookup by name, which comes
// with the shader assets; an unresolved reference is never supported.
class UsePass : public Pass
{
public:
    explicit UsePass(const std::string& name);

    // The whole reference, shader and pass name; any length.
    const std::string& GetUseName() const { return m_UseName; }
    // Splits at the last "/": false when there is none or it comes first.
    static bool SplitUseName(const std::string& name, std::string& shaderName, std::string& passName);

    Pass* Clone() const override;

protected:
    UsePass(const UsePass& other) = default;

private:
    std::string m_UseName;
};
} // namespace Facetlang
