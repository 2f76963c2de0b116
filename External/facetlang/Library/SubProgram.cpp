/*
 * Ties the text of a shader variant to the device program created from it, and keeps the
 * parameters and channel bindings used to create and apply that program. SetString creates the
 * program and hands its reference to SetGpuProgram, which the destructor also uses to let go of
 * it. Without a program, applying does nothing and the type mask is 0.
 */
#include "External/facetlang/Library/SubProgram.h"

#include "External/facetlang/Library/GpuProgram.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

namespace Facetlang
{
SubProgram::SubProgram()
    : m_GpuProgram(nullptr)
{
}

SubProgram::~SubProgram()
{
    SetGpuProgram(nullptr);
}

bool SubProgram::SetString(const char* text)
{
    // Null text is handled as empty text. The new program is created before the old one is
    // released, and a failed creation still drops the old one, leaving none.
    SetGpuProgram(CreateGpuProgram(text != nullptr ? text : "", m_Params, m_Channels));
    return m_GpuProgram != nullptr;
}

void SubProgram::SetGpuProgram(GpuProgram* program)
{
    if (m_GpuProgram != nullptr)
        m_GpuProgram->Release();
    m_GpuProgram = program;
}

void SubProgram::SetKeywords(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        m_Keywords.push_back(keywords::Create(name));
}

void SubProgram::AddBinding(ShaderChannel channel, int component)
{
    m_Channels.Bind(channel, component);
}

void SubProgram::ApplySubProgram()
{
    if (m_GpuProgram != nullptr)
        m_GpuProgram->ApplyGpuProgram(m_Params);
}

int SubProgram::GetShaderTypesMask() const
{
    return m_GpuProgram != nullptr ? m_GpuProgram->GetShaderTypesMask() : 0;
}

void SubProgram::CollectFragmentChannels(ChannelAssigns& channels) const
{
    const std::vector<GpuProgramParameters::TextureParam>& textures = m_Params.GetTextureParams();
    const int texCoordSetCount = kVertexCompTexCoord7 - kVertexCompTexCoord0 + 1;
    for (size_t i = 0; i < textures.size(); i++)
    {
        int dimension, texGen;
        GetTexEnvInfoFromName(textures[i].name, dimension, texGen);
        // The parameter's position picks the coordinate set and gaps are not closed: of three
        // textures where only the second is a sphere map, the first gets set 0, the second the
        // normal and the third set 2.
        switch (texGen)
        {
        case kTexGenSphereMap:
        case kTexGenCubeReflect:
        case kTexGenCubeNormal: channels.Bind(kShaderChannelNormal, kVertexCompNormal); break;
        case kTexGenObject: break;
        default:
            // Past the last texture coordinate set the component number
            // would fall on a generic attribute, which is not what a
            // texture parameter means: such parameters get no binding.
            if (static_cast<int>(i) < texCoordSetCount)
                channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + static_cast<int>(i));
            break;
        }
    }
}
} // namespace Facetlang
