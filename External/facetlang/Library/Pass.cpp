#include "External/facetlang/Library/Pass.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"

namespace Facetlang
{
const char* const kPassLightModeTypeNames[kPassLightModeCount] = {
    "VERTEX",         "VERTEXORNONE", "VERTEXONLY", "PIXELONLY", "PIXEL",        "VERTEXORPIXEL",
    "VERTEXANDPIXEL", "PIXELORNONE",  "NONE",       "ALWAYS",    "SHADOWCASTER", "SHADOWCOLLECTOR"};

Pass::Pass()
    : m_RefCount(1)
    , m_PassOptions(0)
{
}

Pass::Pass(const ShaderState& state)
    : ShaderState(state)
    , m_RefCount(1)
    , m_PassOptions(0)
{
}

Pass::Pass(const Pass& other)
    : ShaderState(other)
    , m_TexEnvs(other.m_TexEnvs)
    , m_RefCount(1)
    , m_PassOptions(0)
{
}

Pass::~Pass()
{
    if (m_SetTextures.IsValid())
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteSetTextures(m_SetTextures);
    }
}

void Pass::Release()
{
    if (m_RefCount == 1)
        delete this;
    else
        m_RefCount--;
}

void Pass::SetTexEnvs(std::vector<TextureBinding*>& bindings)
{
    m_TexEnvs.reserve(m_TexEnvs.size() + bindings.size());
    for (TextureBinding* binding : bindings)
    {
        m_TexEnvs.push_back(*binding);
        delete binding;
    }
    bindings.clear();
}

Pass* Pass::Clone() const
{
    return new Pass(*this);
}
} // namespace Facetlang
