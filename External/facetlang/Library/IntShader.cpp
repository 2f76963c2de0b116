/*
 * Manages a shader's subshaders, programs and property sheets, and picks the subshader to draw
 * with. Link appends the fallback's subshaders, resolves used passes and drops what the device
 * cannot support. PostLoad then chooses by LOD and derives queue, shadow and lighting facts from
 * that choice, so it has to run after Link has changed the list. Property getters search the
 * current sheet, then the light globals, then the default globals, and answer a neutral value when
 * none has the name.
 */
#include "External/facetlang/Library/IntShader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

namespace Facetlang
{
namespace
{
struct QueueName
{
    const char* name;
    int queue;
};
// Names are in upper case because the parser converts the tag's text before comparing.
const QueueName kQueues[] = {
    {"BACKGROUND", kQueueBackground},
    {"GEOMETRY", kQueueGeometry},
    {"TRANSPARENT", kQueueTransparent},
    {"OVERLAY", kQueueOverlay},
};

// Returned for texture properties no sheet has. Never freed: passes of
// shaders destroyed at exit may still point at it.
TexEnv& SharedDefaultTexEnv()
{
    static TexEnv* texEnv = new TexEnv();
    return *texEnv;
}

// GetMatrix returns a reference, so its fallback must outlive the call.
const Matrix4x4f kIdentity;

} // namespace

// Accepts a queue name in any case, alone or followed by a signed number: "Transparent+10" leaves
// "+10" after the name and gives kQueueTransparent + 10. Text after the digits is ignored. On
// failure the result is false and queue keeps its old value.
bool ParseQueueAndOffset(const std::string& text, int& queue)
{
    const std::string upper = ToUpper(text);
    for (const QueueName& entry : kQueues)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // strtol leaves end at rest when it finds no number, so a name followed by other text is
        // not taken for the plain queue.
        if (end != rest)
        {
            queue = entry.queue + static_cast<int>(offset);
            return true;
        }
    }
    return false;
}

IntShader* FindFacetlangShader(const std::string& name)
{
    return GetService<FacetlangShaderLookup>().FindShader(name);
}

// A maximum LOD of -1 means that the shader has no limit of its own and follows the global one.
IntShader::IntShader()
    : m_DefaultProperties(nullptr)
    , m_StaticProperties(nullptr)
    , m_CurrentProperties(nullptr)
    , m_PropInfo(nullptr)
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
    // Lookups made through the current shader would otherwise reach a destroyed object.
    if (currentShader == this)
        currentShader = nullptr;
    delete m_PropInfo;
    delete m_StaticPropInfo;
    delete m_DefaultProperties;
    delete m_StaticProperties;
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
    // After the subshaders: their states point at these programs.
    for (Program* program : m_Programs)
        delete program;
}

// Replaces both sheets from the property infos, which invalidates pointers into the old ones. If
// the current sheet was the default sheet, it becomes null and stays so until someone sets it
// again, as Link does; a sheet supplied from elsewhere is kept.
void IntShader::RebuildSheets()
{
    if (m_CurrentProperties == m_DefaultProperties)
        m_CurrentProperties = nullptr;
    delete m_DefaultProperties;
    delete m_StaticProperties;
    m_DefaultProperties = m_PropInfo != nullptr ? m_PropInfo->MakeSheet() : new PropertySheet();
    m_StaticProperties = m_StaticPropInfo != nullptr ? m_StaticPropInfo->MakeSheet() : new PropertySheet();
}

// Adds to the existing definitions rather than replacing them. Either argument may be null, and
// both sheets are rebuilt even then.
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
    RebuildSheets();
}

// Gives the caller its own copy of the defaults to change and delete; it is empty if no sheets
// have been built yet.
PropertySheet* IntShader::MakeProperties() const
{
    return m_DefaultProperties != nullptr ? new PropertySheet(*m_DefaultProperties) : new PropertySheet();
}

// The first sheet that has the name wins, even if its value is zero, so a material's value hides a
// global one.
float IntShader::GetFloat(FastPropertyName name) const
{
    const PropertySheet* sheets[3] = {m_CurrentProperties, GetGlobalProperties(kGlobalSheetLight),
                                      GetGlobalProperties(kGlobalSheetDefault)};
    for (const PropertySheet* sheet : sheets)
    {
        if (sheet == nullptr)
            continue;
        if (const float* value = sheet->FindFloat(name))
            return *value;
    }
    return 0.0F;
}

Vector4f IntShader::GetVector(FastPropertyName name) const
{
    const PropertySheet* sheets[3] = {m_CurrentProperties, GetGlobalProperties(kGlobalSheetLight),
                                      GetGlobalProperties(kGlobalSheetDefault)};
    for (const PropertySheet* sheet : sheets)
    {
        if (sheet == nullptr)
            continue;
        // Vectors and colors share the same storage in a sheet, hence the color lookup.
        if (const Vector4f* value = sheet->FindColor(name))
            return *value;
    }
    return Vector4f();
}

void IntShader::GetVector(FastPropertyName name, float out[4]) const
{
    const Vector4f value = GetVector(name);
    for (int i = 0; i < 4; i++)
        out[i] = value[i];
}

// The reference points into the sheet that had the name, so it must not be kept across a rebuild
// or deletion of that sheet.
const Matrix4x4f& IntShader::GetMatrix(FastPropertyName name) const
{
    const PropertySheet* sheets[3] = {m_CurrentProperties, GetGlobalProperties(kGlobalSheetLight),
                                      GetGlobalProperties(kGlobalSheetDefault)};
    for (const PropertySheet* sheet : sheets)
    {
        if (sheet == nullptr)
            continue;
        if (const Matrix4x4f* value = sheet->GetMatrix(name))
            return *value;
    }
    return kIdentity;
}

// Returns a pointer that is never null and that the caller must not delete, since it belongs to a
// sheet or is the shared default.
TexEnv* IntShader::GetTexEnv(FastPropertyName name) const
{
    const PropertySheet* global0 = GetGlobalProperties(kGlobalSheetDefault);
    if (m_CurrentProperties != nullptr)
    {
        if (TexEnv* texEnv = m_CurrentProperties->GetTexEnv(name))
        {
            // A property present but without a texture is replaced by the global texture its
            // default name refers to. If there is none, the empty entry itself is returned, and
            // the globals are not searched under the original name.
            if (!texEnv->HasTexture() && global0 != nullptr)
            {
                if (TexEnv* fallback = global0->GetTexEnv(texEnv->GetDefaultTextureName()))
                    return fallback;
            }
            return texEnv;
        }
    }
    const PropertySheet* globals[2] = {GetGlobalProperties(kGlobalSheetLight), global0};
    for (const PropertySheet* sheet : globals)
    {
        if (sheet == nullptr)
            continue;
        if (TexEnv* texEnv = sheet->GetTexEnv(name))
            return texEnv;
    }
    return &SharedDefaultTexEnv();
}

// Reports the entry stored under the name itself, without the default-texture substitution of
// GetTexEnv. With no entry, both outputs are -1 and the result is false.
bool IntShader::GetTexEnvInfo(FastPropertyName name, int& dimension, int& texGen) const
{
    const PropertySheet* sheets[3] = {m_CurrentProperties, GetGlobalProperties(kGlobalSheetLight),
                                      GetGlobalProperties(kGlobalSheetDefault)};
    for (const PropertySheet* sheet : sheets)
    {
        if (sheet == nullptr)
            continue;
        if (const TexEnv* texEnv = sheet->GetTexEnv(name))
        {
            dimension = texEnv->GetDimension();
            texGen = texEnv->GetTexGen();
            return true;
        }
    }
    dimension = -1;
    texGen = -1;
    return false;
}

std::string IntShader::GetTag(const std::string& name, bool firstOnly, const std::string& defaultValue) const
{
    // The minimum keeps a shader without subshaders from being indexed; it simply answers the
    // default value.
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

// A new limit can change the chosen subshader, so the choice and all that follows from it are
// computed again.
void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    PostLoad();
}

// The steps depend on their order: fallback subshaders join the list before passes are resolved
// and support is checked, so they go through the same treatment. The result is true even if a
// fallback is not found or no subshader remains.
bool IntShader::Link()
{
    if (!m_FallbackName.empty())
    {
        IntShader* fallback = FindFacetlangShader(m_FallbackName);
        if (fallback == nullptr)
        {
            printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                           m_FallbackName.c_str());
        }
        else
        {
            // Counted first: a shader that falls back to itself copies its
            // subshaders once.
            const size_t count = fallback->m_SubShaders.size();
            for (size_t i = 0; i < count; i++)
                m_SubShaders.push_back(new SubShader(*fallback->m_SubShaders[i]));
        }
    }

    for (SubShader* subShader : m_SubShaders)
        subShader->ResolveUsePasses();

    // Set before the support checks, so that lookups through the current shader during them find
    // this shader and its defaults. It remains the current shader afterwards.
    currentShader = this;
    if (m_PropInfo == nullptr)
        m_PropInfo = new PropertyInfoSheet();
    if (m_StaticPropInfo == nullptr)
        m_StaticPropInfo = new PropertyInfoSheet();
    RebuildSheets();
    // RebuildSheets may just have cleared this pointer, or it may still name another sheet.
    m_CurrentProperties = m_DefaultProperties;

    // Runs backwards because erasing shifts the later entries down: after removing index 1 of 3,
    // the old index 2 has already been checked and index 0 comes next.
    for (int i = static_cast<int>(m_SubShaders.size()) - 1; i >= 0; i--)
    {
        if (!m_SubShaders[i]->IsSubShaderSupported())
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }

    // The collected channels are discarded; only the flag is kept, which a grab pass turns on.
    ChannelAssigns scratch;
    m_ChannelCollection = false;
    for (SubShader* subShader : m_SubShaders)
        subShader->CollectChannels(scratch, m_ChannelCollection);
    return true;
}

void IntShader::PostLoad()
{
    // Leaves the fields as they were, since there is no subshader to derive them from.
    if (m_SubShaders.empty())
        return;

    const int limit = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    // The last subshader is the choice when none fits the limit. Otherwise the first fit in list
    // order wins, not the highest LOD: with 400, 200, 100 and a limit of 250, index 1 is chosen;
    // with a limit of 50, index 2.
    m_ChosenSubShader = static_cast<int>(m_SubShaders.size()) - 1;
    for (size_t i = 0; i < m_SubShaders.size(); i++)
    {
        if (m_SubShaders[i]->GetLOD() <= limit)
        {
            m_ChosenSubShader = static_cast<int>(i);
            break;
        }
    }
    SubShader& chosen = *m_SubShaders[m_ChosenSubShader];
    const TagMap& tags = chosen.GetTags();

    // Starting from the default keeps an earlier choice's queue from surviving when the new tags
    // have none or an undefined one.
    m_RenderQueue = kQueueGeometry;
    TagMap::const_iterator queueTag = tags.find("QUEUE");
    if (queueTag != tags.end())
    {
        int queue = kQueueGeometry;
        if (ParseQueueAndOffset(queueTag->second, queue))
            m_RenderQueue = queue;
        else
            DebugStringToFile("Undefined Queue: '" + queueTag->second + "'", 0, "External/facetlang/Library/intshader",
                              175, kError);
    }

    TagMap::const_iterator projectorTag = tags.find("IGNOREPROJECTOR");
    m_IgnoreProjector = projectorTag != tags.end() && stricmp(projectorTag->second.c_str(), "true") == 0;

    // Cleared first because the loop only adds to them, and a changed LOD limit runs this again.
    m_WantsVisibilityEvents = false;
    m_HasPixelLitPasses = false;
    m_ShadowSupport = 0;
    for (Pass* pass : chosen.GetPasses())
    {
        // Has to precede the queries below, which read the options it sets up.
        pass->SetupPassOptions();
        if (pass->WantsVisibilityEvents())
            m_WantsVisibilityEvents = true;
        const int lightMode = pass->GetLightMode();
        if (lightMode == kPassLightModePixelOnly || lightMode == kPassLightModePixel)
            m_HasPixelLitPasses = true;
        // Combines the bits, so support in one pass is enough for the whole subshader.
        m_ShadowSupport |= pass->GetSupportsShadows();
    }
    // A replacement shader draws with whichever subshader matches the tag, so
    // the other subshaders' passes need their options (light mode) as well.
    for (SubShader* subShader : m_SubShaders)
    {
        if (subShader == &chosen)
            continue;
        for (Pass* pass : subShader->GetPasses())
            pass->SetupPassOptions();
    }
}
} // namespace Facetlang
