#include "External/facetlang/Library/IntShader.h"

#include <algorithm>

#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "Runtime/Utilities/Hooks.h"

namespace Facetlang
{
IntShader::IntShader()
    : m_PropInfo(nullptr)
    , m_StaticPropInfo(nullptr)
    , m_MaximumLOD(-1)
    , m_ChosenSubShader(0)
    , m_ShadowSupport(0)
    , m_RenderQueue(kQueueGeometry)
    , m_FallbackOff(false)
    , m_ChannelCollection(false)
    , m_IgnoreProjector(false)
    , m_HasPixelLitPasses(false)
    , m_WantsVisibilityEvents(false)
{
}

IntShader::~IntShader()
{
    if (currentShader == this)
        currentShader = nullptr;
    delete m_PropInfo;
    delete m_StaticPropInfo;
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
    // After the subshaders: their states point at these programs.
    for (Program* program : m_Programs)
        delete program;
}

void IntShader::MergeProperties(const PropertyInfoSheet* properties, const PropertyInfoSheet* staticProperties)
{
    if (m_PropInfo == nullptr)
        m_PropInfo = new PropertyInfoSheet();
    if (m_StaticPropInfo == nullptr)
        m_StaticPropInfo = new PropertyInfoSheet();
    if (properties != nullptr)
        m_PropInfo->MergeProperties(*properties);
    if (staticProperties != nullptr)
        m_StaticPropInfo->MergeProperties(*staticProperties);
}

std::string IntShader::GetTag(const std::string& name, bool firstOnly, const std::string& defaultValue) const
{
    const size_t count = firstOnly ? std::min<size_t>(1, m_SubShaders.size()) : m_SubShaders.size();
    for (size_t i = 0; i < count; i++)
    {
        const TagMap& tags = m_SubShaders[i]->GetTags();
        TagMap::const_iterator found = tags.find(name);
        if (found != tags.end())
            return found->second;
    }
    return defaultValue;
}

bool IntShader::Link()
{
    bool (*link)(IntShader&) = GetHook(&ShaderLinkHooks::link);
    if (link == nullptr)
        return true;
    return link(*this);
}
} // namespace Facetlang
