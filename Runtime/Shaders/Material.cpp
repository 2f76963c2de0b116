/*
 * Keeps a material's values in two sheets: a saved one that is serialized, and a live one that
 * passes read, built from the shader and the saved values on first need. Setters go through
 * GetProperties, which builds the live sheet when it is missing, and also change the saved sheet
 * where it already holds the name. Changing the shader, resetting or loading drops the live sheet,
 * so values held only there are lost. Setting a pass hands the live sheet to the parsed shader
 * first and records the material, shader, subshader and pass in globals shared by all materials.
 */
#include "Runtime/Shaders/Material.h"

#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/MaterialHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace Torvu
{
Material* s_CurrentMaterial = nullptr;
Shader* s_CurrentShader = nullptr;
int s_CurrentSubshaderIndex = 0;
int s_CurrentPassIndex = 0;

namespace
{
const int kDefaultRenderQueue = 2000;

// Falls back to 2000 when there is no shader or the shader has no parsed form, so callers need not
// test for either.
int GetParsedQueue(const Shader* shader)
{
    if (shader == nullptr || shader->GetFacetlangShader() == nullptr)
        return kDefaultRenderQueue;
    return shader->GetFacetlangShader()->GetRenderQueue();
}

bool IsValidComponent(int index)
{
    return index >= 0 && index < 4;
}
} // namespace

Material::Material(ObjectCreationMode mode)
    : NamedObject(mode)
    , m_Properties(nullptr)
    , m_RenderQueue(kDefaultRenderQueue)
    , m_Owner(0)
    , m_WantsVisibilityEvents(false)
    , m_ShaderUserNode(this)
{
}

Material::~Material()
{
    // Culling results may still refer to this material, so they are flushed while it is still
    // whole, and only when the scene uses it.
    MaterialRendering& rendering = GetService<MaterialRendering>();
    if (rendering.SceneUsesMaterial(*this))
        rendering.FlushAllCulling();
    // Keeps GetCurrentState from handing out a pointer to a destroyed material. The current shader
    // and the two indices keep their last values.
    if (s_CurrentMaterial == this)
        s_CurrentMaterial = nullptr;
    DeleteProperties();
}

void Material::DeleteProperties()
{
    delete m_Properties;
    // The null pointer is what makes the next GetProperties rebuild, and it lets this method run
    // repeatedly without harm.
    m_Properties = nullptr;
    m_ShaderUserNode.RemoveFromList();
}

// Resolves the reference on each call and falls back to the default shader. Callers that must tell
// a missing shader from the default one read m_Shader directly, as GetTag and SetPass do.
Shader* Material::GetEffectiveShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A live sheet from before the load would hide the values just read. It is not rebuilt here;
    // the first GetProperties does that.
    DeleteProperties();
    Shader* shader = GetEffectiveShader();
    // The queue is not serialized, so it is taken from the shader again unless bit 31 is set. A
    // word of 0x7D0 (2000) follows the shader; 0x800007D0 also reads as 2000 but stays put when
    // the shader changes.
    if (!HasCustomRenderQueue())
        m_RenderQueue = static_cast<uint32_t>(GetParsedQueue(shader));
    const Facetlang::IntShader* parsed = shader->GetFacetlangShader();
    m_WantsVisibilityEvents = parsed != nullptr && parsed->GetWantsVisibilityEvents();
}

void Material::Reset()
{
    Super::Reset();
    DeleteProperties();
    m_SavedProperties.Clear();
    // The saved sheet is refilled from the shader's defaults before the build, because setters
    // only update saved names that already exist.
    m_SavedProperties.AddProperties(GetEffectiveShader()->GetDefaultProperties());
    BuildProperties();
}

void Material::BuildProperties()
{
    // Leaving the old shader's users too: a material whose shader reference
    // no longer resolves must not keep receiving that shader's statics.
    DeleteProperties();
    Shader* ownShader = m_Shader;
    Shader* shader = ownShader != nullptr ? ownShader : Shader::GetDefault();
    if (!HasCustomRenderQueue())
        m_RenderQueue = static_cast<uint32_t>(GetParsedQueue(shader));

    m_Properties = shader->MakeProperties();

    // Both results are stored before they are tested: joined directly with ||, the second Validate
    // would be skipped whenever the first one cleared something.
    const bool clearedDefaults = shader->GetDefaultProperties().Validate(*m_Properties);
    const bool clearedSaved = m_SavedProperties.Validate(*m_Properties);
    if (clearedDefaults || clearedSaved)
        ErrorStringObject("The material had textures of the wrong type assigned. Texture bindings cleared", this);

    // The order decides who wins: the shader's saved defaults go in first and the material's own
    // values over them. With a default of 0.5 and a saved 0.8 for the same float, passes read 0.8.
    shader->GetDefaultProperties().AssignDefinedPropertiesTo(*m_Properties);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);

    // Only a material's own shader gets it as a user. One that draws with the fallback shader
    // stays out of the list, so IsShaderUser answers false.
    if (ownShader != nullptr)
        ownShader->AddMaterialUser(*this, m_ShaderUserNode);
}

void Material::ClearProperties()
{
    DeleteProperties();
}

Facetlang::PropertySheet& Material::GetProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    return *m_Properties;
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // The copy is made before the old sheet is deleted, so passing this same material works too.
    // The saved sheet is untouched, so the copied values last only until the next rebuild.
    Facetlang::PropertySheet* copy = new Facetlang::PropertySheet(other.GetProperties());
    // Called for its side effect: a material without a live sheet is built first, which also
    // enters it in its shader's users. The sheet itself is then replaced.
    GetProperties();
    delete m_Properties;
    m_Properties = copy;
}

float Material::GetFloat(Name name)
{
    return GetProperties().GetFloat(name);
}

void Material::SetFloat(Name name, float value)
{
    // The other setters follow this pattern. A name missing from the saved sheet is not added and
    // does not mark the material dirty; its value lives in the live sheet alone.
    TorvuPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
    {
        saved->second = value;
        SetDirty();
    }
    GetProperties().SetFloat(name, value);
}

ColorRGBAf Material::GetColor(Name name)
{
    const Vector4f v = GetProperties().GetVector(name);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

void Material::SetColor(Name name, const ColorRGBAf& color)
{
    TorvuPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        saved->second = color;
        SetDirty();
    }
    GetProperties().SetVector(name, color.r, color.g, color.b, color.a);
}

void Material::SetColorIndexed(Name name, int component, float value)
{
    AssertReturnMsg(IsValidComponent(component), "Colour component out of range");
    TorvuPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        // Maps the index to a channel, so component 2 changes b and leaves r, g and a alone. The
        // range check above keeps the index inside this array.
        float* channels[4] = {&saved->second.r, &saved->second.g, &saved->second.b, &saved->second.a};
        *channels[component] = value;
        SetDirty();
    }
    GetProperties().SetVectorIndexed(name, component, value);
}

const Matrix4x4f& Material::GetMatrix(Name name)
{
    static const Matrix4x4f kIdentity;
    const Matrix4x4f* matrix = GetProperties().GetMatrix(name);
    return matrix != nullptr ? *matrix : kIdentity;
}

void Material::SetMatrix(Name name, const Matrix4x4f& matrix)
{
    GetProperties().SetMatrix(name, matrix);
}

bool Material::HasProperty(Name name)
{
    return GetProperties().HasProperty(name);
}

Texture* Material::GetTexture(Name name) const
{
    TorvuPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return saved->second.m_Texture;
}

void Material::SetTexture(Name name, Texture* texture)
{
    TorvuPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // The saved sheet refers to the texture by instance ID, with 0 for none, while the live
        // sheet below is given the pointer.
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
        SetDirty();
    }
    GetProperties().SetTexture(name, texture);
}

Vector2f Material::GetTextureScale(Name name) const
{
    TorvuPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    // An unsaved name reads as scale 1, 1, and as offset 0, 0 in GetTextureOffset, which leaves
    // texture coordinates unchanged.
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return Vector2f(1.0F, 1.0F);
    return saved->second.m_Scale;
}

Vector2f Material::GetTextureOffset(Name name) const
{
    TorvuPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return Vector2f(0.0F, 0.0F);
    return saved->second.m_Offset;
}

void Material::SetTextureScale(Name name, const Vector2f& scale)
{
    TorvuPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        SetDirty();
    }
    GetProperties().SetTextureScale(name, scale.x, scale.y);
}

void Material::SetTextureOffset(Name name, const Vector2f& offset)
{
    TorvuPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Offset = offset;
        SetDirty();
    }
    GetProperties().SetTextureOffset(name, offset.x, offset.y);
}

void Material::SetTextureScaleAndOffsetIndexed(Name name, int index, float value)
{
    AssertReturnMsg(IsValidComponent(index), "Texture scale and offset component out of range");
    TorvuPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        TorvuPropertySheet::TorvuTexEnv& env = saved->second;
        // Scale comes first, then offset: index 2 writes offset x and index 3 offset y.
        float* values[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
        *values[index] = value;
        SetDirty();
    }
    GetProperties().SetTextureScaleAndOffsetIndexed(name, index, value);
}

void Material::SetTextureRotation(Name name, float degrees)
{
    GetProperties().SetTextureRotation(name, degrees);
}

Shader* Material::GetShader() const
{
    return GetEffectiveShader();
}

void Material::SetShader(Shader* shader)
{
    // Done for null as well, where no rebuild follows to leave the old shader's users.
    m_ShaderUserNode.RemoveFromList();
    if (shader != nullptr)
    {
        m_Shader = shader;
        // Must precede the build: once the new shader's names are in the saved sheet, later setter
        // calls on them are kept across rebuilds.
        m_SavedProperties.AddProperties(shader->GetDefaultProperties());
        BuildProperties();
        if (GetRequiresRenderToTexture())
        {
            // The requirement is only ever switched on here; moving to a shader without grab
            // passes does not withdraw it.
            GetService<MaterialRendering>().SetRender2TextureRequired(true);
        }
        SetDirty();
        return;
    }
    // A live sheet built for the old shader stays in place until something deletes it. Only the
    // queue moves to the default shader's at once, unless it is custom.
    m_Shader = nullptr;
    SetDirty();
    if (!HasCustomRenderQueue())
        m_RenderQueue = static_cast<uint32_t>(GetParsedQueue(Shader::GetDefault()));
}

int Material::GetPassCount()
{
    return GetEffectiveShader()->GetPassCount(0);
}

// Does not consult the default shader: without a shader of its own the material answers
// defaultValue.
std::string Material::GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const
{
    Shader* shader = m_Shader;
    if (shader == nullptr)
        return defaultValue;
    return shader->GetTag(tag, firstSubShaderOnly, defaultValue);
}

// Looks through every subshader, not just subshader 0, which SetPass uses.
bool Material::GetRequiresRenderToTexture() const
{
    Shader* shader = m_Shader;
    if (shader == nullptr || shader->GetFacetlangShader() == nullptr)
        return false;
    // Grab passes copy the screen drawn so far into a texture.
    for (Facetlang::SubShader* subShader : shader->GetFacetlangShader()->GetSubShaders())
    {
        for (Facetlang::Pass* pass : subShader->GetPasses())
        {
            if (dynamic_cast<Facetlang::GrabPass*>(pass) != nullptr)
                return true;
        }
    }
    return false;
}

bool Material::SetPass(int passIndex)
{
    s_CurrentMaterial = this;
    s_CurrentSubshaderIndex = 0;
    s_CurrentPassIndex = passIndex;

    Shader* shader = m_Shader;
    if (shader != nullptr)
    {
        // The sheet must be current in the parsed shader before its SetPass runs below. With the
        // fallback shader this step is skipped and no live sheet is built.
        Facetlang::PropertySheet& sheet = GetProperties();
        if (Facetlang::IntShader* parsed = shader->GetFacetlangShader())
            parsed->SetCurrentProperties(&sheet);
    }
    else
        shader = Shader::GetDefault();

    const bool result = shader->SetPass(0, passIndex);
    s_CurrentShader = shader;
    return result;
}

// The shader given may differ from the material's own. The sheet is still built from the
// material's shader and values, so a replacement shader draws with this material's properties. A
// null shader is recorded as current and fails the call.
bool Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    s_CurrentMaterial = this;
    s_CurrentShader = shader;
    s_CurrentSubshaderIndex = subShaderIndex;
    s_CurrentPassIndex = passIndex;
    if (shader == nullptr)
        return false;
    Facetlang::PropertySheet& sheet = GetProperties();
    if (Facetlang::IntShader* parsed = shader->GetFacetlangShader())
        parsed->SetCurrentProperties(&sheet);
    return shader->SetPass(subShaderIndex, passIndex);
}

void Material::GetCurrentState(Material*& material, Shader*& shader, int& subShaderIndex, int& passIndex)
{
    material = s_CurrentMaterial;
    shader = s_CurrentShader;
    subShaderIndex = s_CurrentSubshaderIndex;
    passIndex = s_CurrentPassIndex;
}

void Material::BecameVisible()
{
    GetEffectiveShader()->BecameVisible();
}

void Material::BecameInvisible()
{
    GetEffectiveShader()->BecameInvisible();
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    material->m_SavedProperties.AddProperties(shader.GetDefaultProperties());
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const char* shaderText, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetHideFlags(hideFlags);
    // The text goes in before the material is made, since that step at once takes the shader's
    // name, defaults and queue.
    shader->SetScript(shaderText != nullptr ? shaderText : "");
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::CreateMaterial(const Material& source, int hideFlags)
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // Only saved values are carried over; what the source holds just in its live sheet is not.
    // GetInstantiatedMaterial, in contrast, copies the live sheet too.
    material->m_SavedProperties.AddProperties(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetDefault()
{
    // Kept by instance ID: a material destroyed by a full clean-up is made again.
    static int s_DefaultMaterial = 0;
    Material* material = static_cast<Material*>(Object::IDToPointer(s_DefaultMaterial));
    if (material == nullptr)
    {
        material = static_cast<Material*>(Object::Produce(ClassID(Material)));
        material->SetHideFlags(kHideAndDontSave);
        s_DefaultMaterial = material->GetInstanceID();
    }
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object& owner)
{
    if (material == nullptr)
    {
        material = static_cast<Material*>(
            GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat", 15));
        // The resource file may lack it (it logs why); the owner still gets
        // a material to draw with.
        if (material == nullptr)
            material = GetDefault();
    }
    // A copy owned by another object does not match and is copied again, so its name gains a
    // second " (Instance)".
    if (material->m_Owner == owner.GetInstanceID())
        return material;

    Material* copy = static_cast<Material*>(Object::Produce(ClassID(Material)));
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = owner.GetInstanceID();
    // Copying the live sheet keeps values that were never saved. If the source has none, the copy
    // builds its own from the saved values on first use.
    if (material->m_Properties != nullptr)
        copy->m_Properties = new Facetlang::PropertySheet(*material->m_Properties);
    copy->m_SavedProperties = material->m_SavedProperties;
    if (Shader* shader = copy->m_Shader)
        shader->AddMaterialUser(*copy, copy->m_ShaderUserNode);
    // The whole word is copied, bit 31 included, so a custom queue stays custom in the copy.
    copy->m_RenderQueue = material->m_RenderQueue;
    copy->m_WantsVisibilityEvents = material->m_WantsVisibilityEvents;
    return copy;
}

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Read before the version check, so a material of another version keeps its shader and loses
    // only its saved values. Queue, owner and live sheet are not stored.
    transfer.Transfer(m_Shader, "m_Shader", kDontRemapReferenceMask);
    // Saved sheets of other versions have another layout: such a material
    // draws with its shader's defaults.
    if (!transfer.IsCurrentVersion())
    {
        m_SavedProperties.Clear();
        return;
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, Material, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::Material)
