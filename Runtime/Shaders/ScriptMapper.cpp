/*
 * Resolves shader names to shader objects, and shader texts to the text assets they include, from
 * three name maps that serialization fills. A shader name is tried as it stands and then through a
 * table of old names. FindFacetlangShader builds on that lookup to give out a shader's parsed
 * form, restoring it first if it was dropped. Two accessors fetch the manager itself, and only one
 * of them copes with its absence.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Each map is written with this flag, as the manager always stored them.
const int kScriptMapperFieldFlags = 0x20000;
} // namespace

// Whole strings are compared, so the leading space counts: " Glossy" leads to "Specular", while
// "Glossy" matches no row. The rows must fill the declared count, as a missing one would leave a
// null name for GetShader to compare with.
const BackwardsCompatShaderName kBackwardsCompatShaderNames[kBackwardsCompatShaderNameCount] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Diffuse Fast"},
    {" Decal", "Decal"},
};

ScriptMapper::ScriptMapper(ObjectCreationMode mode)
    : GlobalGameManager(mode)
{
    // Without an owner, a removal would change the map but leave the manager unmarked for saving.
    m_Shaders.SetOwner(this);
    m_TextScripts.SetOwner(this);
    m_ShaderIncludes.SetOwner(this);
}

ScriptMapper::~ScriptMapper()
{
}

Shader* ScriptMapper::GetShader(const std::string& name)
{
    // The name as given wins, so a shader really stored under an old name hides the table row for
    // it.
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    for (const BackwardsCompatShaderName& entry : kBackwardsCompatShaderNames)
    {
        // The first matching row settles the answer, even when its new name finds nothing and the
        // result is null.
        if (name == entry.oldName)
            return m_Shaders.Find(entry.newName);
    }
    return nullptr;
}

void ScriptMapper::RemoveShader(Shader& shader)
{
    m_Shaders.Remove(&shader);
}

void ScriptMapper::GetIncludedScripts(const TextAsset& text, std::vector<PPtr<TextAsset>>& includes)
{
    std::vector<std::string> names;
    m_ShaderIncludes.FindAll(&text, names);
    includes.reserve(includes.size() + names.size());
    for (const std::string& name : names)
    {
        // The include map yields names only, which the text script map turns into assets. A name
        // recorded twice for the text is appended twice.
        if (TextAsset* include = m_TextScripts.Find(name))
            includes.push_back(PPtr<TextAsset>(include));
    }
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading a map also rebuilds its name index, so lookups work once the transfer is over.
    transfer.Transfer(m_Shaders, "m_Shaders", kScriptMapperFieldFlags);
    transfer.Transfer(m_TextScripts, "m_TextScripts", kScriptMapperFieldFlags);
    transfer.Transfer(m_ShaderIncludes, "m_ShaderIncludes", kScriptMapperFieldFlags);
}

ScriptMapper* GetScriptMapper()
{
    // The cast checks nothing, so the slot must already hold a ScriptMapper; callers that cannot
    // be sure of that use GetScriptMapperPtr.
    return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

ScriptMapper* GetScriptMapperPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    // An object of another class in the slot is treated like an empty slot.
    if (manager == nullptr || !manager->IsDerivedFrom(ClassID(ScriptMapper)))
        return nullptr;
    return static_cast<ScriptMapper*>(manager);
}

Facetlang::IntShader* FindFacetlangShader(const std::string& name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    Shader* shader = mapper->GetShader(name);
    if (shader == nullptr)
        return nullptr;
    // DeleteAllShaders sets this flag and Reparse clears it, so a dropped form is parsed once,
    // however often it is looked up.
    if (shader->IsParsedFormDeleted())
        shader->Reparse();
    return shader->GetFacetlangShader();
}

IMPLEMENT_CLASS(ScriptMapper, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
