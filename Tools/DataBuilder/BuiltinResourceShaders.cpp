/*
 * Holds the tables of built-in shaders and default materials and turns them into engine objects.
 * ReadBuiltinShaderTexts loads one text per table row, and MakeBuiltinShaders takes those texts in
 * the same order, so a row's index ties together its entry, text, shader and build state. While
 * the shaders parse, a temporary lookup service sends references by name back into the table,
 * which may start the making of another row; gShaderBuild is how the lookup reaches the running
 * build. Materials come last, since MakeBuiltinMaterial needs a finished shader and, where the
 * recipe names one, a texture.
 */
#include "Tools/DataBuilder/BuiltinResourceShaders.h"

#include <cstring>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/IntShader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Rows are addressed by position, not by file ID, and the IDs are in no sorted order. A fourth
// value names the source file when it differs from the catalogue's path: file ID 4 is read from
// "Normal-BumpSpecular.shader", but its asset still carries the path "Normal-BumpSpec.shader".
// Names have to be unique, because the lookup stops at the first match.
const BuiltinShaderEntry kShaders[] = {
    {6, "Normal-VertexLit.shader", "VertexLit"},
    {1, "Normal-DiffuseFast.shader", "Diffuse Fast"},
    {7, "Normal-Diffuse.shader", "Diffuse"},
    {2, "Normal-Bumped.shader", "Bumped Diffuse"},
    {3, "Normal-Glossy.shader", "Specular"},
    {4, "Normal-BumpSpec.shader", "Bumped Specular", "Normal-BumpSpecular.shader"},
    {5, "Normal-DiffuseDetail.shader", "Diffuse Detail"},
    {14, "Illumin-VertexLit.shader", "Self-Illumin/VertexLit"},
    {10, "Illumin-Diffuse.shader", "Self-Illumin/Diffuse"},
    {11, "Illumin-Bumped.shader", "Self-Illumin/Bumped Diffuse"},
    {12, "Illumin-Glossy.shader", "Self-Illumin/Specular"},
    {13, "Illumin-BumpSpec.shader", "Self-Illumin/Bumped Specular", "Illumin-BumpSpecular.shader"},
    {24, "Reflect-VertexLit.shader", "Reflective/VertexLit"},
    {25, "Reflect-BumpNolight.shader", "Reflective/Bumped Unlit"},
    {20, "Reflect-Diffuse.shader", "Reflective/Diffuse"},
    {21, "Reflect-Bumped.shader", "Reflective/Bumped Diffuse"},
    {26, "Reflect-BumpVertexLit.shader", "Reflective/Bumped VertexLit"},
    {22, "Reflect-Glossy.shader", "Reflective/Specular"},
    {23, "Reflect-BumpSpec.shader", "Reflective/Bumped Specular", "Reflect-BumpSpecular.shader"},
    {34, "Alpha-VertexLit.shader", "Transparent/VertexLit"},
    {30, "Alpha-Diffuse.shader", "Transparent/Diffuse"},
    {31, "Alpha-Bumped.shader", "Transparent/Bumped Diffuse"},
    {32, "Alpha-Glossy.shader", "Transparent/Specular"},
    {33, "Alpha-BumpSpec.shader", "Transparent/Bumped Specular", "Alpha-BumpSpecular.shader"},
    {50, "AlphaTest-VertexLit.shader", "Transparent/Cutout/VertexLit"},
    {51, "AlphaTest-Diffuse.shader", "Transparent/Cutout/Diffuse"},
    {52, "AlphaTest-Bumped.shader", "Transparent/Cutout/Bumped Diffuse"},
    {53, "AlphaTest-Glossy.shader", "Transparent/Cutout/Specular"},
    {54, "AlphaTest-BumpSpec.shader", "Transparent/Cutout/Bumped Specular", "AlphaTest-BumpSpecular.shader"},
    {40, "Lightmap-VertexLit.shader", "Lightmapped/VertexLit"},
    {41, "Lightmap-Diffuse.shader", "Lightmapped/Diffuse"},
    {42, "Lightmap-Bumped.shader", "Lightmapped/Bumped Diffuse"},
    {43, "Lightmap-Glossy.shader", "Lightmapped/Specular"},
    {44, "Lightmap-BumpSpec.shader", "Lightmapped/Bumped Specular", "Lightmap-BumpSpecular.shader"},
    {8, "Normal-Parallax.shader", "Parallax Diffuse"},
    {9, "Normal-ParallaxSpec.shader", "Parallax Specular", "Normal-ParallaxSpecular.shader"},
    {15, "Illumin-Parallax.shader", "Self-Illumin/Parallax Diffuse"},
    {16, "Illumin-ParallaxSpec.shader", "Self-Illumin/Parallax Specular", "Illumin-ParallaxSpecular.shader"},
    {27, "Reflect-Parallax.shader", "Reflective/Parallax Diffuse"},
    {28, "Reflect-ParallaxSpec.shader", "Reflective/Parallax Specular", "Reflect-ParallaxSpecular.shader"},
    {35, "Alpha-Parallax.shader", "Transparent/Parallax Diffuse"},
    {36, "Alpha-ParallaxSpec.shader", "Transparent/Parallax Specular", "Alpha-ParallaxSpecular.shader"},
    {60, "Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur"},
    {100, "Decal.shader", "Decal"},
    {101, "Flare.shader", "FX/Flare"},
    {103, "skybox cubed.shader", "RenderFX/Skybox Cubed"},
    {104, "skybox.shader", "RenderFX/Skybox"},
    {200, "Particle Add.shader", "Particles/Additive"},
    {201, "Particle AddMultiply.shader", "Particles/Additive-Multiply"},
    {202, "Particle AddSmooth.shader", "Particles/Additive (Soft)"},
    {203, "Particle Alpha Blend.shader", "Particles/Alpha Blended"},
    {205, "Particle Multiply.shader", "Particles/Multiply"},
    {206, "Particle MultiplyDouble.shader", "Particles/Multiply (Double)"},
    {207, "Particle Premultiply Blend.shader", "Particles/Alpha Blended Premultiply"},
    {208, "Particle VertexLit Blended.shader", "Particles/VertexLit Blended"},
    {10101, "Font.shader", "GUI/Text Shader"},
    {10500, "TerrainShaders/Details/VertexLit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
    {10501, "TerrainShaders/Details/WavingGrass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass"},
    {10502, "TerrainShaders/Details/WavingGrassBillboard.shader",
     "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
    {10503, "TerrainShaders/Splats/AddPassLightmap.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
    {10504, "TerrainShaders/Splats/AddPassVertexLit.shader", "Hidden/TerrainEngine/Splatmap/VertexLit-AddPass"},
    {10505, "TerrainShaders/Splats/FirstPassLightmap.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"},
    {10506, "TerrainShaders/Splats/FirstPassVertexLit.shader", "Hidden/TerrainEngine/Splatmap/VertexLit-FirstPass"},
    {10507, "TerrainShaders/Trees/BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree"},
    {10508, "TerrainShaders/Trees/SH-Tree Bark rendertex.shader", "Hidden/TerrainEngine/Tree Bark Rendertex"},
    {10509, "TerrainShaders/Trees/SH-Tree Bark.shader", "Nature/Tree Bark"},
    {10510, "TerrainShaders/Trees/SH-Tree Leaves rendertex.shader", "Hidden/TerrainEngine/Tree Leaves Rendertex"},
    {10511, "TerrainShaders/Trees/SH-Tree Leaves.shader", "Nature/Tree Leaves"},
    {10512, "TerrainShaders/Vegetation-TwoPassUnlit.shader", "Nature/Vegetation Two Pass Unlit"},
    {10515, "TerrainShaders/Splats/BaseMapLightmap.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap"},
    {10516, "TerrainShaders/Splats/BaseMapVertexLit.shader", "Hidden/TerrainEngine/Splatmap/VertexLit-BaseMap"},
    {10517, "TerrainShaders/Splats/AddPassRealtime.shader", "Hidden/TerrainEngine/Splatmap/Realtime-AddPass"},
    {10518, "TerrainShaders/Splats/FirstPassRealtime.shader", "Hidden/TerrainEngine/Splatmap/Realtime-FirstPass"},
    {10519, "TerrainShaders/Splats/BaseMapRealtime.shader", "Hidden/TerrainEngine/Splatmap/Realtime-BaseMap"},
};

// The shader name and texture file ID are for the caller to resolve; MakeBuiltinMaterial reads
// neither and works with the objects it is handed. A null texture property goes with a texture ID
// of 0.
const BuiltinMaterialRecipe kMaterials[] = {
    {10301, "Default-Particle.mat", "Particles/Alpha Blended", "_MainTex", 10300},
    {10302, "Default-Diffuse.mat", "Diffuse", nullptr, 0},
};

// Far above any shader text; a bigger file is not one.
const int kMaxShaderTextSize = 1 << 20;
} // namespace

const BuiltinShaderEntry* GetBuiltinShaderEntries(size_t& count)
{
    count = sizeof(kShaders) / sizeof(kShaders[0]);
    return kShaders;
}

const BuiltinShaderEntry* FindBuiltinShaderEntry(const std::string& name)
{
    // A linear, case-sensitive search. The result points into kShaders itself, not at a copy, and
    // FindBuiltinShader relies on that to work out the row's index.
    for (const BuiltinShaderEntry& entry : kShaders)
    {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

bool ReadBuiltinShaderTexts(const std::string& folder, std::vector<std::string>& texts)
{
    // On failure the list keeps the texts read before the bad file. It is then shorter than the
    // table, so MakeBuiltinShaders refuses it.
    texts.clear();
    for (const BuiltinShaderEntry& entry : kShaders)
    {
        const std::string path = AppendPathName(folder, entry.GetSourceFile());
        std::string text;
        if (!IsFileCreated(path))
        {
            ErrorString("Missing built-in shader text " + path);
            return false;
        }
        // Checked before the read, so that an oversized file is never loaded. The limit is 1 << 20
        // = 1048576, and a file of exactly that length still passes.
        if (GetFileLength(path) > kMaxShaderTextSize)
        {
            ErrorString("The built-in shader text " + path + " is too large to be a shader");
            return false;
        }
        if (!ReadStringFromFile(&text, path))
        {
            ErrorString("Could not read the built-in shader text " + path);
            return false;
        }
        // The parser reads up to the first NUL; a text that holds one would
        // be stored whole but drawn from a part.
        if (text.empty() || text.find('\0') != std::string::npos)
        {
            ErrorString("The built-in shader text " + path + " is empty or not text");
            return false;
        }
        texts.push_back(text);
    }
    return true;
}

namespace
{
// The shaders of one MakeBuiltinShaders call, made on demand: a text that
// falls back to another makes that one first, through the name lookup that
// linking uses.
struct ShaderBuild
{
    // A row goes from kNotMade to kMaking and ends as kMade or kFailed; it never goes back, so
    // each shader is made at most once per build.
    enum State
    {
        kNotMade,
        kMaking,
        kMade,
        kFailed
    };

    std::string folder;
    // Borrowed from the caller of MakeBuiltinShaders, and indexed like the table.
    const std::vector<std::string>* texts;
    // Null until MakeShader reaches the row. A row that failed keeps its object here, so that the
    // clean-up can delete it.
    std::vector<Shader*> shaders;
    std::vector<State> states;
};

// Set only while MakeBuiltinShaders runs its loop. The lookup interface passes nothing but a name,
// so the build has to be found through this pointer.
ShaderBuild* gShaderBuild = nullptr;

// Makes the shader of one row and records the outcome in its state. SetScript parses the text, and
// a reference met there can come back through FindBuiltinShader and enter this function again for
// another row.
void MakeShader(ShaderBuild& build, size_t index)
{
    const BuiltinShaderEntry& entry = kShaders[index];
    // Has to be set before the parse: if A falls back to B and B to A, the second request for A
    // meets kMaking and gets null instead of recursing without end.
    build.states[index] = ShaderBuild::kMaking;
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    // Stored before the parse, so that the object is also deleted when its text turns out to be
    // bad.
    build.shaders[index] = shader;
    shader->Reset();
    shader->SetName(entry.name);
    shader->SetPathName(entry.path);
    // Set right before the parse, so that errors logged earlier are not counted against this text.
    Facetlang::SetParseErrorMarker();
    shader->SetScript((*build.texts)[index]);
    // The parser keeps the declared name also when no subshader can run on
    // this device (a shader that says "Fallback Off" is then unsupported
    // without an error).
    const std::string declared = Facetlang::g_LastParsedShaderName;
    const std::string path = AppendPathName(build.folder, entry.GetSourceFile());
    if (Facetlang::HasParseErrorsSinceMarker())
    {
        ErrorString("The built-in shader text " + path + " does not parse");
        // A failure is only recorded and does not stop the build; the remaining rows are still
        // made, so one run can report several bad texts.
        build.states[index] = ShaderBuild::kFailed;
    }
    else if (declared != entry.name)
    {
        // Fallbacks and materials refer to a shader by its table name, so a text that declares
        // another one counts as a failure even though it parsed.
        ErrorString("The built-in shader text " + path + " declares \"" + declared + "\" instead of \"" + entry.name +
                    "\"");
        build.states[index] = ShaderBuild::kFailed;
    }
    else
        build.states[index] = ShaderBuild::kMade;
}

Facetlang::IntShader* FindBuiltinShader(const std::string& name)
{
    // Answers a name met during parsing. Names outside the table, and calls made while no build is
    // running, get null.
    ShaderBuild* build = gShaderBuild;
    const BuiltinShaderEntry* entry = FindBuiltinShaderEntry(name);
    if (build == nullptr || entry == nullptr)
        return nullptr;
    // The entry lies inside kShaders, so the pointer difference is its row: "Diffuse" is the third
    // row and gives 2. If row 0 asked for it, row 2 would be made here first and the main loop
    // would skip it later.
    const size_t index = static_cast<size_t>(entry - kShaders);
    if (build->states[index] == ShaderBuild::kNotMade)
        MakeShader(*build, index);
    // A shader that falls back to itself, directly or not, finds nothing.
    if (build->states[index] != ShaderBuild::kMade)
        return nullptr;
    return build->shaders[index]->GetFacetlangShader();
}

// Adapter without state of its own, installed as the lookup service for the length of one build.
class BuiltinShaderLookup : public Facetlang::FacetlangShaderLookup
{
public:
    Facetlang::IntShader* FindShader(const std::string& name) override { return FindBuiltinShader(name); }
};
} // namespace

bool MakeBuiltinShaders(const std::string& folder, const std::vector<std::string>& texts, std::vector<Shader*>& shaders)
{
    const size_t count = sizeof(kShaders) / sizeof(kShaders[0]);
    shaders.clear();
    // Texts and entries are paired by index alone, so a list of another length cannot be matched
    // up.
    if (texts.size() != count)
    {
        ErrorString("The built-in shader texts do not match the shader table");
        return false;
    }
    ShaderBuild build;
    build.folder = folder;
    build.texts = &texts;
    build.shaders.assign(count, nullptr);
    build.states.assign(count, ShaderBuild::kNotMade);

    // The first shader made sets the shader language up and installs the
    // engine's own lookup, which finds shaders through the shader map of the
    // loaded data; the builder's shaders are not there yet.
    delete static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    // Points at a local, so it has to be cleared again before this function returns.
    gShaderBuild = &build;
    BuiltinShaderLookup lookup;
    // Has to follow the throwaway shader above, whose making would otherwise install the engine's
    // lookup over this one. The replaced lookup is kept so that it can be put back.
    Facetlang::FacetlangShaderLookup* previous = InstallService<Facetlang::FacetlangShaderLookup>(&lookup);
    bool made = true;
    for (size_t i = 0; i < count; i++)
    {
        // Rows already made as somebody's fallback are skipped; making them again would leak the
        // first object.
        if (build.states[i] == ShaderBuild::kNotMade)
            MakeShader(build, i);
        made = made && build.states[i] == ShaderBuild::kMade;
    }
    // Put back before `lookup` goes out of scope, or the service would be left pointing at a dead
    // local.
    InstallService(previous);
    gShaderBuild = nullptr;

    if (!made)
    {
        // All or nothing: shaders that parsed well are deleted too, last row first. The test
        // decrements after comparing, so the unsigned index runs from count - 1 down to 0 without
        // wrapping below zero.
        for (size_t i = count; i-- > 0;)
            delete build.shaders[i];
        return false;
    }
    // Only the pointers are copied; from here on the caller owns the objects.
    shaders = build.shaders;
    return true;
}

const BuiltinMaterialRecipe* GetBuiltinMaterialRecipes(size_t& count)
{
    count = sizeof(kMaterials) / sizeof(kMaterials[0]);
    return kMaterials;
}

Torvu::Material* MakeBuiltinMaterial(const BuiltinMaterialRecipe& recipe, Shader& shader, Texture2D* texture)
{
    // Tested before the material exists, so there is nothing to delete on this path.
    if (recipe.textureName != nullptr && texture == nullptr)
    {
        ErrorString(std::string("The built-in material ") + recipe.name + " has no texture");
        return nullptr;
    }
    Torvu::Material* material = Torvu::Material::CreateMaterial(shader, 0);
    // Asset names carry no extension; the catalogue's names do.
    material->SetName(DeletePathNameExtension(recipe.name).c_str());
    TorvuPropertySheet& saved = material->GetSavedProperties();
    const Facetlang::FastPropertyName color("_Color");
    // The saved properties list what the shader declares, so a shader without "_Color" is left
    // without one.
    if (saved.m_Colors.count(color) != 0)
        material->SetColor(color, ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    if (recipe.textureName != nullptr)
    {
        const Facetlang::FastPropertyName name(recipe.textureName);
        // For "Default-Particle.mat" this asks whether its shader declares "_MainTex". If not, the
        // half-made material is deleted here, since the caller receives only null.
        if (saved.m_TexEnvs.count(name) == 0)
        {
            ErrorString(std::string("The built-in material ") + recipe.name + "'s shader declares no " +
                        recipe.textureName);
            delete material;
            return nullptr;
        }
        material->SetTexture(name, texture);
    }
    return material;
}
