/*
 * Turns the text of a shader asset into a parsed form and keeps what depends on it: saved default
 * and static properties, two shadow passes and the list of materials using the shader. Reparse
 * drives this by dropping the old form, parsing the text and refreshing the rest in PostLoad. A
 * text that does not parse gets one default form, shared by all such shaders and owned by none of
 * them. The forms can be dropped for all shaders at once and rebuilt from their texts, and
 * CleanupShaders detaches surviving shaders before it deletes the shared form.
 */
#include "Runtime/Shaders/Shader.h"

#include <strings.h>

#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

const char* const gBaseString =
    "Shader \"__BaseState__\" { \nSubShader { \n  Fog { \nMode [_FogMode] range [_FogStart], "
    "[_FogEnd] density [_FogDensity] Color [_FogColor] \n} \n  Cull Back ZTest Lequal "
    "Lighting Off \n  Pass {}}}";
const char* const gDefaultString =
    "Shader \"Default\" {\t\tSubShader {\t\t\t\tLighting on\t\t\tMaterial {\t\t\t\t\tAmbient (.5,.5,.5,1)\t\t\t"
    "Diffuse (.5,.5,.5,1)\t\t\tSpecular (.1,.1,.1)\t\t}\t\tPass {}\t\tPass { Material {Diffuse (.5,0,0)} Cull Front "
    "ZWrite On }}}";

// SetPass writes both of these, even when it then fails; the destructor of the shader named here
// resets them so that no freed shader stays current.
Shader* Shader::s_CurrentShader = nullptr;
int Shader::s_CurrentSubshaderIndex = 0;

namespace
{
// Shared by every shader whose text did not give a usable parsed form.
Facetlang::IntShader* gDefaultFacetlangShader = nullptr;
// Made once from the shared form, for SetPass to install when a shader without a form of its own
// is drawn.
Facetlang::PropertySheet* gDefaultProps = nullptr;
// Created by the first GetDefault call. Its destructor puts this back to null, so a later call
// makes a new one.
Shader* gDefaultShader = nullptr;

// Data stored before this version names its shaders by asset name.
const int32_t gShaderNameVersionThreshold = GetNumericVersion("2.1a1");

Facetlang::IntShader* LookUpShaderByName(const std::string& name)
{
    return FindFacetlangShader(name);
}

// Lets the shader language ask for another shader by name: the request goes through the script
// mapper and comes back as a parsed form, or null.
class ShaderAssetLookup : public Facetlang::FacetlangShaderLookup
{
public:
    Facetlang::IntShader* FindShader(const std::string& name) override { return LookUpShaderByName(name); }
};

ShaderAssetLookup gShaderLookup;

// First construction in the process: the language and the two built-in texts.
void InitializeBuiltinShaders()
{
    Facetlang::InitFacetlang();
    InstallShaderLookupHooks();

    if (Facetlang::IntShader* base = Facetlang::ParseShader(gBaseString))
    {
        Facetlang::SetBaseState(&base->GetSubShader(0));
        delete base;
    }
    gDefaultFacetlangShader = Facetlang::ParseShader(gDefaultString);
    if (gDefaultFacetlangShader != nullptr)
        gDefaultProps = gDefaultFacetlangShader->MakeProperties();
}

// The materials are copied out first: building a user's sheet relinks it.
std::vector<Torvu::Material*> CollectUsers(const Shader::MaterialUsers& users)
{
    std::vector<Torvu::Material*> result;
    for (Shader::MaterialUsers::const_iterator i = users.begin(); i != users.end(); ++i)
        result.push_back(i->GetData());
    return result;
}
} // namespace

void InstallShaderLookupHooks()
{
    // The service gets the address of a file-level object, so nothing has to be freed when
    // CleanupShaders withdraws it.
    InstallService<Facetlang::FacetlangShaderLookup>(&gShaderLookup);
}

Shader::Shader(ObjectCreationMode mode)
    : TextAsset(mode)
    , m_ParsedFormDeleted(false)
    , m_Shader(nullptr)
    , m_ShadowCasterPass(nullptr)
    , m_ShadowCollectorPass(nullptr)
{
    // The shared form doubles as the mark that set-up has been done. CleanupShaders sets it back
    // to null, so a shader constructed after that sets everything up again.
    if (gDefaultFacetlangShader == nullptr)
        InitializeBuiltinShaders();
    // A new shader can be used before it has a text. The pointer is still null if the default text
    // itself failed to parse, one reason why the methods below test for it.
    m_Shader = gDefaultFacetlangShader;
    PostLoad();
}

Shader::~Shader()
{
    if (s_CurrentShader == this)
    {
        s_CurrentShader = nullptr;
        s_CurrentSubshaderIndex = 0;
    }
    // The material's record of the last set-up pass names its shader too;
    // leaving it would hand a freed shader to whoever saves the render state.
    if (Torvu::s_CurrentShader == this)
        Torvu::s_CurrentShader = nullptr;
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
    DeleteParsedForm();
    // A persistent shader keeps its entry in the mapper, through which it can be found by name and
    // loaded again; one that exists only in memory would leave a dead reference behind.
    if (!IsPersistent())
    {
        // The mapper may be gone already when shaders are destroyed during shut-down.
        if (ScriptMapper* mapper = GetScriptMapperPtr())
            mapper->RemoveShader(*this);
    }
    m_Users.clear();
}

void Shader::DeleteParsedForm()
{
    // Other shaders may still be using the shared form, so only a form of the shader's own is
    // deleted.
    if (m_Shader != gDefaultFacetlangShader)
        delete m_Shader;
    m_Shader = nullptr;
    // Both passes are part of the parsed form and would dangle once it is gone.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

// Drops the pointer without deleting, for CleanupShaders, which deletes the shared form once
// itself. Called on a shader with its own form, this would leak that form.
void Shader::ForgetSharedParsedForm()
{
    m_Shader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    // A shader loaded again over itself must not leak the parsed form it had.
    Reparse();
}

void Shader::Reparse()
{
    // The order matters: Parse overwrites m_Shader without freeing it, so the old form has to go
    // first, and PostLoad reads the new form, so it has to come last.
    DeleteParsedForm();
    Parse(m_Script);
    PostLoad();
}

void Shader::Parse(const std::string& text)
{
    // Cleared even when the parse fails, so that FindFacetlangShader does not parse a bad text
    // again at every lookup.
    m_ParsedFormDeleted = false;
    m_Shader = Facetlang::ParseShader(text.c_str());
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // From here on, comparing m_Shader with the shared form is how the other methods recognise a
    // text that failed.
    if (m_Shader == nullptr)
        m_Shader = gDefaultFacetlangShader;
}

void Shader::PostLoad()
{
    if (m_Shader == nullptr)
        return;
    m_Shader->PostLoad();
    if (const Facetlang::PropertySheet* defaults = m_Shader->GetDefaultProperties())
        m_DefaultProperties.AddProperties(*defaults);
    // Only the saved statics are also culled against what the text declares now; the saved
    // defaults are just added to.
    if (const Facetlang::PropertySheet* statics = m_Shader->GetStaticProperties())
    {
        m_StaticProperties.AddProperties(*statics);
        m_StaticProperties.CullUnusedProperties(*statics);
    }
    // Searched again after each parse, because the earlier passes went with the old form. Either
    // stays null when no pass carries the tag.
    m_ShadowCasterPass = FindLightModePass(m_Shader, Facetlang::kPassLightModeShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(m_Shader, Facetlang::kPassLightModeShadowCollector);
}

bool Shader::SetScript(const std::string& text)
{
    SetScriptDontDirty(text);
    Reparse();
    // The new text stays in place even when it does not parse; false only says that the shader now
    // runs on the shared form.
    return m_Shader != gDefaultFacetlangShader;
}

const char* Shader::GetName() const
{
    BuildSettings* settings = GetBuildSettings();
    // The limit itself counts as new: data numbered exactly 2.1a1 uses the name in the text,
    // anything lower the asset name. Without build settings the data is taken as new.
    if (settings != nullptr && settings->GetNumericVersion() < gShaderNameVersionThreshold)
        return NamedObject::GetName();
    if (m_Shader == nullptr)
        return NamedObject::GetName();
    // The characters belong to the parsed form, so the pointer must not be kept across a Reparse
    // or DeleteAllShaders.
    return m_Shader->GetName().c_str();
}

std::string Shader::GetScriptClassName() const
{
    return m_Shader != nullptr ? m_Shader->GetName() : std::string();
}

bool Shader::IsSupported() const
{
    // Compares pointers only. A dropped form is null rather than the shared one, so a shader
    // between DeleteAllShaders and its next parse still answers true while the shared form exists.
    return m_Shader != gDefaultFacetlangShader;
}

Facetlang::PropertySheet* Shader::MakeProperties() const
{
    // Callers get a new sheet to own in either case, an empty one when there is no parsed form.
    if (m_Shader == nullptr)
        return new Facetlang::PropertySheet();
    return m_Shader->MakeProperties();
}

std::string Shader::GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const
{
    if (m_Shader == nullptr)
        return defaultValue;
    return m_Shader->GetTag(tag, firstSubShaderOnly, defaultValue);
}

int Shader::GetSubShaderWithTagValue(const std::string& tag, const std::string& value) const
{
    if (m_Shader == nullptr)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); i++)
    {
        const Facetlang::TagMap& tags = m_Shader->GetSubShader(i).GetTags();
        Facetlang::TagMap::const_iterator found = tags.find(tag);
        // The value must match exactly, case included, unlike in FindLightModePass; the lowest
        // matching index wins.
        if (found != tags.end() && found->second == value)
            return i;
    }
    return -1;
}

const ChannelAssigns* Shader::GetChannels() const
{
    // This is the pass in effect for the whole process, whichever shader it belongs to, and null
    // after DeleteAllShaders until a pass is set again.
    if (Facetlang::currentPass == nullptr)
        return nullptr;
    return &Facetlang::currentPass->GetChannels();
}

int Shader::GetSourceChannelsMask(int subShaderIndex) const
{
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return 0;
    return static_cast<int>(m_Shader->GetSubShader(subShaderIndex).GetChannels().GetSourceMap());
}

int Shader::GetPassCount(int subShaderIndex) const
{
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return 0;
    return m_Shader->GetSubShader(subShaderIndex).GetPassCount();
}

bool Shader::SetPass(int subShaderIndex, int passIndex)
{
    s_CurrentShader = this;
    s_CurrentSubshaderIndex = subShaderIndex;
    if (m_Shader == nullptr)
        return false;
    // The shared form is drawn with its own property sheet instead of whatever sheet was current
    // before.
    if (m_Shader == gDefaultFacetlangShader)
        m_Shader->SetCurrentProperties(gDefaultProps != nullptr ? gDefaultProps : m_Shader->GetDefaultProperties());
    Facetlang::currentShader = m_Shader;
    // Runs ahead of the index checks, so what an earlier pass left to clean up is dealt with even
    // when this call returns false.
    Facetlang::RunPendingCleanupFunction();
    if (subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return false;
    Facetlang::SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return false;
    return subShader.GetPass(passIndex)->ApplyPass();
}

void Shader::BecameVisible()
{
    if (m_Shader == nullptr || m_Shader->GetSubShaderCount() == 0)
        return;
    // Only the passes of the first subshader are told, which is why a form without subshaders
    // returned above.
    for (Facetlang::Pass* pass : m_Shader->GetSubShader(0).GetPasses())
        pass->BecameVisible();
}

void Shader::BecameInvisible()
{
    if (m_Shader == nullptr || m_Shader->GetSubShaderCount() == 0)
        return;
    // Walks the same passes as BecameVisible; change the two together, or a pass could be told of
    // one event and not the other.
    for (Facetlang::Pass* pass : m_Shader->GetSubShader(0).GetPasses())
        pass->BecameInvisible();
}

void Shader::AddMaterialUser(Torvu::Material& material, ListNode<Torvu::Material>& node)
{
    Facetlang::PropertySheet& sheet = material.GetProperties();
    if (m_Shader != nullptr && m_Shader->GetStaticProperties() != nullptr)
        sheet.AddSheet(*m_Shader->GetStaticProperties(), true);
    // Being on this list is what lets the SetStatic methods reach the material's live sheet.
    m_Users.push_back(node);
}

float Shader::GetStaticFloat(Facetlang::FastPropertyName name) const
{
    if (m_Shader == nullptr || m_Shader->GetStaticProperties() == nullptr)
        return 0.0F;
    // Read from the parsed form's sheet; the saved copy in m_StaticProperties is not consulted.
    return m_Shader->GetStaticProperties()->GetFloat(name);
}

ColorRGBAf Shader::GetStaticColor(Facetlang::FastPropertyName name) const
{
    if (m_Shader == nullptr || m_Shader->GetStaticProperties() == nullptr)
        return ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    const Vector4f v = m_Shader->GetStaticProperties()->GetVector(name);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

Texture* Shader::GetStaticTexture(Facetlang::FastPropertyName name) const
{
    // Unlike floats and colours, textures come from the saved sheet, which refers to them as
    // objects by instance ID.
    TorvuPropertySheet::TexEnvMap::const_iterator found = m_StaticProperties.m_TexEnvs.find(name);
    if (found == m_StaticProperties.m_TexEnvs.end())
        return nullptr;
    return found->second.m_Texture;
}

void Shader::SetStaticFloat(Facetlang::FastPropertyName name, float value)
{
    TorvuPropertySheet::FloatMap::iterator saved = m_StaticProperties.m_Floats.find(name);
    // A name the saved sheet lacks is not added to it and does not mark the shader dirty, but the
    // users' live sheets still get the value.
    if (saved != m_StaticProperties.m_Floats.end())
    {
        saved->second = value;
        SetDirty();
    }
    for (Torvu::Material* material : CollectUsers(m_Users))
        material->GetProperties().SetFloat(name, value);
}

void Shader::SetStaticTexture(Facetlang::FastPropertyName name, Texture* texture)
{
    TorvuPropertySheet::TexEnvMap::iterator saved = m_StaticProperties.m_TexEnvs.find(name);
    if (saved != m_StaticProperties.m_TexEnvs.end())
    {
        // Instance ID 0 stands for no texture, so passing null clears the saved reference.
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
        SetDirty();
    }
    for (Torvu::Material* material : CollectUsers(m_Users))
        material->GetProperties().SetTexture(name, texture);
}

void Shader::SetStaticColor(Facetlang::FastPropertyName name, const ColorRGBAf& color)
{
    TorvuPropertySheet::ColorMap::iterator saved = m_StaticProperties.m_Colors.find(name);
    // Stricter than the float and texture setters: an unknown name ends here, and no user's sheet
    // is touched.
    if (saved == m_StaticProperties.m_Colors.end())
        return;
    saved->second = color;
    SetDirty();
    for (Torvu::Material* material : CollectUsers(m_Users))
        material->GetProperties().SetVector(name, color.r, color.g, color.b, color.a);
}

Shader* Shader::GetDefault()
{
    if (gDefaultShader == nullptr)
    {
        // No text is given to this shader, so it stays on the shared form that its constructor
        // picked.
        gDefaultShader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        gDefaultShader->SetHideFlags(kHideAndDontSave);
    }
    return gDefaultShader;
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Facetlang::g_GlobalMaximumShaderLOD;
}

void Shader::SetGLobalMaximumShaderLOD(int lod)
{
    if (lod == Facetlang::g_GlobalMaximumShaderLOD)
        return;
    // Stored before the loop because each parsed form has to run its PostLoad under the new limit.
    // Only the forms are refreshed, not the saved properties or the shadow passes.
    Facetlang::g_GlobalMaximumShaderLOD = lod;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (shader != nullptr && shader->m_Shader != nullptr)
            shader->m_Shader->PostLoad();
    }
}

void Shader::DeleteAllShaders(std::vector<int>& ids)
{
    ids.clear();
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    // Both may point into a form that the loop is about to delete, so they are cleared first.
    Facetlang::currentShader = nullptr;
    Facetlang::currentPass = nullptr;
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        // Shaders on the shared form stay usable and unflagged, though their ids remain in the
        // list and RecreateAllShaders parses their texts again.
        if (shader == nullptr || shader->m_Shader == gDefaultFacetlangShader)
            continue;
        shader->DeleteParsedForm();
        // Lets FindFacetlangShader restore this shader on demand, before RecreateAllShaders gets
        // to it.
        shader->m_ParsedFormDeleted = true;
    }
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    for (int id : ids)
    {
        // Resolved through a PPtr, which can load a shader that was unloaded after the ids were
        // collected.
        Shader* shader = PPtr<Shader>(id);
        // The default shader is left on the shared form, which DeleteAllShaders did not touch.
        if (shader == nullptr || shader == gDefaultShader)
            continue;
        // A shader parsed again on demand since the delete has its own form.
        shader->Reparse();
    }
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DefaultProperties, "m_DefaultProperties");
    transfer.Transfer(m_StaticProperties, "m_StaticProperties");

    // Dependency passes must see the texts this shader includes and its
    // fallback shader, which only the script mapper knows; neither is kept.
    if (transfer.IsRemapPPtrTransfer())
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        std::vector<PPtr<TextAsset>> includes;
        if (mapper != nullptr)
            mapper->GetIncludedScripts(*this, includes);
        transfer.Transfer(includes, "usedScriptsPPtrHack", kHideInEditorMask);
        // A form that names no fallback reports nothing, whereas a named fallback that cannot be
        // found is passed on as a null reference.
        if (m_Shader != nullptr && !m_Shader->GetFallbackName().empty())
        {
            PPtr<Shader> fallback(mapper != nullptr ? mapper->GetShader(m_Shader->GetFallbackName()) : nullptr);
            transfer.Transfer(fallback, "m_Fallback", kHideInEditorMask);
        }
    }
}

Facetlang::Pass* FindLightModePass(Facetlang::IntShader* shader, int lightMode)
{
    // The mode indexes the name table below, so it has to be checked before use.
    AssertReturnMsg(lightMode >= 0 && lightMode < Facetlang::kPassLightModeCount, "Unknown pass light mode", nullptr);
    if (shader == nullptr)
        return nullptr;
    const char* wanted = Facetlang::kPassLightModeTypeNames[lightMode];
    for (Facetlang::SubShader* subShader : shader->GetSubShaders())
    {
        for (Facetlang::Pass* pass : subShader->GetPasses())
        {
            const Facetlang::TagMap& tags = pass->GetTags();
            Facetlang::TagMap::const_iterator found = tags.find("LIGHTMODE");
            // The tag name is looked up in capitals, while its value may be in any letter case.
            // The first match in subshader order, then pass order, is returned.
            if (found != tags.end() && strcasecmp(found->second.c_str(), wanted) == 0)
                return pass;
        }
    }
    return nullptr;
}

void CleanupShaders()
{
    // Shaders that outlive the shut-down must not keep the shared form.
    std::vector<int> ids;
    // The search needs the class to be registered, which may not be so at shut-down.
    if (Object::ClassIDToRTTI(ClassID(Shader)) != nullptr)
        Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (shader != nullptr && shader->GetFacetlangShader() == gDefaultFacetlangShader)
            shader->ForgetSharedParsedForm();
    }
    // Deleted only after the loop, when no surviving shader points to it any more.
    delete gDefaultFacetlangShader;
    // The shaders detached above hold null too, so their destructors find nothing left to delete.
    gDefaultFacetlangShader = nullptr;
    delete gDefaultProps;
    gDefaultProps = nullptr;
    // The lookup is withdrawn before the language shuts down, so it can no longer be reached
    // through the service.
    InstallService<Facetlang::FacetlangShaderLookup>(nullptr);
    Facetlang::CleanupFacetlang();
}

IMPLEMENT_CLASS(Shader, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Shader)
