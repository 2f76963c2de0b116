/*
 * Turns a state block and its texture stages into one draw on the device. SetupPassOptions packs
 * the tags into option bits, CollectChannels settles which mesh inputs the pass reads,
 * IsPassSupported builds the device's texture set-up and ApplyPass sends state and stages. That
 * set-up points into m_DeviceStages, so both are replaced together. Texture environments are
 * looked up through currentShader, which should therefore be set before channels are collected.
 */
#include "External/facetlang/Library/Pass.h"

#include <cctype>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Facetlang
{
// SetupPassOptions compares these with the upper-cased tag and stores the matching index, so the
// entries must be upper case and in PassLightMode order: "PIXEL" at index 4 is
// kPassLightModePixel.
const char* const kPassLightModeTypeNames[kPassLightModeCount] = {
    "VERTEX",         "VERTEXORNONE", "VERTEXONLY", "PIXELONLY", "PIXEL",        "VERTEXORPIXEL",
    "VERTEXANDPIXEL", "PIXELORNONE",  "NONE",       "ALWAYS",    "SHADOWCASTER", "SHADOWCOLLECTOR"};

Pass* currentPass = nullptr;

// Holds the device's global ::TextureBinding, not the Facetlang type of the same name kept in
// m_TexEnvs. Entry i mirrors stage i.
struct Pass::DeviceStages
{
    std::vector<::TextureBinding> bindings;
};

namespace
{
void ReleaseSetTextures(TextureCombinersHandle& handle)
{
    if (!handle.IsValid())
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteSetTextures(handle);
    else
    {
        // With no device, the set-up came from TextureCombinersGLES::Create, so it is deleted here
        // as that type.
        delete static_cast<TextureCombinersGLES*>(handle.object);
        handle.Reset();
    }
}
} // namespace

Pass::Pass()
    : m_RefCount(1)
    , m_PassOptions(0)
{
}

Pass::Pass(const ShaderState& state)
    : ShaderState(state)
    , m_DeviceStages(nullptr)
    , m_RefCount(1)
    , m_PassOptions(0)
{
}

// The device stages and set-up stay behind because each pass deletes its own; sharing the pointer
// would free it twice. The copy starts with one reference and with zero option bits, so
// SetupPassOptions has to run on it as well.
Pass::Pass(const Pass& other)
    : ShaderState(other)
    , m_TexEnvs(other.m_TexEnvs)
    , m_DeviceStages(nullptr)
    , m_RefCount(1)
    , m_PassOptions(0)
{
}

Pass::~Pass()
{
    if (currentPass == this)
        currentPass = nullptr;
    // The set-up goes first, since it points into the stages deleted next.
    ReleaseSetTextures(m_SetTextures);
    delete m_DeviceStages;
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

void Pass::SetupPassOptions()
{
    const TagMap& tags = GetTags();

    // A missing tag means VertexOrNone, while an unknown value is logged and becomes VertexOnly.
    int lightMode = kPassLightModeVertexOrNone;
    TagMap::const_iterator tag = tags.find("LIGHTMODE");
    if (tag != tags.end())
    {
        const std::string value = ToUpper(tag->second);
        lightMode = -1;
        for (int i = 0; i < kPassLightModeCount; i++)
        {
            if (value == kPassLightModeTypeNames[i])
            {
                lightMode = i;
                break;
            }
        }
        if (lightMode == -1)
        {
            DebugStringToFile("Invalid lightMode: " + tag->second, 0, "External/facetlang/Library/pass", 264, kError);
            lightMode = kPassLightModeVertexOnly;
        }
    }

    uint32_t renderOptions = 0;
    tag = tags.find("REQUIREOPTIONS");
    // A substring match, so the option is found among others in the same tag.
    if (tag != tags.end() && ToUpper(tag->second).find("SOFTVEGETATION") != std::string::npos)
        renderOptions |= kPassOptionSoftVegetation;

    // Bits 0 to 2 set: without the tag, zero, one and two light textures are all accepted.
    uint32_t lightTexCounts = 7;
    tag = tags.find("LIGHTTEXCOUNT");
    if (tag != tags.end())
    {
        // With the tag, only the listed counts remain: "02" gives 1 | 4 = 5. Other characters,
        // spaces included, are logged and skipped, so an empty tag leaves 0.
        lightTexCounts = 0;
        for (char c : tag->second)
        {
            if (c >= '0' && c <= '2')
                lightTexCounts |= 1u << (c - '0');
            else
                DebugStringToFile("Invalid character in LightTexCount - must be 0, 1, or 2", 0,
                                  "External/facetlang/Library/pass", 293, kError);
        }
    }

    // For example, LightMode "Pixel" (4) with LightTexCount "01" (3) gives 0x03040000; a pass with
    // none of these tags gets 0x07010000.
    m_PassOptions = renderOptions | (static_cast<uint32_t>(lightMode) << kPassOptionLightModeShift) |
                    (lightTexCounts << kPassOptionLightTexCountShift);
}

void Pass::CollectChannels(ChannelAssigns& target, bool& flag)
{
    (void)flag;
    ChannelAssigns& channels = GetChannels();
    if (!channels.IsEmpty())
    {
        if (GetVertexProgram() != nullptr)
        {
            channels.Unbind(kVertexCompTexCoord);
        }
        else
        {
            // The generic "texcoord" input feeds every stage that reads
            // texture coordinates from the mesh.
            const ShaderChannel generic = channels.GetSourceForTarget(kVertexCompTexCoord);
            if (generic != kShaderChannelNone)
            {
                const PropertySheet* sheet = currentShader != nullptr ? currentShader->GetCurrentProperties() : nullptr;
                for (size_t i = 0; i < m_TexEnvs.size(); i++)
                {
                    const TexEnv* texEnv = sheet != nullptr ? sheet->GetTexEnv(m_TexEnvs[i].texEnvName) : nullptr;
                    // Stages with a texgen mode make their own coordinates and get no mesh
                    // channel. With texgen off on stages 0 and 2 only, the generic source is bound
                    // to kVertexCompTexCoord0 + 0 and + 2.
                    if (texEnv != nullptr && texEnv->GetTexGen() == kTexGenDisabled)
                        channels.Bind(generic, kVertexCompTexCoord0 + static_cast<int>(i));
                }
                // Once the generic binding is gone, a repeated call finds no source here and
                // leaves the stage bindings as they are.
                channels.Unbind(kVertexCompTexCoord);
            }
        }
    }
    else
    {
        // The defaults go into the pass's own channels, so a later call takes the branch for bound
        // channels.
        BuildDefaultChannels();
    }
    target.MergeWith(GetChannels());
}

void Pass::BuildDefaultChannels()
{
    ChannelAssigns& channels = GetChannels();
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (GetLighting())
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (GetColorMaterial() != kColorMatDisabled)
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_TexEnvs.size(); i++)
    {
        int dimension, texGen;
        GetTexEnvInfoFromName(m_TexEnvs[i].texEnvName, dimension, texGen);
        // The reflective modes compute coordinates from the normal, and object mode from the
        // position bound above. Everything else, including the -1 reported for an unknown
        // environment, reads the mesh's first texture coordinates into the stage's own slot.
        switch (texGen)
        {
        case kTexGenSphereMap:
        case kTexGenCubeReflect:
        case kTexGenCubeNormal: channels.Bind(kShaderChannelNormal, kVertexCompNormal); break;
        case kTexGenObject: break;
        default: channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + static_cast<int>(i)); break;
        }
    }
    if (Program* fragment = GetFragmentProgram())
        fragment->CollectFragmentChannels(channels);
}

bool Pass::IsPassSupported()
{
    if (!IsShaderStateSupported())
        return false;

    // The old set-up must go before the bindings it points into are cleared and resized.
    ReleaseSetTextures(m_SetTextures);
    if (m_DeviceStages == nullptr)
        m_DeviceStages = new DeviceStages();
    std::vector<::TextureBinding>& deviceBindings = m_DeviceStages->bindings;
    deviceBindings.clear();
    // Sized once before data() is taken, so the pointer given to the device stays valid. All
    // stages must have been added by now, because ApplyPass indexes this list and m_TexEnvs with
    // the same i.
    deviceBindings.resize(m_TexEnvs.size());
    for (size_t i = 0; i < m_TexEnvs.size(); i++)
    {
        const TextureBinding& stage = m_TexEnvs[i];
        ::TextureBinding& device = deviceBindings[i];
        device.texEnvName = stage.texEnvName.index;
        device.matrixName = stage.matrixName.index;
        device.combColor = stage.colorCombiner;
        device.combAlpha = stage.alphaCombiner;
        device.hasConstantColor = stage.hasConstantColor;
    }
    const bool usesPrimaryColor = GetLighting() || GetVertexProgram() != nullptr ||
                                  GetChannels().GetSourceForTarget(kVertexCompColor) != kShaderChannelNone ||
                                  GetColorMaterial() != kColorMatDisabled;
    const int count = static_cast<int>(deviceBindings.size());
    const ::TextureBinding* bindings = deviceBindings.empty() ? nullptr : deviceBindings.data();
    if (GfxDevice* device = GetGfxDevicePtr())
        m_SetTextures = device->CreateSetTextures(count, bindings, usesPrimaryColor, GetSeparateSpecular());
    else
        // Shaders parsed before the device exists (tools) are checked by the
        // same rules; ApplyPass makes the device's set-up when it needs it.
        m_SetTextures = TextureCombinersHandle(TextureCombinersGLES::Create(count, bindings));
    return m_SetTextures.IsValid();
}

bool Pass::ApplyPass()
{
    currentPass = this;
    const bool result = ApplyShaderState();
    // Builds the set-up on first use. If the stages cannot run, the shader state is already
    // applied, and its result is returned without touching the texture stages.
    if (!m_SetTextures.IsValid() && !IsPassSupported())
        return result;
    // Constant colours may name properties, which are read at each apply.
    for (size_t i = 0; i < m_TexEnvs.size(); i++)
    {
        // Written in place, because the set-up reads the colours through its pointer to these
        // bindings.
        if (m_TexEnvs[i].hasConstantColor)
            m_TexEnvs[i].constantColor.get(m_DeviceStages->bindings[i].constantColor);
    }
    // The device runs no fragment programs, so the stages start at unit 0.
    GetGfxDevice().ApplySetTextures(m_SetTextures, 0);
    return result;
}

TexEnv* GetTexEnvForBinding(const TextureBinding& binding)
{
    if (currentShader == nullptr)
        return nullptr;
    TexEnv* texEnv = currentShader->GetTexEnv(binding.texEnvName);
    // This changes the environment itself, not a copy, so the matrix name remains after the call.
    if (binding.matrixName.IsValid())
        texEnv->SetMatrixName(binding.matrixName);
    return texEnv;
}
} // namespace Facetlang
