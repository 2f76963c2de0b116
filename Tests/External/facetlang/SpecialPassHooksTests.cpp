/*
 * Checks how grab, off-screen and script passes turn their options into texture sizes, support
 * answers and calls to the layer above. Fakes installed behind the hook tables write calls into
 * string lists, so a test can compare their exact order. One fixture parses whole shaders and
 * applies their passes to a recording device; the other mostly builds script passes by hand. A
 * pass with work left after drawing stores a function in the global g_CleanupFunction, which
 * RunPendingCleanupFunction runs once. That pointer and the fakes' state outlive a test, so both
 * fixtures reset them in SetUp.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/OffScreenPass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ScriptPass.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace special_pass_hooks_tests
{
using namespace Facetlang;

// The grab, off-screen and script passes as far as the shader language
// decides them: texture sizes, the border, support, and when scripts are
// made, called and cleaned up. What lies above this layer is a fake behind
// the hook tables.

namespace
{
typedef std::unique_ptr<IntShader> ShaderPtr;

// --- Render-to-texture side

bool s_RenderTexturesEnabled = true;
// What the fake answers to "begin": false plays a texture that cannot become the render target.
bool s_TargetAvailable = true;
std::vector<std::string> s_R2TCalls;

bool FakeRenderTexturesEnabled()
{
    return s_RenderTexturesEnabled;
}
void FakeApplyGrab(GrabPass&)
{
    s_R2TCalls.push_back("grab");
}
// Logs the attempt before answering, so a refused target still shows up as "begin" in the call
// list.
bool FakeBeginOffScreen(OffScreenPass&)
{
    s_R2TCalls.push_back("begin");
    return s_TargetAvailable;
}
void FakeEndOffScreen()
{
    s_R2TCalls.push_back("end");
}

struct FakeTargets : RenderToTexturePassTargets
{
    bool RenderTexturesEnabled() override { return FakeRenderTexturesEnabled(); }
    void ApplyGrabPass(GrabPass& pass) override { FakeApplyGrab(pass); }
    bool BeginOffScreenPass(OffScreenPass& pass) override { return FakeBeginOffScreen(pass); }
    void EndOffScreenPass() override { FakeEndOffScreen(); }
} s_FakeTargets;

// Parses with render textures on and support flag 6 set, so that grab and
// off-screen subshaders survive linking; the capabilities come back after.
// Passes apply to a recording device.
class RenderToTexturePasses : public RecordedDeviceTest
{
protected:
    // The capabilities are saved before the base set-up and put back after the base tear-down, so
    // whatever happens to the global in between is undone. The image-effects flag is set after the
    // base set-up, which therefore cannot overwrite it.
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        RecordedDeviceTest::SetUp();
        gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects] = true;
        s_RenderTexturesEnabled = true;
        s_TargetAvailable = true;
        s_R2TCalls.clear();
        // A function left pending by an earlier test would otherwise run in this one and add calls
        // to its list.
        g_CleanupFunction = nullptr;
    }
    void TearDown() override
    {
        g_CleanupFunction = nullptr;
        RecordedDeviceTest::TearDown();
        gGraphicsCaps = m_SavedCaps;
    }

    // Pass 0 of a shader with this one pass; null (a failure) when it did not parse.
    template<class PassType>
    PassType* ParsePass(const std::string& passText)
    {
        // The returned pass belongs to m_Shader, and this replaces that shader. A pass from an
        // earlier call must not be used once ParsePass is called again.
        m_Shader.reset(ParseShader(("Shader \"R2T\" { SubShader { " + passText + " } }").c_str()));
        if (m_Shader == nullptr || m_Shader->GetSubShaderCount() == 0 || m_Shader->GetSubShader(0).GetPassCount() == 0)
        {
            ADD_FAILURE() << "did not parse: " << passText;
            return nullptr;
        }
        // The cast also accepts a base class: the size test asks for R2TPass and gets grab and
        // off-screen passes alike. A pass of another type gives null and a failure that shows the
        // pass text.
        PassType* pass = dynamic_cast<PassType*>(m_Shader->GetSubShader(0).GetPass(0));
        EXPECT_NE(nullptr, pass) << passText;
        return pass;
    }

    // Installed when the fixture is built, so the fake already answers when a test parses its
    // shader and linking asks for support.
    ScopedService<RenderToTexturePassTargets> m_Hooks{&s_FakeTargets};
    GraphicsCaps m_SavedCaps;
    ShaderPtr m_Shader;
};
} // namespace

// A positive TextureSize is used for both sides whatever the target is. Otherwise each side is the
// target's side times the scale, with 0.5 when no option is given: 480 x 320 becomes 240 x 160.
// The product is cut, not rounded: 99 * 0.3 = 29.7 gives 29.
TEST_F(RenderToTexturePasses, TextureSizeComesFromTheSizeOrTheScaledTarget)
{
    struct Case
    {
        const char* pass;
        int targetWidth, targetHeight;
        int width, height;
    };
    const Case cases[] = {
        {"GrabPass { TextureSize 128 }", 480, 320, 128, 128},
        {"GrabPass { TextureScale 0.25 }", 480, 320, 120, 80},
        {"GrabPass { }", 480, 320, 240, 160},
        {"OffscreenPass { TextureScale 0.3 }", 321, 99, 96, 29},
        // The later option wins: a scale clears the size.
        {"GrabPass { TextureSize 64 TextureScale 0.25 }", 480, 320, 120, 80},
        {"GrabPass { TextureScale 0.25 TextureSize 64 }", 480, 320, 64, 64},
        // Never 0 or below, which the temporary-buffer pool reads as a
        // screen-size code.
        {"GrabPass { TextureScale 0.001 }", 480, 320, 1, 1},
        {"GrabPass { TextureScale 0 }", 480, 320, 1, 1},
        {"GrabPass { TextureScale -2 }", 480, 320, 1, 1},
        {"GrabPass { TextureSize -4 }", 480, 320, 1, 1},
    };
    for (const Case& c : cases)
    {
        R2TPass* pass = ParsePass<R2TPass>(c.pass);
        // ParsePass has already recorded the failure, so the remaining cases still run.
        if (pass == nullptr)
            continue;
        int width = 0, height = 0;
        pass->CalcTextureSize(c.targetWidth, c.targetHeight, width, height);
        EXPECT_EQ(c.width, width) << c.pass;
        EXPECT_EQ(c.height, height) << c.pass;
    }

    // A scale no int can hold stops at the largest side instead of
    // overflowing the conversion.
    GrabPass huge{ShaderState()};
    // 480 * 1e30 is far beyond an int, and converting such a float is undefined in C++. The limit
    // has to be applied while the value is still a float; both sides then end at INT_MAX / 2.
    huge.SetTextureScale(1e30F);
    int width = 0, height = 0;
    huge.CalcTextureSize(480, 320, width, height);
    EXPECT_EQ(INT_MAX / 2, width);
    EXPECT_EQ(INT_MAX / 2, height);
}

// CalcBorderSize returns nothing; its result is the float "_BorderSize" in global sheet 0. Here
// that is 2 * 128 * 0.1 = 25.6.
TEST_F(RenderToTexturePasses, BorderSizeIsScaleTimesWidthTimesATenth)
{
    GrabPass* pass = ParsePass<GrabPass>("GrabPass { BorderScale 2 }");
    ASSERT_NE(nullptr, pass);
    GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    pass->CalcBorderSize(128);
    EXPECT_FLOAT_EQ(25.6F, sheet->GetFloat(FastPropertyName("_BorderSize")));

    // Without "BorderScale" the border is 0.
    GrabPass* plain = ParsePass<GrabPass>("GrabPass { }");
    ASSERT_NE(nullptr, plain);
    // The sheet still holds 25.6 from the first pass, so reading 0 shows that a zero border is
    // written too and does not leave the old value standing.
    plain->CalcBorderSize(128);
    EXPECT_EQ(0.0F, sheet->GetFloat(FastPropertyName("_BorderSize")));
}

// "TextureName" replaces the default name "_GrabTexture", which a pass built without parsing
// already has. The slot depends on the kind of pass, not on the name.
TEST_F(RenderToTexturePasses, GrabPassPublishesUnderGrabTexture)
{
    GrabPass* pass = ParsePass<GrabPass>("GrabPass { TextureName \"_Mine\" }");
    ASSERT_NE(nullptr, pass);
    EXPECT_STREQ("_Mine", pass->GetTextureName().GetName());
    EXPECT_STREQ("_GrabTexture", GrabPass(ShaderState()).GetTextureName().GetName());
    EXPECT_EQ(kR2TSlotGrab, pass->GetTextureSlot());
    OffScreenPass* offScreen = ParsePass<OffScreenPass>("OffscreenPass { }");
    ASSERT_NE(nullptr, offScreen);
    EXPECT_EQ(kR2TSlotOffScreen, offScreen->GetTextureSlot());
}

// Flag six is needed in every case. An installed hook overrules flag five: with the hook answering
// false the pass is unsupported although the flag is on. With no hook, flag five counts and the
// fake's own answer is never asked, as the fourth row shows.
TEST_F(RenderToTexturePasses, SupportedOnlyWithRenderTexturesAndFlagSix)
{
    // Without the pipeline's answer the device's render-texture flag (5)
    // decides.
    struct Case
    {
        bool installed;
        bool enabled;
        bool flagFive;
        bool flagSix;
        bool supported;
    };
    const Case cases[] = {
        {true, true, true, true, true},   {true, false, true, true, false},   {true, true, true, false, false},
        {false, false, true, true, true}, {false, false, false, true, false}, {false, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        ScopedService<RenderToTexturePassTargets> hooks(c.installed ? &s_FakeTargets : nullptr);
        s_RenderTexturesEnabled = c.enabled;
        gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures] = c.flagFive;
        gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects] = c.flagSix;
        GrabPass grab{ShaderState()};
        OffScreenPass offScreen{ShaderState()};
        EXPECT_EQ(c.supported, grab.IsPassSupported()) << c.installed << c.enabled << c.flagFive << c.flagSix;
        EXPECT_EQ(c.supported, offScreen.IsPassSupported()) << c.installed << c.enabled << c.flagFive << c.flagSix;
    }
}

TEST_F(RenderToTexturePasses, SwitchedOffRenderTexturesDropGrabSubShaders)
{
    // The device's own flags allow them: render textures and image effects
    // are on, though it makes no render texture.
    gGraphicsCaps.InitGLES();
    // Support is settled while parsing. This shader is linked with the hook answering true and
    // keeps its subshader; the same text parsed after the switch loses its only one, so the parser
    // returns null and logs a single error.
    ShaderPtr kept(ParseShader("Shader \"Grabs\" { SubShader { GrabPass { } Pass { } } }"));
    EXPECT_NE(nullptr, kept);

    s_RenderTexturesEnabled = false;
    LogCapture log;
    ShaderPtr dropped(ParseShader("Shader \"Grabs\" { SubShader { GrabPass { } Pass { } } }"));
    EXPECT_EQ(nullptr, dropped);
    EXPECT_EQ(1, log.CountExact("Facetlang error: Shader 'Grabs': no subshaders can run on this graphics card", kError))
        << log.Dump();
}

// ApplyPass returns false because a grab leaves no geometry to draw. The second apply reaches the
// hook again, so a grab is not remembered between applies, and no clean-up is left pending.
TEST_F(RenderToTexturePasses, GrabGoesToTheHookAndDrawsNothing)
{
    GrabPass* pass = ParsePass<GrabPass>("GrabPass { }");
    ASSERT_NE(nullptr, pass);
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_EQ((std::vector<std::string>{"grab", "grab"}), s_R2TCalls);
    EXPECT_EQ(nullptr, g_CleanupFunction);
}

// ApplyPass returns true and leaves PostApply pending only when the target was accepted. "end"
// therefore pairs with a successful "begin" and comes when the pending function is run, not from
// ApplyPass itself.
TEST_F(RenderToTexturePasses, OffScreenPostApplyRunsOnceAsTheCleanup)
{
    OffScreenPass* pass = ParsePass<OffScreenPass>("OffscreenPass { ClearColor (1, 0, 0, 1) ClearDepth }");
    ASSERT_NE(nullptr, pass);
    EXPECT_TRUE(pass->GetClearsColor());
    EXPECT_TRUE(pass->GetClearsDepth());
    EXPECT_TRUE(pass->ApplyPass());
    EXPECT_EQ(std::vector<std::string>{"begin"}, s_R2TCalls);
    EXPECT_EQ(&OffScreenPass::PostApply, g_CleanupFunction);
    // The first call runs PostApply and the second finds nothing pending. Were the pointer kept,
    // "end" would appear twice and a target would be ended that was never begun again.
    RunPendingCleanupFunction();
    RunPendingCleanupFunction();
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), s_R2TCalls);

    // A texture that cannot be the target: nothing drawn, nothing pending.
    s_R2TCalls.clear();
    s_TargetAvailable = false;
    // "begin" was tried and refused, so there must be no matching "end".
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_EQ(nullptr, g_CleanupFunction);
    EXPECT_EQ(std::vector<std::string>{"begin"}, s_R2TCalls);

    // Without the pipeline's side nothing is targeted and nothing drawn.
    ScopedService<RenderToTexturePassTargets> none(nullptr);
    s_R2TCalls.clear();
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_EQ(nullptr, g_CleanupFunction);
    EXPECT_TRUE(s_R2TCalls.empty());
}

// --- Script side

namespace
{
// Script objects by instance ID; a script answers the methods in its table
// (1 true, 0 false) and lacks the others.
struct FakeScript
{
    std::string name;
    std::map<std::string, int> answers;
};
// The live script objects. Taking an entry out is how a test plays an object that was destroyed
// behind the pass's back.
std::map<int, FakeScript> s_Scripts;
// IDs count up from 100 in the order of creation, which lets the tests write them into the
// expected calls. 0 is never handed out, as it means no object.
int s_NextScriptID = 100;
std::vector<std::string> s_ScriptCalls;
// What scripts of a class name answer.
std::map<std::string, std::map<std::string, int>> s_ScriptClasses;

// The call is logged before the class is looked up, so a failed creation still leaves "create
// Missing" in the list. An unknown class gives 0.
int FakeCreate(const std::string& name)
{
    s_ScriptCalls.push_back("create " + name);
    std::map<std::string, std::map<std::string, int>>::const_iterator found = s_ScriptClasses.find(name);
    if (found == s_ScriptClasses.end())
        return 0;
    const int id = s_NextScriptID++;
    s_Scripts[id] = FakeScript{name, found->second};
    return id;
}
// False for an ID that is no longer in the table, and then nothing is logged. The pass must take
// this as a failed call and not go on to the method.
bool FakeSetupFields(int id, bool withRenderer)
{
    if (s_Scripts.count(id) == 0)
        return false;
    s_ScriptCalls.push_back(std::string("fields") + (withRenderer ? " +renderer" : ""));
    return true;
}
// Answers -1 for a method the script lacks, which differs from 0, a method that answered false.
// The pass relies on the difference: a missing "OnIsSupported" counts as supported.
int FakeInvoke(int id, const char* method)
{
    s_ScriptCalls.push_back(std::to_string(id) + " " + method);
    // at() throws for an unknown ID, so a pass that invoked a method after its fields could not be
    // set up would fail the test here.
    const FakeScript& script = s_Scripts.at(id);
    std::map<std::string, int>::const_iterator found = script.answers.find(method);
    return found == script.answers.end() ? -1 : found->second;
}
void FakeDestroy(int id)
{
    s_ScriptCalls.push_back("destroy " + std::to_string(id));
    s_Scripts.erase(id);
}

struct FakeScripts : ScriptPassScripts
{
    int CreateScriptObject(const std::string& name) override { return FakeCreate(name); }
    bool SetupScriptFields(int id, bool withRenderer) override { return FakeSetupFields(id, withRenderer); }
    int InvokeScriptMethod(int id, const char* method) override { return FakeInvoke(id, method); }
    void DestroyScriptObject(int id) override { FakeDestroy(id); }
};

class ScriptPasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Scripts.clear();
        s_ScriptCalls.clear();
        s_NextScriptID = 100;
        // "Plain" can be made but has no methods. "Missing", used by the tests, is deliberately
        // absent, so making it fails.
        s_ScriptClasses = {
            {"Plain", {}},
            {"Refuses", {{"OnIsSupported", 0}}},
            {"Water", {{"OnIsSupported", 1}, {"OnApply", 1}, {"OnCleanup", 0}, {"OnBecameVisible", 1}}},
        };
        g_CleanupFunction = nullptr;
    }
    void TearDown() override { g_CleanupFunction = nullptr; }

    // The caller owns the reference that comes with the new pass and has to call Release.
    static ScriptPass* MakePass(const char* scriptName)
    {
        ScriptPass* pass = new ScriptPass(ShaderState());
        pass->SetScriptName(scriptName);
        return pass;
    }

    // Declared before m_Hooks, so it is built first and destroyed last; the installed pointer
    // never refers to a dead fake.
    FakeScripts m_Scripts;
    ScopedService<ScriptPassScripts> m_Hooks{&m_Scripts};
};
} // namespace

// The script object is made on the first question and destroyed with its pass, giving IDs 100, 101
// and 102 in turn. "Missing" gets no ID, so neither "fields" nor "destroy" follows its "create".
TEST_F(ScriptPasses, SupportIsTheScriptsAnswerTrueWithoutOne)
{
    struct Case
    {
        const char* script;
        bool supported;
    };
    const Case cases[] = {{"Plain", true}, {"Refuses", false}, {"Water", true}, {"Missing", false}};
    for (const Case& c : cases)
    {
        ScriptPass* pass = MakePass(c.script);
        EXPECT_EQ(c.supported, pass->IsPassSupported()) << c.script;
        pass->Release();
    }
    // Support is asked without the renderer.
    EXPECT_EQ((std::vector<std::string>{"create Plain", "fields", "100 OnIsSupported", "destroy 100", "create Refuses",
                                        "fields", "101 OnIsSupported", "destroy 101", "create Water", "fields",
                                        "102 OnIsSupported", "destroy 102", "create Missing"}),
              s_ScriptCalls);
}

TEST_F(ScriptPasses, AScriptThatCannotBeMadeLeavesTheSubShaderUnsupported)
{
    LogCapture log;
    ShaderPtr missing(ParseShader("Shader \"Scripted\" { SubShader { ScriptPass { ScriptName \"Missing\" } } }"));
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(1,
              log.CountExact("Facetlang error: Shader 'Scripted': no subshaders can run on this graphics card", kError))
        << log.Dump();

    ShaderPtr water(ParseShader("Shader \"Scripted\" { SubShader { ScriptPass { ScriptName \"Water\" } } }"));
    ASSERT_NE(nullptr, water);
    ScriptPass* pass = dynamic_cast<ScriptPass*>(water->GetSubShader(0).GetPass(0));
    ASSERT_NE(nullptr, pass);
    // The object made while linking asked for support stays with the pass.
    EXPECT_NE(0, pass->GetScriptObject());

    // Nothing installed: no script can be made.
    ScopedService<ScriptPassScripts> none(nullptr);
    ScriptPass* orphan = MakePass("Water");
    EXPECT_FALSE(orphan->IsPassSupported());
    EXPECT_FALSE(orphan->ApplyPass());
    orphan->Release();
}

// The pass makes its object at the first apply and reuses it for the clean-up. What "OnCleanup"
// answers, here 0, changes nothing, and the second run finds nothing pending.
TEST_F(ScriptPasses, ApplyCallsOnApplyAndOnCleanupRunsOnceAfterIt)
{
    ScriptPass* pass = MakePass("Water");
    EXPECT_TRUE(pass->ApplyPass());
    EXPECT_EQ(&ScriptPass::DoCleanup, g_CleanupFunction);
    RunPendingCleanupFunction();
    RunPendingCleanupFunction();
    // Made once, the fields given before every call, with the renderer.
    EXPECT_EQ((std::vector<std::string>{"create Water", "fields +renderer", "100 OnApply", "fields +renderer",
                                        "100 OnCleanup"}),
              s_ScriptCalls);

    // A script without "OnApply" draws nothing; its clean-up is still asked.
    ScriptPass* plain = MakePass("Plain");
    // Unlike the off-screen pass, a script pass leaves its clean-up pending even when it returns
    // false. The ID is 101 because "Water" still holds 100.
    EXPECT_FALSE(plain->ApplyPass());
    s_ScriptCalls.clear();
    RunPendingCleanupFunction();
    EXPECT_EQ((std::vector<std::string>{"fields +renderer", "101 OnCleanup"}), s_ScriptCalls);
    plain->Release();
    pass->Release();
}

// "Water" has no "OnBecameInvisible", yet the call is passed on: the pass does not check
// beforehand which methods exist.
TEST_F(ScriptPasses, VisibilityGoesToTheScriptWithTheRenderer)
{
    ScriptPass* pass = MakePass("Water");
    EXPECT_TRUE(pass->WantsVisibilityEvents());
    pass->BecameVisible();
    pass->BecameInvisible();
    EXPECT_EQ((std::vector<std::string>{"create Water", "fields +renderer", "100 OnBecameVisible", "fields +renderer",
                                        "100 OnBecameInvisible"}),
              s_ScriptCalls);
    pass->Release();
}

// Release drops the last reference, which destroys the script object and withdraws the clean-up. A
// function still pending would otherwise run for a pass that is gone.
TEST_F(ScriptPasses, DestroyingThePassDestroysItsObjectAndItsPendingCleanup)
{
    ScriptPass* pass = MakePass("Water");
    pass->ApplyPass();
    pass->Release();
    EXPECT_EQ(nullptr, g_CleanupFunction);
    EXPECT_EQ(0u, s_Scripts.size());
    s_ScriptCalls.clear();
    RunPendingCleanupFunction();
    EXPECT_TRUE(s_ScriptCalls.empty());
}

// A clone copies the script's name but starts with object 0 and makes its own on first use. If
// both shared one ID, releasing the original would destroy the object under the clone; instead one
// object is left until the clone goes too.
TEST_F(ScriptPasses, ACloneMakesItsOwnScriptObject)
{
    ScriptPass* pass = MakePass("Water");
    ASSERT_TRUE(pass->IsPassSupported());
    ScriptPass* clone = static_cast<ScriptPass*>(pass->Clone());
    EXPECT_EQ("Water", clone->GetScriptName());
    EXPECT_EQ(0, clone->GetScriptObject());
    EXPECT_TRUE(clone->IsPassSupported());
    EXPECT_NE(pass->GetScriptObject(), clone->GetScriptObject());
    pass->Release();
    EXPECT_EQ(1u, s_Scripts.size());
    clone->Release();
    EXPECT_EQ(0u, s_Scripts.size());
}

TEST_F(ScriptPasses, AnObjectDestroyedElsewhereFailsTheCall)
{
    ScriptPass* pass = MakePass("Water");
    ASSERT_TRUE(pass->IsPassSupported());
    // The pass still holds ID 100, which now names nothing. It reports failure and does not make a
    // new object: a fresh "Water" would have answered true.
    s_Scripts.clear();
    EXPECT_FALSE(pass->IsPassSupported());
    EXPECT_FALSE(pass->ApplyPass());
    pass->Release();
}

} // namespace special_pass_hooks_tests
