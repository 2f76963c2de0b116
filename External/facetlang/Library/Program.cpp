/*
 * Keeps the variants of a vertex and/or fragment program and picks one for the current keywords.
 * AddSubProgram sorts usable variants into three lists by the kinds they cover, and GetSubProgram
 * scores the combined list and the list of the wanted kind. The choice is cached together with the
 * keyword set it was made for, and is dropped when that set changes or a variant is added. Channel
 * and shadow collection looks across kept variants rather than at the chosen one.
 */
#include "External/facetlang/Library/Program.h"

#include "External/facetlang/Library/GpuProgram.h"
#include "External/facetlang/Library/SubProgram.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <algorithm>

namespace Facetlang
{
namespace
{
// Counts the variant's keywords that are currently set. Keywords it has that are not set cost
// nothing: with A and B set, a variant for A and one for A and C both score 1. Indices outside the
// keyword range are skipped before they reach test().
int CountSetKeywords(const SubProgram& subProgram, const ShaderKeywordSet& current)
{
    int score = 0;
    for (int index : subProgram.GetKeywords())
        if (index >= 0 && index < kShaderKeywordCount && current.test(index))
            score++;
    return score;
}

bool HasKeyword(const SubProgram& subProgram, int index)
{
    const std::vector<int>& keywords = subProgram.GetKeywords();
    return std::find(keywords.begin(), keywords.end(), index) != keywords.end();
}

void DeleteAll(std::vector<SubProgram*>& subPrograms)
{
    for (SubProgram* subProgram : subPrograms)
        delete subProgram;
    subPrograms.clear();
}
} // namespace

Program::Program()
    : m_Chosen{nullptr, nullptr, nullptr}
    , m_SupportedKinds(0)
    , m_RequestedKinds(0)
    , m_SupportsShadows(0)
{
}

Program::~Program()
{
    DeleteAll(m_Both);
    DeleteAll(m_Vertex);
    DeleteAll(m_Fragment);
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    const int mask = subProgram->GetShaderTypesMask();
    // Recorded before the check below, so a rejected variant still counts as asked for. A kept
    // vertex variant (1) and a rejected fragment variant (2) leave requested 3 against supported
    // 1, and IsSupported is false.
    m_RequestedKinds |= mask;
    if (gpuProgram == nullptr || !gpuProgram->IsSupported() || mask == 0)
    {
        delete subProgram;
        return;
    }
    std::vector<SubProgram*>& list = mask == 3 ? m_Both : (mask == 1 ? m_Vertex : m_Fragment);
    list.push_back(subProgram);
    m_SupportedKinds |= mask;
    // A new variant may beat the ones chosen before.
    m_Chosen[kShaderVertex] = m_Chosen[kShaderFragment] = nullptr;
}

bool Program::IsSupported() const
{
    return m_SupportedKinds != 0 && m_SupportedKinds == m_RequestedKinds;
}

SubProgram* Program::GetSubProgram(ShaderType type)
{
    if (type != kShaderVertex && type != kShaderFragment)
        return nullptr;
    const ShaderKeywordSet& current = keywords::GetCurrentKeywords();
    if (current != m_ChosenForKeywords)
    {
        // Both kinds are forgotten, since both were chosen for the old set.
        m_ChosenForKeywords = current;
        m_Chosen[kShaderVertex] = m_Chosen[kShaderFragment] = nullptr;
    }
    else if (m_Chosen[type] != nullptr)
        return m_Chosen[type];

    SubProgram* best = nullptr;
    // Below any score, so a variant matching no keyword can still be chosen.
    int bestScore = -1;
    const std::vector<SubProgram*>* lists[] = {&m_Both, type == kShaderVertex ? &m_Vertex : &m_Fragment};
    for (const std::vector<SubProgram*>* list : lists)
    {
        for (SubProgram* candidate : *list)
        {
            const int score = CountSetKeywords(*candidate, current);
            // Strictly greater, so a tie keeps the earlier candidate: combined variants come
            // before single-kind ones, then the order of adding decides.
            if (score > bestScore)
            {
                best = candidate;
                bestScore = score;
            }
        }
    }
    m_Chosen[type] = best;
    return best;
}

void Program::ComputeSupportsShadows()
{
    const int native = keywords::Create("SHADOWS_NATIVE");
    const int cube = keywords::Create("SHADOWS_CUBE");
    const int screen = keywords::Create("SHADOWS_SCREEN");
    m_SupportsShadows = 0;
    // Vertex-only variants are left out, so shadow keywords on them add no flag.
    const std::vector<SubProgram*>* lists[] = {&m_Both, &m_Fragment};
    for (const std::vector<SubProgram*>* list : lists)
    {
        for (const SubProgram* subProgram : *list)
        {
            if (HasKeyword(*subProgram, native))
                m_SupportsShadows |= kShadowsNative;
            if (HasKeyword(*subProgram, screen))
                m_SupportsShadows |= kShadowsScreen;
            if (HasKeyword(*subProgram, cube))
                m_SupportsShadows |= kShadowsCube;
        }
    }
    // Screen shadows are collected from native shadow maps; without them the
    // screen variant has nothing to read.
    if ((m_SupportsShadows & kShadowsNative) == 0)
        m_SupportsShadows &= ~kShadowsScreen;
}

void Program::CollectChannelsAndShadows(ChannelAssigns& channels)
{
    ComputeSupportsShadows();
    // Bindings of every variant are merged, not just the chosen one's, so they still suffice when
    // a keyword change selects another.
    for (const SubProgram* subProgram : m_Both)
        channels.MergeWith(subProgram->GetChannels());
    for (const SubProgram* subProgram : m_Vertex)
        channels.MergeWith(subProgram->GetChannels());
}

void Program::CollectFragmentChannels(ChannelAssigns& channels) const
{
    // A vertex program feeds its own inputs; only fixed-function vertex
    // processing needs texture coordinates bound for the fragment program.
    if (!m_Both.empty() || !m_Vertex.empty())
        return;
    for (const SubProgram* subProgram : m_Fragment)
        subProgram->CollectFragmentChannels(channels);
}
} // namespace Facetlang
