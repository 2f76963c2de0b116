#pragma once

#include "External/facetlang/Library/ShaderKeywords.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

#include <vector>

class ChannelAssigns;

namespace Facetlang
{
class SubProgram;

enum ShadowSupportFlags
{
    kShadowsNative = 1,
    kShadowsScreen = 2,
    kShadowsCube = 4
};

// A pass's vertex and/or fragment program: its variants, of which the one
// whose keywords best match the current keyword set is used. Owned by the
// parsed shader; passes only point at it.
class Program
{
public:
    Program();
    // Destroys the sub-programs, releasing their device programs.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes ownership. A sub-program without a supported device program is
    // destroyed at once; only its kinds are remembered as requested.
    void AddSubProgram(SubProgram* subProgram);
    // Every kind requested has a variant (and there is at least one).
    bool IsSupported() const;
    // The variant for kShaderVertex or kShaderFragment under the current
    // keywords; null when there is none.
    SubProgram* GetSubProgram(ShaderType type);
    // Shadow flags, then the bindings of the variants that feed vertices.
    void CollectChannelsAndShadows(ChannelAssigns& channels);
    void CollectFragmentChannels(ChannelAssigns& channels) const;
    void ComputeSupportsShadows();

    int GetSupportsShadows() const { return m_SupportsShadows; }
    int GetSupportedKinds() const { return m_SupportedKinds; }
    int GetRequestedKinds() const { return m_RequestedKinds; }
    // Kept variants: both kinds, vertex only, fragment only.
    const std::vector<SubProgram*>& GetBothSubPrograms() const { return m_Both; }
    const std::vector<SubProgram*>& GetVertexSubPrograms() const { return m_Vertex; }
    const std::vector<SubProgram*>& GetFragmentSubPrograms() const { return m_Fragment; }

private:
    std::vector<SubProgram*> m_Both;
    std::vector<SubProgram*> m_Vertex;
    std::vector<SubProgram*> m_Fragment;
    ShaderKeywordSet m_ChosenForKeywords;
    // Indexed by ShaderType; null: not chosen for m_ChosenForKeywords.
    SubProgram* m_Chosen[3];
    int m_SupportedKinds;
    int m_RequestedKinds;
    int m_SupportsShadows;
};
} // namespace Facetlang
