/*
 * Runs the managed render texture tests as parameterized cases, then checks natively how temporary
 * sizes are worked out and what publishing a texture as a global shader property stores. Each test
 * runs inside a PoolScope, which replaces the global graphics capabilities and restores them
 * afterwards. The native tests call managed probes, take the engine texture from the returned
 * wrapper and inspect it directly. Since the window rectangle, the current camera and the global
 * property sheet are shared state too, the tests put them back or clear them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The render-texture class's internal calls and managed members, driven from
// C# in RenderTextureTests.dll (Tests/Export/Managed/RenderTextureTests.cs),
// which runs against the engine assembly as scripts do.

namespace render_texture_bindings_tests
{
#ifdef RENDER_TEXTURE_TESTS_AOT_MODULE
extern "C" void* RENDER_TEXTURE_TESTS_AOT_MODULE;
#endif

namespace
{
// Built on first use and kept for the rest of the run, so the parameterized cases, the list check
// and the probe calls work on the same assembly.
ScriptTestAssembly& TestsAssembly()
{
#ifdef RENDER_TEXTURE_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(RENDER_TEXTURE_TESTS_ASSEMBLY, "RenderTextureTests.dll",
                                       RENDER_TEXTURE_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(RENDER_TEXTURE_TESTS_ASSEMBLY, "RenderTextureTests.dll", nullptr);
#endif
    return assembly;
}

// The exact log texts that the cases below list; a change to the wording in the engine has to be
// repeated here.
const char kTooLarge[] = "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size";
const char kNotTempBuffer[] = "Attempting to release RenderTexture that were not gotten as a temp buffer";

// The second field holds the log messages that belong to a case. Creation fails under PoolScope's
// size limit, so the cases that attempt it list kTooLarge.
const ScriptCase kScriptCases[] = {
    {"NewTextureKeepsItsSettings", {}},       {"DepthIsStoredAsNoneSixteenOrTwentyFourBits", {}},
    {"CreateFailsOnThisDevice", {kTooLarge}}, {"ActiveStaysTheScreen", {kTooLarge}},
    {"TemporaryTexturesAreReused", {}},       {"ReleasingTwiceIsLogged", {kNotTempBuffer}},
    {"EnabledSwitchesRenderTexturesOff", {}}, {"DestroyedTextureRaises", {}},
    {"TemporaryThatCannotBeMadeIsNull", {}},
};

// The device's capabilities (render textures supported, no size they can
// have) and render textures switched on for every test; afterwards the pool
// is emptied, the textures the test made are destroyed and the capabilities
// are as they were.
class PoolScope
{
public:
    // The capabilities are copied in the initializer list, before the body overwrites the global.
    PoolScope()
        : m_PreviousCaps(gGraphicsCaps)
    {
        gGraphicsCaps.InitGLES();
        // With a maximum of 0 no width or height is small enough, so creating a texture on the
        // device fails the same way on every machine.
        gGraphicsCaps.maxRenderTextureSize = 0;
    }

    // The body runs before the members are destroyed, so the pool is emptied before m_Textures
    // destroys the textures the test made.
    ~PoolScope()
    {
        RenderBufferManager::Cleanup();
        RenderTexture::SetEnabled(true);
        gGraphicsCaps = m_PreviousCaps;
    }

private:
    GraphicsCaps m_PreviousCaps;
    DestroyNewObjectsOf m_Textures{ClassID(Texture)};
};

class RenderTextureScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    PoolScope m_Pool;
};

class RenderTextureScriptTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed. The camera is removed as the current one
    // first, so the render manager is not left pointing at a destroyed object.
    void TearDown() override
    {
        if (m_Camera != nullptr)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyObjectMonoImmediate(PPtr<Object>(m_Camera->GetInstanceID()), false);
        }
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }

    // Expects a silent call: a probe that logs, for example by trying to create a texture on the
    // device, fails the test.
    MonoObject* CallProbe(const char* name, int parameterCount = 0, void** arguments = nullptr)
    {
        LogCapture log;
        MonoObject* result =
            CallStatic(TestsAssembly().GetClass("RenderTextureProbes"), name, parameterCount, arguments);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        return result;
    }

    PoolScope m_Pool;
    // Stays null in tests that make no camera, and TearDown then skips the camera's cleanup.
    Torvu::GameObject* m_Camera = nullptr;
};
} // namespace

TEST_P(RenderTextureScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("RenderTextureTests"), GetParam(), ClassID(Texture));
}

INSTANTIATE_TEST_SUITE_P(RenderTextureTests, RenderTextureScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(RenderTextureScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("RenderTextureTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

TEST_F(RenderTextureScriptTest, ScreenFractionsAreMeasuredOnTheCurrentCamera)
{
    // Width and height differ, so a fraction taken from the wrong side would show.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
    // The null ends the list of component names.
    m_Camera = &CreateGameObject("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
    GetRenderManager().SetCurrentCamera(m_Camera->QueryComponent<Camera>());

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A size of -n asks for one nth of the camera's side, rounded to the nearest pixel: -3 on a
    // width of 320 is 106.67 and gives 107, while -4 on a height of 480 gives 120.
    const Case cases[] = {{-2, -2, 160, 240}, {-3, -3, 107, 160}, {-1, -4, 320, 120}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << ", " << c.height);
        int width = c.width;
        int height = c.height;
        void* arguments[2] = {&width, &height};
        MonoObject* wrapper = CallProbe("Temporary", 2, arguments);
        ASSERT_NE(nullptr, wrapper);
        RenderTexture* texture = static_cast<RenderTexture*>(GetWrapperCachedPtr(wrapper));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.expectedWidth, texture->GetWidth());
        EXPECT_EQ(c.expectedHeight, texture->GetHeight());
        EXPECT_EQ(kDepthFormatNone, texture->GetDepthFormat());
        EXPECT_FALSE(texture->GetIsPowerOfTwo());
    }
    // None of the three was released, so each still counts as taken; the PoolScope empties the
    // pool afterwards.
    EXPECT_EQ(3, RenderBufferManager::GetTakenCount());
}

TEST_F(RenderTextureScriptTest, GlobalShaderPropertyPublishesTheTexture)
{
    // Comes first because the test reads the global property sheet, which belongs to the shader
    // runtime set up here.
    Facetlang::InitFacetlang();
    int width = 64;
    int height = 32;
    void* sizes[2] = {&width, &height};
    MonoObject* wrapper = CallProbe("MakeTexture", 2, sizes);
    ASSERT_NE(nullptr, wrapper);
    RenderTexture* texture = static_cast<RenderTexture*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(64, texture->GetWidth());
    EXPECT_EQ(kDepthFormat16, texture->GetDepthFormat());

    void* arguments[2] = {wrapper, MonoStringNew("_ScriptTarget")};
    CallProbe("PublishAs", 2, arguments);
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const Facetlang::TexEnv* environment = sheet->GetTexEnv(Facetlang::FastPropertyName("_ScriptTarget"));
    ASSERT_NE(nullptr, environment);
    // The sheet is compared by instance ID, which shows that this very texture was published and
    // not merely one of the same size.
    EXPECT_EQ(texture->GetInstanceID(), environment->GetTextureID());
    EXPECT_TRUE(environment->IsIdentity());
    // The sheet outlives the test, so the entry is cleared before the fixture destroys the texture
    // it names.
    sheet->SetTexture(Facetlang::FastPropertyName("_ScriptTarget"), nullptr);
}

} // namespace render_texture_bindings_tests
