/*
 * Checks the built-in shader texts without drawing anything. The plain tests compare the table of
 * entries with the resource catalogue, with the list of renamed shaders and with the folder on
 * disk; the fixture's tests parse the texts and look at the subshaders, passes and render states
 * that come out. One Find may parse several texts, because a fallback named in a text comes back
 * through the lookup service into the same fixture and its cache. That cache lives for one test
 * and has to be emptied before Facetlang is cleaned up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tools/DataBuilder/BuiltinResourceShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using namespace Facetlang;

namespace
{
// A static initialiser below hands this to googletest, which owns it from then on and runs SetUp
// before the first test of the whole program, so the classes are registered by the time a test
// body needs them.
class ShaderTextEnvironment : public ::testing::Environment
{
public:
    // The class registry for the catalogue; the device's capabilities, which
    // decide what links.
    void SetUp() override { InitializeDataBuilderClasses(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ShaderTextEnvironment());

// The table comes as a pointer with its length in an out argument; the vector lets the tests walk
// it with a range-for.
std::vector<BuiltinShaderEntry> Entries()
{
    size_t count = 0;
    const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
    return std::vector<BuiltinShaderEntry>(entries, entries + count);
}

// Parses the texts of Content/BuiltinShaders the way the engine does, on top
// of the base state and against this device. A fallback is looked up by name
// among the same texts and parsed when first named, as loading does.
class BuiltinShaderTexts : public ::testing::Test
{
protected:
    // Facetlang is initialised before the base text is parsed, and the base state is set before
    // any built-in text is. s_Current comes last: until then the lookup answers null, so parsing
    // the base text cannot pull in built-in shaders.
    void SetUp() override
    {
        ASSERT_TRUE(ReadBuiltinShaderTexts(TORVU_BUILTIN_SHADER_DIR, m_Texts));
        InitFacetlang();
        std::unique_ptr<IntShader> base(ParseShader(gBaseString));
        ASSERT_NE(nullptr, base);
        SetBaseState(&base->GetSubShader(0));
        s_Current = this;
    }

    // Lookups are cut off first, then the shaders are freed while Facetlang is still up. Left to
    // the fixture's destructor, the map would outlive CleanupFacetlang.
    void TearDown() override
    {
        s_Current = nullptr;
        m_Parsed.clear();
        CleanupFacetlang();
    }

    // Null when the text does not parse or nothing of it can run here.
    IntShader* Find(const std::string& name)
    {
        // A key that holds null is an answer too: the text failed earlier or is being parsed
        // further up the stack. It is returned as it is and not parsed again.
        std::map<std::string, std::unique_ptr<IntShader>>::iterator found = m_Parsed.find(name);
        if (found != m_Parsed.end())
            return found->second.get();
        const BuiltinShaderEntry* entry = FindBuiltinShaderEntry(name);
        if (entry == nullptr)
            return nullptr;
        size_t count = 0;
        // The entry points into the table, so its distance from the start is its position there,
        // and m_Texts keeps the same order. The count is only fetched because the call demands it.
        const size_t index = static_cast<size_t>(entry - GetBuiltinShaderEntries(count));
        // Entered first, so that a shader falling back to itself finds nothing.
        std::unique_ptr<IntShader>& slot = m_Parsed[name];
        // Parsing and PostLoad can re-enter Find and add other names to the map. The slot
        // reference survives that, since inserting into a std::map leaves references to its
        // elements valid.
        IntShader* shader = ParseShader(m_Texts[index].c_str());
        if (shader != nullptr)
            shader->PostLoad();
        // The map owns the shader from here; callers borrow the pointer until TearDown and must
        // not delete it.
        slot.reset(shader);
        return shader;
    }

    // Static because the nested Lookup object has no pointer to its fixture; it goes through
    // s_Current and finds nothing outside SetUp and TearDown.
    static IntShader* FindHook(const std::string& name)
    {
        return s_Current != nullptr ? s_Current->Find(name) : nullptr;
    }

    // In the order of the entry table; Find indexes it by an entry's position.
    std::vector<std::string> m_Texts;
    std::map<std::string, std::unique_ptr<IntShader>> m_Parsed;
    struct Lookup : FacetlangShaderLookup
    {
        IntShader* FindShader(const std::string& name) override { return FindHook(name); }
    } m_LookupService;
    // Declared after m_LookupService, so it is destroyed before the object it refers to.
    ScopedService<FacetlangShaderLookup> m_Lookup{&m_LookupService};
    static BuiltinShaderTexts* s_Current;
};

BuiltinShaderTexts* BuiltinShaderTexts::s_Current = nullptr;

const char* const kCubeSkyName = "RenderFX/Skybox Cubed";

// Both sides are brought to a map from file ID to path, so one comparison finds missing entries,
// extra ones and differing paths.
TEST(BuiltinShaderTable, IsTheCatalogueOfShaders)
{
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    std::map<int, std::string> catalogued;
    for (const BuiltinResourceManager::Resources::value_type& resource : catalogue.GetResources())
    {
        if (resource.second.classID == ClassID(Shader))
            catalogued[resource.second.fileID] = resource.first;
    }
    std::map<int, std::string> tabled;
    std::set<std::string> names;
    for (const BuiltinShaderEntry& entry : Entries())
    {
        // emplace and insert report false for a key already present. Without these checks a
        // repeated file ID would quietly drop out of the map; names are not part of the map
        // comparison at all.
        EXPECT_TRUE(tabled.emplace(entry.fileID, entry.path).second) << entry.fileID;
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    }
    // Equal maps could both have lost the same shader, or both be empty; the fixed count rules
    // that out and has to change whenever a shader is added or removed.
    EXPECT_EQ(74u, catalogued.size());
    EXPECT_TRUE(catalogued == tabled);
}

TEST(BuiltinShaderTable, EveryRenamedShaderNameLeadsToABuiltinShader)
{
    for (const BackwardsCompatShaderName& renamed : kBackwardsCompatShaderNames)
        EXPECT_NE(nullptr, FindBuiltinShaderEntry(renamed.newName)) << renamed.oldName << " -> " << renamed.newName;
}

// Looks from the disk to the table: a text left in the folder without an entry fails here.
TEST(BuiltinShaderTable, TheFolderHoldsNoOtherShaderTexts)
{
    std::set<std::string> listed;
    for (const BuiltinShaderEntry& entry : Entries())
        listed.insert(entry.GetSourceFile());
    namespace fs = std::filesystem;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(TORVU_BUILTIN_SHADER_DIR))
    {
        if (file.is_regular_file())
        {
            // Compared as strings, so GetSourceFile has to give the path relative to the folder,
            // subfolders included, exactly as the file system library spells it.
            EXPECT_EQ(1u, listed.count(fs::relative(file.path(), TORVU_BUILTIN_SHADER_DIR).string())) << file.path();
        }
    }
}

TEST_F(BuiltinShaderTexts, EachParsesLinksAndDeclaresItsName)
{
    // Starts after SetUp, so messages from parsing the base text are not counted.
    LogCapture log;
    for (const BuiltinShaderEntry& entry : Entries())
    {
        SCOPED_TRACE(entry.path);
        // Moves the mark for each entry, which ties an error to the entry that caused it. A
        // fallback parsed in an earlier round comes from the cache and reports nothing new.
        SetParseErrorMarker();
        IntShader* shader = Find(entry.name);
        EXPECT_FALSE(HasParseErrorsSinceMarker());
        if (entry.name == std::string(kCubeSkyName))
        {
            // No cube maps here, and no fallback: unsupported, without an error.
            EXPECT_EQ(nullptr, shader);
            continue;
        }
        // Ends the whole test, not just this entry, because the lines below use the pointer.
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(entry.name, shader->GetName());
        EXPECT_GE(shader->GetSubShaderCount(), 1);
        // Every fallback names a built-in shader (one that is missing would
        // only be printed).
        if (!shader->GetFallbackName().empty())
        {
            EXPECT_NE(nullptr, FindBuiltinShaderEntry(shader->GetFallbackName())) << shader->GetFallbackName();
        }
    }
    // Covers the whole loop, the unsupported sky box included, so even a message that is no parse
    // error fails the test.
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(BuiltinShaderTexts, CubeMapReflectionsGiveWayToTheirFallback)
{
    struct Case
    {
        const char* name;
        int subShaders; // after linking: its own that can run, then the fallback's
    };
    // The device has no cube maps, so the reflection subshader goes and the
    // plain form of the fallback (with that one's fallbacks) draws.
    const Case cases[] = {
        {"Reflective/VertexLit", 1},         // VertexLit
        {"Reflective/Diffuse", 2},           // Diffuse, VertexLit
        {"Reflective/Bumped Specular", 2},   // Specular, VertexLit
        {"Reflective/Parallax Specular", 2}, // the same, two fallbacks further
        {"Reflective/Bumped Unlit", 2},      // its own unlit form, VertexLit
    };
    // The property the removed subshaders would have read; no stage of what is left may name it.
    const FastPropertyName cube("_Cube");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntShader* shader = Find(c.name);
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.subShaders, shader->GetSubShaderCount());
        // Goes through the fallback's subshaders as well as the shader's own, since linking has
        // put them in one list.
        for (int i = 0; i < shader->GetSubShaderCount(); i++)
        {
            const SubShader& subShader = shader->GetSubShader(i);
            EXPECT_EQ(1, subShader.GetPassCount());
            for (int p = 0; p < subShader.GetPassCount(); p++)
            {
                for (const TextureBinding& stage : subShader.GetPass(p)->GetTexEnvs())
                    EXPECT_NE(cube, stage.texEnvName);
            }
        }
    }
}

// Checks the render state that decides how a shader mixes with what is already drawn, and when it
// is drawn.
TEST_F(BuiltinShaderTexts, PassesBlendAndQueueAsTheirKindNeeds)
{
    struct Case
    {
        const char* name;
        int queue;
        int passes;
        BlendMode source;
        BlendMode destination;
        CompareFunction alphaTest;
    };
    // The result is source times the first factor plus destination times the second. One and Zero
    // overwrite. DstColor with SrcColor adds the product twice: a grey source of 0.5 over 0.6
    // gives 0.3 + 0.3 = 0.6, so that grey leaves the background alone. One with OneMinusSrcColor
    // stays within 1: 0.5 over 0.5 gives 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {"Diffuse", kQueueGeometry, 1, kBlendOne, kBlendZero, kFuncDisabled},
        {"VertexLit", kQueueGeometry, 1, kBlendOne, kBlendZero, kFuncDisabled},
        {"Self-Illumin/Diffuse", kQueueGeometry, 2, kBlendOne, kBlendZero, kFuncDisabled},
        {"Lightmapped/Diffuse", kQueueGeometry, 2, kBlendOne, kBlendZero, kFuncDisabled},
        {"Decal", kQueueGeometry, 2, kBlendOne, kBlendZero, kFuncDisabled},
        {"Transparent/Diffuse", kQueueTransparent, 1, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"Transparent/Cutout/Diffuse", kQueueGeometry + 50, 1, kBlendOne, kBlendZero, kFuncGreater},
        {"Particles/Additive", kQueueTransparent, 1, kBlendSrcAlpha, kBlendOne, kFuncDisabled},
        {"Particles/Alpha Blended", kQueueTransparent, 1, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"Particles/Additive-Multiply", kQueueTransparent, 1, kBlendOne, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"Particles/Additive (Soft)", kQueueTransparent, 1, kBlendOne, kBlendOneMinusSrcColor, kFuncDisabled},
        {"Particles/Multiply", kQueueTransparent, 1, kBlendZero, kBlendSrcColor, kFuncDisabled},
        {"Particles/Multiply (Double)", kQueueTransparent, 1, kBlendDstColor, kBlendSrcColor, kFuncDisabled},
        {"Particles/Alpha Blended Premultiply", kQueueTransparent, 1, kBlendOne, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"Particles/VertexLit Blended", kQueueTransparent, 1, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"GUI/Text Shader", kQueueTransparent, 1, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncDisabled},
        {"FX/Flare", kQueueTransparent, 1, kBlendOne, kBlendOne, kFuncDisabled},
        // One pass per face of the sky box.
        {"RenderFX/Skybox", kQueueBackground, 6, kBlendOne, kBlendZero, kFuncDisabled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntShader* shader = Find(c.name);
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.queue, shader->GetRenderQueue());
        // The subshader picked for this device, which need not be the first and may have come from
        // a fallback.
        const SubShader& chosen = shader->GetSubShader(shader->GetChosenSubShaderIndex());
        // Has to hold before GetPass(0) below is dereferenced.
        ASSERT_EQ(c.passes, chosen.GetPassCount());
        // The first pass lays the surface down; later ones add to it.
        const Pass& first = *chosen.GetPass(0);
        EXPECT_EQ(c.source, first.GetSrcBlend());
        EXPECT_EQ(c.destination, first.GetDstBlend());
        EXPECT_EQ(c.alphaTest, first.GetAlphaTestFunc());
    }
}

TEST_F(BuiltinShaderTexts, ParticlesTakeTheirColourFromTheirVertices)
{
    for (const BuiltinShaderEntry& entry : Entries())
    {
        // With 0 as the start position rfind can only match at the beginning, which makes this a
        // prefix test.
        if (std::string(entry.name).rfind("Particles/", 0) != 0)
            continue;
        SCOPED_TRACE(entry.name);
        IntShader* shader = Find(entry.name);
        ASSERT_NE(nullptr, shader);
        const SubShader& chosen = shader->GetSubShader(shader->GetChosenSubShaderIndex());
        const ChannelAssigns& channels = chosen.GetPass(0)->GetChannels();
        // The vertex colour carries each particle's tint and fade, so it must reach the colour
        // input and not be replaced by a constant.
        EXPECT_EQ(kShaderChannelColor, channels.GetSourceForTarget(kVertexCompColor));
        EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
        // Particles are visible from both sides, and one that wrote depth would hide others drawn
        // later behind it.
        EXPECT_EQ(kCullOff, chosen.GetPass(0)->GetCullMode());
        EXPECT_EQ(kDepthWriteOff, chosen.GetPass(0)->GetDepthWrite());
    }
}
} // namespace
