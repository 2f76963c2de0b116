/*
 * Runs managed camera tests one gtest case at a time, then checks from the native side what the
 * scripts cannot observe: which engine object a wrapper points to, what the render manager holds
 * and which pixels a draw leaves. Managed probes are static methods called by name, whose returned
 * object or array the native code then inspects. All fixtures reach them through one shared
 * assembly object. The fixture that does not draw holds its clean-up trackers as members, while
 * the drawing one makes and drops them in hooks of its base class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Generated/Graphics.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptPixelTest.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// The camera, screen and geometry-utility classes' internal calls and managed
// members, driven from C# in CameraTests.dll
// (Tests/Export/Managed/CameraTests.cs), which runs against the engine
// assembly as scripts do, with the render manager of the test environment
// (window 480 x 320).

namespace camera_bindings_tests
{
#ifdef CAMERA_TESTS_AOT_MODULE
// C linkage makes this refer to the global symbol even though the declaration sits inside a
// namespace. The macro expands to the symbol's name.
extern "C" void* CAMERA_TESTS_AOT_MODULE;
#endif

namespace
{
// The function-local static is built on the first call, so loading waits until a test runs instead
// of happening during static initialisation. Every later call returns the same object.
ScriptTestAssembly& TestsAssembly()
{
#ifdef CAMERA_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(CAMERA_TESTS_ASSEMBLY, "CameraTests.dll", CAMERA_TESTS_AOT_MODULE);
#else
    // Without the macro there is no precompiled module to hand over, so null takes its place.
    static ScriptTestAssembly assembly(CAMERA_TESTS_ASSEMBLY, "CameraTests.dll", nullptr);
#endif
    return assembly;
}

const char kNoCubemap[] = "Cubemap must not be null";

// Each row names a managed test method, with a list of strings that is empty in all rows but the
// cubemap one. CameraScript runs just what is listed here, and CameraScriptList compares the same
// table with the assembly, so a new managed test needs a row.
const ScriptCase kScriptCases[] = {
    {"ConversionsOfAPosedCamera", {}},
    {"SettingsReadBack", {}},
    {"ExplicitProjectionStaysUntilReset", {}},
    {"ExplicitViewStaysUntilReset", {}},
    {"LayerCullDistancesNeedExactly32", {}},
    {"MainIsTheFirstEnabledTaggedCamera", {}},
    {"MainSkipsTaggedObjectsWithoutACamera", {}},
    {"AllCamerasByDepthThenEnableOrder", {}},
    {"SetupCurrentNullClearsTheCurrentCamera", {}},
    {"ReplacementShaderAndCopy", {}},
    {"CubemapTargetsMustExist", {kNoCubemap, kNoCubemap, kNoCubemap}},
    {"DestroyedCameraRaisesExceptForTheScreenSize", {}},
    {"ScreenIsAlwaysFullScreen", {}},
    {"ScreenTurnsWithTheResolution", {}},
    {"FrustumPlanesOfTheUnitClipBox", {}},
    {"FrustumPlanesOfAPosedCamera", {}},
    {"PlaneTests", {}},
};

// Every test starts without cameras and ends without the objects it made.
class CameraScriptTest : public ::testing::Test
{
protected:
    MonoObject* CallProbe(const char* name) { return CallStatic(TestsAssembly().GetClass("CameraProbes"), name); }

    // Members are destroyed in reverse order of declaration: game objects first, then shaders,
    // materials and textures. Keep this order, so that users go before the things they use.
    DestroyNewObjectsOf m_Textures{ClassID(Texture)};
    DestroyNewObjectsOf m_Materials{ClassID(Material)};
    DestroyNewObjectsOf m_Shaders{ClassID(Shader)};
    DestroyNewGameObjects m_GameObjects;
};

// Adding the parameter interface to the plain fixture lets the table-driven cases and the TEST_F
// tests below share the same clean-up.
class CameraScript : public CameraScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};
} // namespace

TEST_P(CameraScript, Passes)
{
    // A camera left over from an earlier test would change the results of cases that ask for the
    // main camera or for all cameras, so the run stops here if one exists.
    ASSERT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
    RunScriptCase(TestsAssembly().GetClass("CameraTests"), GetParam(), ClassID(Texture));
}

// The last argument replaces gtest's numeric suffixes in the test names.
INSTANTIATE_TEST_SUITE_P(CameraTests, CameraScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(CameraScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("CameraTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

TEST_F(CameraScriptTest, ScriptCamerasAreTheEngineCamerasInTheRenderManager)
{
    MonoObject* wrapper = CallProbe("MakePosedCamera");
    ASSERT_NE(wrapper, nullptr);
    // The cast is not checked at run time; it relies on the probe returning the wrapper of a
    // camera.
    Camera* camera = static_cast<Camera*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(camera, nullptr);
    // The count is asserted before the next line reads the front element.
    ASSERT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());
    EXPECT_EQ(camera, static_cast<Camera*>(GetRenderManager().GetOnscreenCameras().front()));
    EXPECT_EQ(60.0F, camera->GetFov());
    EXPECT_TRUE(camera->IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera->IsImplicitAspect());
}

TEST_F(CameraScriptTest, ScreenSizeIsTheScreenManagersWithOrWithoutACamera)
{
    MonoObject* result = CallProbe("ScreenSize");
    ASSERT_NE(result, nullptr);
    // A managed array is itself an object, so the probe's result can be viewed as one. It holds
    // two width and height pairs, and both must match the screen manager.
    MonoArray* sizes = reinterpret_cast<MonoArray*>(result);
    // mono_array_get does no bounds check, so the length is asserted before the four reads.
    ASSERT_EQ(4, static_cast<int>(mono_array_length(sizes)));
    const ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.GetWidth(), mono_array_get(sizes, int, 0));
    EXPECT_EQ(screen.GetHeight(), mono_array_get(sizes, int, 1));
    EXPECT_EQ(screen.GetWidth(), mono_array_get(sizes, int, 2));
    EXPECT_EQ(screen.GetHeight(), mono_array_get(sizes, int, 3));
}

TEST_F(CameraScriptTest, PlaneExtractionWritesOnlyTheElementsThereAre)
{
    MonoClass* planeClass = GetEngineClass("Plane");
    ASSERT_NE(planeClass, nullptr);
    // The native side writes whole Plane structs into managed elements. If the sizes differed,
    // every element after the first would land at the wrong offset.
    ASSERT_EQ(static_cast<int>(sizeof(Plane)), mono_class_array_element_size(planeClass));
    Matrix4x4f identity;
    identity.SetIdentity();

    // A frustum has six planes, but this array has room for three, so the extraction has to stop
    // at the array's length.
    MonoArray* three = mono_array_new(mono_domain_get(), planeClass, 3);
    GeometryUtility_CUSTOM_Internal_ExtractPlanes(three, identity);
    const Plane* planes = reinterpret_cast<const Plane*>(mono_array_addr_with_size(three, sizeof(Plane), 0));
    // With the identity matrix the clip volume runs from -1 to 1 on each axis. The left plane then
    // has normal (1, 0, 0), the right one (-1, 0, 0), and the bottom one (0, 1, 0) with distance
    // 1, which puts the origin on its positive side: 0 + 1 > 0.
    EXPECT_EQ(1.0F, planes[0].normal.x);
    EXPECT_EQ(-1.0F, planes[1].normal.x);
    EXPECT_EQ(1.0F, planes[2].normal.y);
    EXPECT_EQ(1.0F, planes[2].distance);

    // Neither a null array nor an empty one is written to.
    GeometryUtility_CUSTOM_Internal_ExtractPlanes(nullptr, identity);
    GeometryUtility_CUSTOM_Internal_ExtractPlanes(mono_array_new(mono_domain_get(), planeClass, 0), identity);
}

TEST_F(CameraScriptTest, SetupCurrentOfNothingClearsTheRenderManagersCamera)
{
    MonoObject* wrapper = CallProbe("MakePosedCamera");
    Camera* camera = static_cast<Camera*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(camera, nullptr);
    // The camera is set from the engine side, so the getter has to find its way back to the
    // wrapper that already exists; the pointer comparison would fail on a new one.
    GetRenderManager().SetCurrentCamera(camera);
    EXPECT_EQ(wrapper, Camera_Get_Custom_PropCurrent());
    Camera_CUSTOM_SetupCurrent(nullptr);
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCamera());
    EXPECT_EQ(nullptr, Camera_Get_Custom_PropCurrent());
}

// ---------------------------------------------------------------------------
// The rows that draw, on a headless device whose surface is the render
// manager's window for the test.

namespace
{
// The trackers live in a separately allocated struct, so that they begin and end when the base
// class calls the two hooks, not with the fixture's own construction and destruction.
class CameraPixels : public ScriptPixelTest
{
protected:
    void MakeObjects() override { m_Objects.reset(new Objects); }
    void ReleaseObjects() override { m_Objects.reset(); }

    MonoObject* CallProbe(const char* name, int parameterCount = 0, void** arguments = nullptr)
    {
        // Any message logged while the probe runs fails the test. The check is non-fatal, so the
        // result still reaches the caller.
        LogCapture log;
        MonoObject* result = CallStatic(TestsAssembly().GetClass("CameraProbes"), name, parameterCount, arguments);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        return result;
    }

    // The quad's edges land where the projection puts x - scale and
    // x + scale; pixels next to an edge are not judged.
    void ExpectQuadAcross(float x, float scale)
    {
        void* arguments[2] = {&x, &scale};
        ASSERT_NE(nullptr, CallProbe("DrawQuad", 2, arguments));
        // Pixels per world unit, used across as well as up, which takes the target as square. If
        // kSize were 64, this would be 32 / 5.7735 = 5.54. A quad at 0 with scale 1 would then
        // span 26.46 to 37.54: pixels 27 to 36 must be blue, 25, 26, 37 and 38 are skipped, and
        // the rest must be black.
        const float pixelsPerUnit = kSize / 2 / kHalfHeightAtTheQuad;
        const float left = kSize / 2 + (x - scale) * pixelsPerUnit;
        const float right = kSize / 2 + (x + scale) * pixelsPerUnit;
        for (int px = 0; px < kSize; px++)
        {
            const float centre = px + 0.5F;
            if (centre > left + 1 && centre < right - 1)
                ExpectPixel(px, kSize / 2, kBlue);
            else if (centre < left - 1 || centre > right + 1)
                ExpectPixel(px, kSize / 2, kBlack);
        }
    }

    // 10 * tan(30 degrees): the posed camera's half view at the quad.
    static constexpr float kHalfHeightAtTheQuad = 5.773503F;

private:
    struct Objects
    {
        DestroyNewObjectsOf meshes{ClassID(Mesh)};
        DestroyNewObjectsOf materials{ClassID(Material)};
        DestroyNewObjectsOf shaders{ClassID(Shader)};
        DestroyNewGameObjects gameObjects;
    };
    std::unique_ptr<Objects> m_Objects;
};

// Before C++17 a static constexpr member needs this definition if it is odr-used; later standards
// accept it as redundant.
constexpr float CameraPixels::kHalfHeightAtTheQuad;
} // namespace

TEST_F(CameraPixels, SetupCurrentMakesTheCameraCurrentAndDoClearFillsItsBackground)
{
    MonoObject* wrapper = CallProbe("SetupAndClearRed");
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(GetWrapperCachedPtr(wrapper), static_cast<Object*>(GetRenderManager().GetCurrentCamera()));
    EXPECT_EQ(wrapper, Camera_Get_Custom_PropCurrent());
    // A pixel near the corner is read as well as the middle one, so a clear that covers just part
    // of the surface is noticed.
    ExpectPixel(1, 1, Pixel{255, 0, 0, 255});
    ExpectPixel(kSize / 2, kSize / 2, Pixel{255, 0, 0, 255});
}

TEST_F(CameraPixels, RenderingOnDemandClearsToTheBackground)
{
    struct Case
    {
        const char* probe;
        Pixel colour;
    };
    for (const Case& c : {Case{"RenderGreen", Pixel{0, 255, 0, 255}}, Case{"RenderDontRestoreBlue", kBlue},
                          Case{"RenderWithShaderWhite", Pixel{255, 255, 255, 255}}})
    {
        SCOPED_TRACE(c.probe);
        // Black is none of the expected colours, so a probe that draws nothing cannot pass on what
        // the previous case left behind.
        ClearTo(0, 0, 0);
        ASSERT_NE(nullptr, CallProbe(c.probe));
        ExpectPixel(kSize / 2, kSize / 2, c.colour);
    }
}

TEST_F(CameraPixels, RendererRenderDrawsOnceAtTheTransform)
{
    ExpectQuadAcross(0, 1);
}

TEST_F(CameraPixels, RendererRenderFollowsThePosition)
{
    // The quad spans 2 to 4 units. Were the position applied twice, it would span 5 to 7 and leave
    // the expected pixels black.
    ExpectQuadAcross(3, 1);
}

// The renderer's scale is in its geometry already; the matrix adds none.
TEST_F(CameraPixels, RendererRenderScalesOnce)
{
    // The quad spans -2 to 2. A scale applied twice would stretch it to -4 to 4 and turn pixels
    // blue that must be black.
    ExpectQuadAcross(0, 2);
}

TEST_F(CameraPixels, ARenderMakesTheRenderersInViewVisible)
{
    // The array holds three visibility flags. The last one shows that a render does not simply
    // mark every renderer as visible.
    MonoArray* seen = reinterpret_cast<MonoArray*>(CallProbe("RenderSeesTheQuadInView"));
    ASSERT_NE(nullptr, seen);
    ASSERT_EQ(3, static_cast<int>(mono_array_length(seen)));
    EXPECT_FALSE(mono_array_get(seen, MonoBoolean, 0)) << "not seen before the render";
    EXPECT_TRUE(mono_array_get(seen, MonoBoolean, 1)) << "in view";
    EXPECT_FALSE(mono_array_get(seen, MonoBoolean, 2)) << "behind the camera";
}

} // namespace camera_bindings_tests
