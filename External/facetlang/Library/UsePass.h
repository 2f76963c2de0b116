#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
// "UsePass "Shader/PASSNAME"": stands for the named passes of another shader's
// first subshader (found through FacetlangShaderLookup). An unresolved
// reference is never supported and applies nothing.
class UsePass : public Pass
{
public:
    explicit UsePass(const std::string& name);

    // The whole reference, shader and pass name; any length.
    const std::string& GetUseName() const { return m_UseName; }
    // Splits at the last "/": false when there is none or it comes first.
    static bool SplitUseName(const std::string& name, std::string& shaderName, std::string& passName);

    // A reference to each pass of that name; false (with a parse error when
    // the name has no shader part) when the shader is not found.
    bool ResolveUsePasses(PassList& result) override;
    bool ApplyPass() override { return false; }
    bool IsPassSupported() override { return false; }
    Pass* Clone() const override;

    // Another shader's pass, shared by reference: drawing goes to it.
    class PassReference : public Pass
    {
    public:
        explicit PassReference(Pass* pass);
        ~PassReference() override;

        TagMap& GetTags() override { return m_Pass->GetTags(); }
        const TagMap& GetTags() const override { return m_Pass->GetTags(); }
        void CollectChannels(ChannelAssigns& target, bool& flag) override { m_Pass->CollectChannels(target, flag); }
        ChannelAssigns& GetChannels() override { return m_Pass->GetChannels(); }
        int GetSupportsShadows() const override { return m_Pass->GetSupportsShadows(); }
        bool ApplyPass() override { return m_Pass->ApplyPass(); }
        void BuildDefaultChannels() override { m_Pass->BuildDefaultChannels(); }
        Pass* Clone() const override;

        Pass* GetReferencedPass() const { return m_Pass; }

    private:
        Pass* m_Pass;
    };

protected:
    UsePass(const UsePass& other) = default;

private:
    std::string m_UseName;
};
} // namespace Facetlang
