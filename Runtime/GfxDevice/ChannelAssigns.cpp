/*
 * Looks up shader channels by name, decides which channel may feed which vertex input, and keeps
 * the resulting bindings. Bind goes through CheckChannelBinding, which sends a bad pair to the
 * ChannelBindingReport service, while MergeWith uses the silent IsValidChannelBinding. The channel
 * per input, the bit map of bound inputs and the bit map of used channels describe one state, so a
 * new binding updates all three.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

// The order must follow the ShaderChannel values, because the name lookup and the error text both
// index this table by channel.
const char* const kShaderChannelName[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                             "TEXCOORD", "TEXCOORD1", "TANGENT"};

namespace
{
bool IsValidComponent(int component)
{
    return component >= 0 && component < kVertexCompCount;
}
} // namespace

ShaderChannel GetShaderChannelFromName(const std::string& name)
{
    const std::string upper = ToUpper(name);
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // The whole name has to match: "texcoord" finds channel 3, while "texcoord0" finds none.
        if (upper == kShaderChannelName[i])
            return ShaderChannel(i);
    }
    return kShaderChannelNone;
}

bool IsValidChannelBinding(ShaderChannel channel, int component)
{
    if (channel < 0 || channel >= kShaderChannelCount || !IsValidComponent(component))
        return false;
    // The range check above has already capped component at 28, so the lower bound is enough here.
    if (component >= kVertexCompAttrib0)
        return true;
    switch (channel)
    {
    case kShaderChannelVertex: return component == kVertexCompVertex;
    case kShaderChannelNormal: return component == kVertexCompNormal;
    case kShaderChannelColor: return component == kVertexCompColor;
    case kShaderChannelTexCoord0:
    case kShaderChannelTexCoord1:
    // Inputs 4 to 12 pass, so a tangent may feed input 7 while a normal may not.
    case kShaderChannelTangent: return component >= kVertexCompTexCoord && component <= kVertexCompTexCoord7;
    default: return false;
    }
}

bool CheckChannelBinding(ShaderChannel channel, int component)
{
    if (IsValidChannelBinding(channel, component))
        return true;
    // kShaderChannelNone is -1 and must not index the name table.
    const bool named = channel >= 0 && channel < kShaderChannelCount;
    std::string message = "Invalid channel binding (";
    message += named ? kShaderChannelName[channel] : "<none>";
    message += " to ";
    message += std::to_string(component);
    message += ")";
    GetService<ChannelBindingReport>().ReportInvalidBinding(message);
    return false;
}

void ChannelBindingReport::ReportInvalidBinding(const std::string& message)
{
    ErrorString(message);
}

ChannelAssigns::ChannelAssigns()
    : m_TargetMap(0)
    , m_SourceMap(0)
{
    for (int i = 0; i < kVertexCompCount; ++i)
        m_Channels[i] = kShaderChannelNone;
}

void ChannelAssigns::Bind(ShaderChannel source, int target)
{
    if (!CheckChannelBinding(source, target))
        return;
    // Binding channel 0 to input 1 sets m_TargetMap to 2 and m_SourceMap to 1. All 29 inputs fit
    // in the 32 bits.
    m_Channels[target] = int8_t(source);
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
}

void ChannelAssigns::Unbind(int target)
{
    if (!IsValidComponent(target))
        return;
    m_Channels[target] = kShaderChannelNone;
    m_TargetMap &= ~(1u << target);
}

void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        const ShaderChannel channel = ShaderChannel(other.m_Channels[component]);
        // An input that other leaves unbound keeps the binding it has here.
        if ((other.m_TargetMap & (1u << component)) == 0 || !IsValidChannelBinding(channel, component))
            continue;
        m_Channels[component] = int8_t(channel);
        m_TargetMap |= 1u << component;
        // Adds only the channels copied here; a source bit that other still holds after an Unbind
        // is not carried over.
        m_SourceMap |= 1u << channel;
    }
}

ShaderChannel ChannelAssigns::GetSourceForTarget(int target) const
{
    return IsValidComponent(target) ? ShaderChannel(m_Channels[target]) : kShaderChannelNone;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    // Source maps count too, so objects with equal bindings compare unequal when one still holds
    // the bit of an unbound channel.
    if (m_TargetMap != other.m_TargetMap || m_SourceMap != other.m_SourceMap)
        return false;
    for (int i = 0; i < kVertexCompCount; ++i)
    {
        if (m_Channels[i] != other.m_Channels[i])
            return false;
    }
    return true;
}
