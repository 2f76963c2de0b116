/*
 * Tests what happens to a shader after its text is read: linking against other shaders by name,
 * and then choosing a subshader and reading queue, light mode and flags from tags. The link tests
 * share the LinkedShaders fixture, whose lookup service answers from file-level maps, so a test
 * must fill those maps before it parses the shader that refers to them. The post-load tests skip
 * the parser and assemble shaders by hand with AddSubShader, then trigger the step under test
 * themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/UsePass.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/External/facetlang/ScannerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace int_shader_tests
{
using namespace Facetlang;

namespace
{
typedef std::unique_ptr<IntShader> ShaderPtr;

// The shader lookup by name, as the shader assets answer it.
std::map<std::string, IntShader*> s_Shaders;
// Parsed on demand when looked up, as a shader asset loads its text.
std::map<std::string, std::string> s_LazyTexts;
std::map<std::string, ShaderPtr> s_LazyShaders;

// Ready-made shaders win over lazy texts. A lazy text is parsed inside the lookup, so when a link
// asks for it, one parse runs nested in another.
IntShader* FindShader(const std::string& name)
{
    std::map<std::string, IntShader*>::iterator found = s_Shaders.find(name);
    if (found != s_Shaders.end())
        return found->second;
    std::map<std::string, std::string>::iterator text = s_LazyTexts.find(name);
    if (text == s_LazyTexts.end())
        return nullptr;
    // The slot starts out null and caches the parsed shader, so later lookups return the same
    // object. If the parse yields null, the slot stays null and the next lookup parses again. The
    // reference survives entries added during the nested parse, because std::map does not move its
    // elements.
    ShaderPtr& shader = s_LazyShaders[name];
    if (shader == nullptr)
        shader.reset(ParseShader(text->second.c_str()));
    return shader.get();
}

struct Lookup : FacetlangShaderLookup
{
    // The qualified name is needed: a plain FindShader here would find this member and call itself
    // without end.
    IntShader* FindShader(const std::string& name) override { return int_shader_tests::FindShader(name); }
};

class LinkedShaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global, so they are copied before InitGLES overwrites them and put back in
        // TearDown. The scanner is reset on both sides so that no state carries over between
        // tests.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.InitGLES();
        ResetFacetlangScanner();
    }
    void TearDown() override
    {
        // s_Shaders only borrows its pointers. The shaders belong to locals of the test body,
        // which are already gone by now, so the entries may be dropped but not followed. Clearing
        // s_LazyShaders, in contrast, deletes the shaders it owns.
        s_Shaders.clear();
        s_LazyTexts.clear();
        s_LazyShaders.clear();
        ResetFacetlangScanner();
        gGraphicsCaps = m_SavedCaps;
    }

    ShaderPtr Parse(const std::string& text) { return ShaderPtr(ParseShader(text.c_str())); }

    Lookup m_LookupService;
    // Must stay below m_LookupService: members are destroyed in reverse order, so the scope ends
    // while the service it points to still exists.
    ScopedService<FacetlangShaderLookup> m_Lookup{&m_LookupService};
    GraphicsCaps m_SavedCaps;
};

// Two stages fit the device's two texture units; three do not.
const char* const kThreeStages = "SetTexture [_A] SetTexture [_B] SetTexture [_C]";

TEST_F(LinkedShaders, FallbackSubShadersFollowTheShadersOwn)
{
    ShaderPtr base = Parse("Shader \"LinkBase\" { SubShader { Tags { \"Tag\" = \"base\" } Pass { } } }");
    ASSERT_NE(nullptr, base);
    // The lookup gets a raw pointer, so base has to stay alive while anything that refers to it is
    // parsed.
    s_Shaders["LinkBase"] = base.get();

    ShaderPtr user =
        Parse("Shader \"LinkUser\" { SubShader { Tags { \"Tag\" = \"user\" } Pass { } } Fallback \"LinkBase\" }");
    ASSERT_NE(nullptr, user);
    // One subshader of its own plus one from the fallback makes two, with the shader's own first.
    ASSERT_EQ(2, user->GetSubShaderCount());
    EXPECT_EQ("user", user->GetSubShader(0).GetTags().at("Tag"));
    EXPECT_EQ("base", user->GetSubShader(1).GetTags().at("Tag"));
    // Copies: the passes are the user's own.
    EXPECT_NE(base->GetSubShader(0).GetPass(0), user->GetSubShader(1).GetPass(0));
    EXPECT_EQ(1, base->GetSubShader(0).GetPass(0)->GetRefCount());

    // Linking made the sheets and left the default one current.
    EXPECT_NE(nullptr, user->GetDefaultProperties());
    EXPECT_NE(nullptr, user->GetStaticProperties());
    EXPECT_EQ(user->GetDefaultProperties(), user->GetCurrentProperties());
}

TEST_F(LinkedShaders, MissingFallbackIsPrintedAndIgnored)
{
    // This message is expected on stdout rather than in the log, and Stop hands back the text for
    // an exact comparison, newline included.
    StdoutCapture out;
    ShaderPtr user = Parse("Shader \"LinkAlone\" { SubShader { Pass { } } Fallback \"LinkNowhere\" }");
    EXPECT_EQ("Shader 'LinkAlone': fallback shader 'LinkNowhere' not found\n", out.Stop());
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(1, user->GetSubShaderCount());
}

TEST_F(LinkedShaders, FallbackParsedDuringTheLinkKeepsTheParsedName)
{
    // The outer shader's only subshader needs three texture units and is dropped, so the single
    // one left comes from LinkLazy. LinkLazy is parsed in the middle of the outer link, yet the
    // last parsed name must still be LinkOuter afterwards.
    s_LazyTexts["LinkLazy"] = "Shader \"LinkLazy\" { SubShader { Pass { } } }";
    ShaderPtr user = Parse("Shader \"LinkOuter\" { SubShader { Pass { " + std::string(kThreeStages) +
                           " } } Fallback \"LinkLazy\" }");
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(1, user->GetSubShaderCount());
    EXPECT_EQ("LinkOuter", g_LastParsedShaderName);
}

TEST_F(LinkedShaders, UnsupportedSubShadersAreDroppedExceptForShadowPasses)
{
    // All three subshaders contain a pass with too many stages. The first is dropped. The other
    // two stay because their oversized pass is tagged as a shadow caster or collector, and the
    // lower-case "shadowcaster" shows that the tag's case does not matter there.
    const std::string text = std::string("Shader \"LinkDrop\" {\n") +
                             "SubShader { Tags { \"Which\" = \"plain\" } Pass { " + kThreeStages +
                             " } }\n"
                             "SubShader { Tags { \"Which\" = \"caster\" } Pass { } Pass { Tags { \"LightMode\" = "
                             "\"shadowcaster\" } " +
                             kThreeStages +
                             " } }\n"
                             "SubShader { Tags { \"Which\" = \"collector\" } Pass { Tags { \"LightMode\" = "
                             "\"ShadowCollector\" } " +
                             kThreeStages + " } }\n}";
    ShaderPtr shader = Parse(text);
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2, shader->GetSubShaderCount());
    EXPECT_EQ("caster", shader->GetSubShader(0).GetTags().at("Which"));
    EXPECT_EQ("collector", shader->GetSubShader(1).GetTags().at("Which"));
    EXPECT_TRUE(shader->GetSubShader(0).GetPass(0)->GetSetTextures().IsValid());

    LogCapture log;
    // With its only subshader dropped, the shader has nothing to run, so the parse returns null
    // and logs the error once. The capture has to start before the parse to see it.
    EXPECT_EQ(nullptr, Parse(std::string("Shader \"LinkNone\" { SubShader { Pass { ") + kThreeStages + " } } }"));
    EXPECT_EQ(1,
              log.CountExact("Facetlang error: Shader 'LinkNone': no subshaders can run on this graphics card", kError))
        << log.Dump();
}

TEST_F(LinkedShaders, UsePassResolvesToReferencesOfTheNamedPasses)
{
    ShaderPtr base = Parse("Shader \"LinkLib\" { SubShader {\n"
                           "  Pass { Name \"Base\" Tags { \"LightMode\" = \"Pixel\" } }\n"
                           "  Pass { Name \"Other\" }\n"
                           "  Pass { Name \"Base\" }\n"
                           "} }");
    ASSERT_NE(nullptr, base);
    // The key differs from the shader's own name, LinkLib. A use pass is resolved by the name the
    // lookup answers to.
    s_Shaders["Lib/Link"] = base.get();

    ShaderPtr user = Parse("Shader \"LinkUses\" { SubShader { Pass { } UsePass \"Lib/Link/BASE\" Pass { } } }");
    ASSERT_NE(nullptr, user);
    const SubShader& subShader = user->GetSubShader(0);
    // Two passes of the library are named Base, and the use pass expands to a reference for each.
    // With the plain pass on either side that gives 1 + 2 + 1 = 4, the references sitting at
    // indices 1 and 2.
    ASSERT_EQ(4, subShader.GetPassCount());
    const UsePass::PassReference* first = dynamic_cast<const UsePass::PassReference*>(subShader.GetPass(1));
    const UsePass::PassReference* second = dynamic_cast<const UsePass::PassReference*>(subShader.GetPass(2));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(base->GetSubShader(0).GetPass(0), first->GetReferencedPass());
    EXPECT_EQ(base->GetSubShader(0).GetPass(2), second->GetReferencedPass());
    // One count is held by the library's subshader and one by the reference. Destroying the user
    // must give the second one back, which the last check confirms.
    EXPECT_EQ(2, base->GetSubShader(0).GetPass(0)->GetRefCount());
    EXPECT_EQ("BASE", first->GetName());
    EXPECT_EQ("Pixel", subShader.GetPass(1)->GetTags().at("LightMode"));

    user.reset();
    EXPECT_EQ(1, base->GetSubShader(0).GetPass(0)->GetRefCount());
}

TEST_F(LinkedShaders, UsePassShaderNamesOfAnyLengthResolve)
{
    // Longer than 255 characters, with slashes of its own: the whole part
    // before the last slash names the shader.
    const std::string name = "Lib/" + std::string(300, 'x') + "/Deep";
    ShaderPtr base = Parse("Shader \"" + name + "\" { SubShader { Pass { Name \"Base\" } } }");
    ASSERT_NE(nullptr, base);
    s_Shaders[name] = base.get();

    // The name is 4 + 300 + 5 = 309 characters long, and /BASE after it is the pass part.
    ShaderPtr user = Parse("Shader \"LongUser\" { SubShader { UsePass \"" + name + "/BASE\" } }");
    ASSERT_NE(nullptr, user);
    ASSERT_EQ(1, user->GetSubShader(0).GetPassCount());
    const UsePass::PassReference* reference =
        dynamic_cast<const UsePass::PassReference*>(user->GetSubShader(0).GetPass(0));
    ASSERT_NE(nullptr, reference);
    EXPECT_EQ(base->GetSubShader(0).GetPass(0), reference->GetReferencedPass());

    // The pass part must be written in capitals, as pass names are kept.
    LogCapture log;
    EXPECT_EQ(nullptr, Parse("Shader \"LongLower\" { SubShader { UsePass \"" + name + "/Base\" } }"));
}

TEST_F(LinkedShaders, UnresolvedUsePassesLeaveTheirSubShaderUnsupported)
{
    struct Case
    {
        const char* use;
        // Null means that no message of its own is checked for this case, only the closing error
        // that both cases share.
        const char* error;
    };
    const Case cases[] = {
        {"LinkMissing/BASE", nullptr},
        {"NoSlash", "Facetlang error: UsePass: unable to separate shader/passname part in 'NoSlash'"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ShaderPtr shader = Parse(std::string("Shader \"LinkDangling\" { SubShader { UsePass \"") + c.use + "\" } }");
        EXPECT_EQ(nullptr, shader) << c.use;
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, log.CountExact(c.error, kError)) << log.Dump();
        }
        EXPECT_EQ(1, log.CountExact(
                         "Facetlang error: Shader 'LinkDangling': no subshaders can run on this graphics card", kError))
            << log.Dump();
    }
}

// --- Choosing the subshader and reading its options

SubShader* AddSubShader(IntShader& shader, int lod, const TagMap& tags)
{
    // Subshader and pass are built from the same state, so the pass carries the subshader's tags
    // as well. Nothing is chosen or evaluated for the caller's checks here; tests call PostLoad or
    // SetMaximumShaderLOD afterwards.
    ShaderState state;
    state.SetLOD(lod);
    state.AddTags(tags);
    SubShader* subShader = new SubShader(state);
    subShader->GetPasses().push_back(new Pass(state));
    shader.AddSubShader(subShader);
    return subShader;
}

TEST(IntShaderPostLoad, LevelOfDetailChoosesTheFirstSubShaderWithinTheLimit)
{
    IntShader shader;
    AddSubShader(shader, 300, TagMap());
    AddSubShader(shader, 200, TagMap());
    AddSubShader(shader, 100, TagMap());
    struct Case
    {
        int limit;
        int chosen;
    };
    // The first subshader whose level is not above the limit wins: 250 rules out 300 and takes 200
    // at index 1, and 300 still admits 300. When none fits, as with 50, the last one is taken. The
    // -1 case must stay last, because the global limit check below relies on the shader still
    // holding it.
    const Case cases[] = {{250, 1}, {50, 2}, {300, 0}, {100, 2}, {-1, 0}};
    for (const Case& c : cases)
    {
        shader.SetMaximumShaderLOD(c.limit);
        EXPECT_EQ(c.chosen, shader.GetChosenSubShaderIndex()) << c.limit;
    }

    // -1 defers to the global limit.
    const int saved = g_GlobalMaximumShaderLOD;
    g_GlobalMaximumShaderLOD = 150;
    // PostLoad chooses again. Under the global limit of 150 only the subshader at 100 fits, which
    // is index 2.
    shader.PostLoad();
    EXPECT_EQ(2, shader.GetChosenSubShaderIndex());
    g_GlobalMaximumShaderLOD = saved;
}

TEST(IntShaderPostLoad, QueueTagsNameAQueueAndAnOffset)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // A queue name in either case may be followed by a signed offset, with a space allowed before
    // the sign: "overlay-1" is 4000 - 1 = 3999 and "Geometry +5" is 2000 + 5 = 2005. A name that
    // merely starts like a known one, such as "Geometryish", is refused.
    const Case cases[] = {
        {"Overlay", true, 4000},        {"overlay-1", true, 3999},    {"Geometry+1", true, 2001},
        {"Transparent-10", true, 2990}, {"Background", true, 1000},   {"Geometry +5", true, 2005},
        {"Opaque", false, 2000},        {"Geometryish", false, 2000}, {"", false, 2000},
    };
    for (const Case& c : cases)
    {
        // Preset so that a refused text can be seen to leave the value alone.
        int queue = 2000;
        EXPECT_EQ(c.parsed, ParseQueueAndOffset(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;

        // The same text now goes through a shader's Queue tag and must give the same number. The
        // capture starts after the direct call above, so only PostLoad's messages are counted.
        IntShader shader;
        TagMap tags;
        tags["Queue"] = c.text;
        AddSubShader(shader, 100, tags);
        LogCapture log;
        shader.PostLoad();
        EXPECT_EQ(c.queue, shader.GetRenderQueue()) << c.text;
        if (c.parsed)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(std::string("Undefined Queue: '") + c.text + "'", log.Entries()[0].message);
        EXPECT_EQ("External/facetlang/Library/intshader", log.Entries()[0].file);
        EXPECT_EQ(175, log.Entries()[0].line);
        EXPECT_EQ(kError, log.Entries()[0].mode);
    }
}

TEST(IntShaderPostLoad, PassOptionsComeFromTheTags)
{
    struct Case
    {
        const char* lightMode;
        const char* requireOptions;
        const char* lightTexCount;
        int expectedLightMode;
        int expectedCounts;
        int expectedRender;
        const char* message;
        int line;
    };
    // The counts are a bit mask with bit n standing for n light textures: "02" gives 1 + 4 = 5,
    // and no tag gives 7, all three. In "1x" the bad character is reported but the 1 still counts,
    // giving 2. An unknown light mode is logged and becomes 2, while a missing one is 1. The
    // unknown option "Fast" adds nothing and is not reported.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, 7, 0, nullptr, 0},
        {"pixel", nullptr, nullptr, 4, 7, 0, nullptr, 0},
        {"ShadowCollector", "softvegetation", "02", 11, 5, 1, nullptr, 0},
        {"Sideways", nullptr, nullptr, 2, 7, 0, "Invalid lightMode: Sideways", 264},
        {nullptr, "Fast", "1x", 1, 2, 0, "Invalid character in LightTexCount - must be 0, 1, or 2", 293},
    };
    for (const Case& c : cases)
    {
        TagMap tags;
        if (c.lightMode != nullptr)
            tags["LightMode"] = c.lightMode;
        if (c.requireOptions != nullptr)
            tags["RequireOptions"] = c.requireOptions;
        if (c.lightTexCount != nullptr)
            tags["LightTexCount"] = c.lightTexCount;
        ShaderState state;
        state.AddTags(tags);
        Pass pass(state);
        LogCapture log;
        pass.SetupPassOptions();
        EXPECT_EQ(c.expectedLightMode, pass.GetLightMode()) << c.lightMode;
        EXPECT_EQ(c.expectedCounts, pass.GetLightTexCounts()) << c.lightTexCount;
        // Only the low 16 bits are compared with the expected render options; the rest of the word
        // is left out of this check.
        EXPECT_EQ(static_cast<uint32_t>(c.expectedRender), pass.GetPassOptions() & 0xFFFF);
        if (c.message == nullptr)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        // An assert, not an expect, because the lines below index the first entry.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ("External/facetlang/Library/pass", log.Entries()[0].file);
        EXPECT_EQ(c.line, log.Entries()[0].line);
    }
}

TEST(IntShaderPostLoad, ShaderFlagsFollowTheChosenSubShadersPasses)
{
    IntShader shader;
    TagMap tags;
    tags["IgnoreProjector"] = "TRUE";
    SubShader* subShader = AddSubShader(shader, 100, tags);
    ShaderState pixel;
    TagMap pixelTags;
    pixelTags["LightMode"] = "PixelOnly";
    pixel.AddTags(pixelTags);
    // The subshader now has a pass without a light mode and a PixelOnly one, and the latter alone
    // must be enough to set the pixel-lit flag. It has to be added before PostLoad, where the
    // flags are worked out.
    subShader->GetPasses().push_back(new Pass(pixel));
    shader.PostLoad();
    EXPECT_TRUE(shader.GetIgnoreProjector());
    EXPECT_TRUE(shader.GetHasPixelLitPasses());
    EXPECT_FALSE(shader.GetWantsVisibilityEvents());
    EXPECT_EQ(3, subShader->GetPass(1)->GetLightMode());
}
} // namespace

} // namespace int_shader_tests
