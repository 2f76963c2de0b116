/*
 * Tests the lighting and graphics bindings from three sides. A table of names runs the C# test
 * class case by case; other tests call single C# probes and then inspect the native light,
 * settings or shader properties; the pixel tests call probes on a headless device and read back
 * what was drawn. All of them work on level settings that are created before the test's objects
 * and destroyed after them. Probe calls go through one helper that also fails the test on
 * unexpected log output.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Export/Generated/Graphics.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptPixelTest.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

// The light, render-settings, quality, lightmap, GL and Graphics classes'
// internal calls and managed members, and the graphics rows of SystemInfo,
// Debug and iPhoneSettings, driven from C# in LightingTests.dll
// (Tests/Export/Managed/LightingTests.cs), which runs against the engine
// assembly as scripts do.

namespace lighting_bindings_tests
{
#ifdef LIGHTING_TESTS_AOT_MODULE
// With the macro undefined there is no such symbol, and the assembly below is given a null module
// instead.
extern "C" void* LIGHTING_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef LIGHTING_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(LIGHTING_TESTS_ASSEMBLY, "LightingTests.dll", LIGHTING_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(LIGHTING_TESTS_ASSEMBLY, "LightingTests.dll", nullptr);
#endif
    return assembly;
}

// The level's render, lightmap and quality settings in their slots for one
// test, with the preferences (where the quality level goes) in a folder of
// the test's own; and the objects the test made destroyed afterwards, while
// the settings still exist.
class LevelSettings
{
public:
    // The old preferences folder is read before it is replaced, since the destructor has to put it
    // back. The temporary folder is a member, so it exists before this body runs and is removed
    // only after the destructor's body has switched away from it.
    LevelSettings()
    {
        m_PreviousPrefsFolder = PlayerPrefs::GetStoreFolder();
        PlayerPrefs::SetStoreFolder(m_Prefs.Path());
        Facetlang::InitFacetlang();

        m_RenderSettings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_RenderSettings);
        m_LightmapSettings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_LightmapSettings);
        m_QualitySettings = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        // The quality settings are reset before they go into their slot, so nothing that looks
        // them up through the manager context sees them without defaults.
        m_QualitySettings->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_QualitySettings);
        // Created last, so that the watchers start once the settings are in place and cover what
        // the test itself makes.
        m_Objects.reset(new Objects);
    }

    ~LevelSettings()
    {
        // A mesh drawn without a camera is queued on the scene and may still be there when the
        // test ends. The queue is emptied before the meshes and materials it could refer to are
        // destroyed.
        if (Torvu::Scene* scene = Torvu::GetScenePtr())
            scene->ClearIntermediateRenderers();
        m_Objects.reset();
        // The slots are cleared before the settings objects are destroyed, so the manager context
        // never holds a pointer to a destroyed one.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObject(m_RenderSettings);
        DestroyObject(m_LightmapSettings);
        DestroyObject(m_QualitySettings);
        PlayerPrefs::SetStoreFolder(m_PreviousPrefsFolder);
    }

    RenderSettings& GetRenderSettings() { return *m_RenderSettings; }
    LightmapSettings& GetLightmapSettings() { return *m_LightmapSettings; }

private:
    // Members are destroyed in reverse order of declaration: game objects first, then shaders,
    // materials, meshes and finally textures. Keep the game objects last in this list, so that
    // components go before the assets they use.
    struct Objects
    {
        DestroyNewObjectsOf textures{ClassID(Texture)};
        DestroyNewObjectsOf meshes{ClassID(Mesh)};
        DestroyNewObjectsOf materials{ClassID(Material)};
        DestroyNewObjectsOf shaders{ClassID(Shader)};
        DestroyNewGameObjects gameObjects;
    };

    TempFolder m_Prefs{"lighting-prefs"};
    std::string m_PreviousPrefsFolder;
    RenderSettings* m_RenderSettings;
    LightmapSettings* m_LightmapSettings;
    QualitySettings* m_QualitySettings;
    std::unique_ptr<Objects> m_Objects;
};

// Runs one static method of the C# probe class and returns its result, which may be null. Without
// a list in "logged", any message captured during the call fails the test, though the test carries
// on. With a list, the messages are appended to it and judging them is left to the caller.
MonoObject* CallProbe(const char* name, int parameterCount = 0, void** arguments = nullptr,
                      std::vector<std::string>* logged = nullptr)
{
    LogCapture log;
    MonoObject* result = CallStatic(TestsAssembly().GetClass("LightingProbes"), name, parameterCount, arguments);
    if (logged != nullptr)
    {
        for (const auto& entry : log.Entries())
            logged->push_back(entry.message);
    }
    else
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    return result;
}

const char kUnsupportedType[] = "Unsupported light type";

const ScriptCase kScriptCases[] = {
    {"LightValuesReadBack", {}},
    {"LightValuesAreClamped", {}},
    {"CookieIsATextureOrNothing", {}},
    {"DestroyedLightRaises", {}},
    {"GetLightsSelectsByTypeAndLayer", {}},
    {"QualityLevelsStepWithinTheSelectableOnes", {}},
    {"QualityValuesBelongToTheCurrentLevel", {}},
    {"RenderSettingsReadBack", {}},
    {"LightmapsRoundTrip", {}},
    {"BeginTakesOnlyTheFourPrimitives", {}},
    {"DrawMeshNowNeedsAMesh", {}},
    {"DeviceStringsAndOrientation", {}},
};

// gtest builds a new fixture object for each case, so each one starts with its own settings and
// preferences folder, and a value changed by one script does not reach the next.
class LightingScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    LevelSettings m_Level;
};

class LightingScriptTest : public ::testing::Test
{
protected:
    LevelSettings m_Level;
};
} // namespace

TEST_P(LightingScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("LightingTests"), GetParam(), ClassID(Texture));
}

INSTANTIATE_TEST_SUITE_P(LightingTests, LightingScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(LightingScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("LightingTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

TEST_F(LightingScriptTest, EverySetterMarksTheLightChangedAndBumpsItsVersion)
{
    int type = Light::kLightPoint;
    void* arguments[1] = {&type};
    MonoObject* wrapper = CallProbe("MakeLight", 1, arguments);
    ASSERT_NE(wrapper, nullptr);
    Light* light = static_cast<Light*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(light, nullptr);

    // One value of each kind serves all the properties of that kind. The table below stores
    // addresses, so these locals must outlive the loop.
    float number = 0.5F;
    int integer = 1;
    MonoBoolean flag = 0;
    ColorRGBAf colour(0.5F, 0.5F, 0.5F, 1.0F);
    struct Case
    {
        const char* property;
        void* value;
    };
    const Case cases[] = {
        {"type", &integer},
        {"color", &colour},
        {"intensity", &number},
        {"range", &number},
        {"spotAngle", &number},
        {"attenuate", &flag},
        {"shadows", &integer},
        {"shadowStrength", &number},
        {"shadowConstantBias", &number},
        {"shadowObjectSizeBias", &number},
        {"renderMode", &integer},
        {"cullingMask", &integer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        // Cleared on each round, so that every setter has to leave a mark of its own and cannot
        // pass on one left by the setter before it.
        light->ClearDirtyMarksInternal();
        const int version = light->GetLightVersion();
        MonoObject* exception = nullptr;
        SetProperty(wrapper, c.property, c.value, &exception);
        EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
        // Only a difference is required, so a setter may raise the version by more than one.
        EXPECT_NE(version, light->GetLightVersion());
        EXPECT_NE(0, light->GetDirtyMarks());
    }
    // These two read back the shared values, 0.5 and 1, to show that the properties reached the
    // native fields and did more than mark the light.
    EXPECT_EQ(0.5F, light->GetShadows().m_ConstantBias);
    EXPECT_EQ(1u, light->GetCullingMask());
}

TEST_F(LightingScriptTest, FogAndAmbientReachTheGlobalProperties)
{
    // Quarters, halves and eighths are exact in binary floating point, which is why the results
    // can be compared with plain equality.
    float ambient[3] = {0.25F, 0.5F, 0.75F};
    void* ambientArguments[3] = {&ambient[0], &ambient[1], &ambient[2]};
    CallProbe("SetAmbient", 3, ambientArguments);
    MonoBoolean on = 1;
    float density = 0.375F;
    void* fogArguments[2] = {&on, &density};
    CallProbe("SetFog", 2, fogArguments);

    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const Vector4f* sceneAmbient = sheet->GetCommonColor(Facetlang::kCommonSceneAmbient);
    ASSERT_NE(nullptr, sceneAmbient);
    EXPECT_EQ(0.25F, sceneAmbient->x);
    EXPECT_EQ(0.5F, sceneAmbient->y);
    EXPECT_EQ(0.75F, sceneAmbient->z);
    EXPECT_EQ(0.375F, sheet->GetFloat(Facetlang::FastPropertyName("_FogDensity")));
    EXPECT_EQ(static_cast<float>(RenderSettings::kFogExp2), sheet->GetFloat(Facetlang::FastPropertyName("_FogMode")));
    // The fog colour is not among the arguments; the probe chooses it, so these numbers must
    // follow the C# code.
    const Vector4f fogColor = sheet->GetVector(Facetlang::FastPropertyName("_FogColor"));
    EXPECT_EQ(0.25F, fogColor.x);
    EXPECT_EQ(1.0F, fogColor.z);

    // The argument array holds the address of this variable, so changing it is enough for the next
    // call to pass false. The density stays at 0.375.
    on = 0;
    CallProbe("SetFog", 2, fogArguments);
    EXPECT_EQ(static_cast<float>(RenderSettings::kFogOff), sheet->GetFloat(Facetlang::FastPropertyName("_FogMode")));
}

TEST_F(LightingScriptTest, LightmapsSetByScriptsReachTheLookup)
{
    MonoClass* packClass = GetEngineClass("LightmapPack");
    ASSERT_NE(nullptr, packClass);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    MonoObject* pack = mono_object_new(mono_domain_get(), packClass);
    void* iterator = nullptr;
    // Starting from a null iterator, the first call returns the first field of the class. The test
    // relies on the texture being that field, so a field placed ahead of it in the C# class would
    // break this.
    MonoClassField* field = mono_class_get_fields(packClass, &iterator);
    ASSERT_NE(nullptr, field);
    // For a field of reference type Mono takes the object itself here, not the address of a
    // variable that holds it.
    mono_field_set_value(pack, field, ObjectToMonoObjectImpl(texture));
    MonoArray* packs = mono_array_new(mono_domain_get(), packClass, 2);
    mono_array_setref(packs, 0, pack);
    // The second pack keeps its null texture. It still has to count as a lightmap, with instance
    // ID 0, so that the indices of later entries do not move.
    mono_array_setref(packs, 1, mono_object_new(mono_domain_get(), packClass));

    // Calls the native setter directly with the array, without going through the managed property.
    LightmapSettings_Set_Custom_PropLightmaps(packs);
    LightmapSettings& settings = m_Level.GetLightmapSettings();
    ASSERT_EQ(2u, settings.GetLightmaps().size());
    EXPECT_EQ(texture->GetInstanceID(), settings.GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(0, settings.GetLightmaps()[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(2u, settings.GetLightmapCount());
    EXPECT_EQ(texture->GetInstanceID(), settings.GetLightmapTextureName(0));
    DestroyObject(texture);
}

// ---------------------------------------------------------------------------
// The rows that reach the device, on a headless device whose surface is the
// render manager's window for the test.

namespace
{
// The settings are held by pointer so that they live from MakeObjects to ReleaseObjects, the
// points chosen by the base class, and not for the fixture's whole life.
class LightingPixels : public ScriptPixelTest
{
protected:
    void MakeObjects() override { m_Level.reset(new LevelSettings); }
    void ReleaseObjects() override { m_Level.reset(); }

    // Pixels well inside (in) and well outside (out) what a probe drew.
    void ExpectPicture(const std::vector<std::array<int, 2>>& in, const std::vector<std::array<int, 2>>& out,
                       const Pixel& colour)
    {
        // Points in the first list must have the given colour and points in the second must be
        // black, so a test with outside points depends on a black background.
        for (const auto& p : in)
            ExpectPixel(p[0], p[1], colour);
        for (const auto& p : out)
            ExpectPixel(p[0], p[1], kBlack);
    }

    // Gives back both halves of a new light: the managed wrapper through the pointer and the
    // native object as the result. The result is null when the probe returns no wrapper, so
    // callers check it before use.
    Light* MakeLight(int type, MonoObject** wrapper)
    {
        void* arguments[1] = {&type};
        *wrapper = CallProbe("MakeLight", 1, arguments);
        return *wrapper != nullptr ? static_cast<Light*>(GetWrapperCachedPtr(*wrapper)) : nullptr;
    }

    static constexpr Pixel kRed{255, 0, 0, 255};

    std::unique_ptr<LevelSettings> m_Level;
};

// Before C++17 a static constexpr member needs this definition once it is bound to a reference, as
// ExpectPicture does with its colour. Without it the link could fail.
constexpr LightingPixels::Pixel LightingPixels::kRed;
} // namespace

// Makes two more lights than there are slots and expects the first eight in array order.
TEST_F(LightingPixels, TenLightsTakeTheEightDeviceSlotsInOrder)
{
    MonoClass* lightClass = GetEngineClass("Light");
    ASSERT_NE(nullptr, lightClass);
    MonoArray* lights = mono_array_new(mono_domain_get(), lightClass, 10);
    std::vector<int> ids;
    for (int i = 0; i < 10; i++)
    {
        MonoObject* wrapper = nullptr;
        Light* light = MakeLight(Light::kLightPoint, &wrapper);
        ASSERT_NE(nullptr, light);
        ids.push_back(light->GetInstanceID());
        mono_array_setref(lights, i, wrapper);
    }
    m_Level->GetRenderSettings().SetAmbientLight(ColorRGBAf(0.5F, 0.25F, 1.0F, 1.0F));
    void* arguments[1] = {lights};
    CallProbe("SetupVertexLights", 1, arguments);
    for (int i = 0; i < kMaxSupportedVertexLights; i++)
        EXPECT_EQ(ids[i], device->GetLightTag(i).identity) << "slot " << i;
    // The device holds half of the ambient colour that was set, alpha included: 0.5, 0.25, 1, 1
    // becomes 0.25, 0.125, 0.5, 0.5.
    const float* ambient = device->GetState().ambient;
    EXPECT_EQ(0.25F, ambient[0]);
    EXPECT_EQ(0.125F, ambient[1]);
    EXPECT_EQ(0.5F, ambient[2]);
    EXPECT_EQ(0.5F, ambient[3]);

    // A null element takes no slot but counts against the eight.
    MonoArray* gapped = mono_array_new(mono_domain_get(), lightClass, 10);
    // Element 0 stays null and the others run backwards: element 1 is light 9, element 2 is light
    // 8. The first eight elements then hold seven lights, so slot 0 gets light 9 and slot 6 gets
    // light 3. As 9 - i never equals i, a tag left over from the first call cannot satisfy the
    // check.
    for (int i = 1; i < 10; i++)
        mono_array_setref(gapped, i, mono_array_get(lights, MonoObject*, 10 - i));
    arguments[0] = gapped;
    CallProbe("SetupVertexLights", 1, arguments);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(ids[9 - i], device->GetLightTag(i).identity) << "slot " << i;
}

TEST_F(LightingPixels, NoLightsSwitchEverySlotOff)
{
    MonoObject* wrapper = nullptr;
    Light* light = MakeLight(Light::kLightDirectional, &wrapper);
    ASSERT_NE(nullptr, light);
    MonoArray* one = mono_array_new(mono_domain_get(), GetEngineClass("Light"), 1);
    mono_array_setref(one, 0, wrapper);
    void* arguments[1] = {one};
    CallProbe("SetupVertexLights", 1, arguments);
    // Shows that the slot was really taken, without which the check after the null array would
    // prove nothing.
    EXPECT_EQ(light->GetInstanceID(), device->GetLightTag(0).identity);

    // A null array counts as empty: the slot is switched off, so its tag goes.
    arguments[0] = nullptr;
    CallProbe("SetupVertexLights", 1, arguments);
    EXPECT_NE(light->GetInstanceID(), device->GetLightTag(0).identity);
}

TEST_F(LightingPixels, AnUnsupportedLightTypeIsLoggedWhenSetUp)
{
    MonoObject* wrapper = nullptr;
    // Making the light must not log anything, because MakeLight calls the probe without a list.
    // The odd type is stored as it is, and the message comes only when the light is set up.
    Light* light = MakeLight(7, &wrapper);
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(7, light->GetType());
    MonoArray* one = mono_array_new(mono_domain_get(), GetEngineClass("Light"), 1);
    mono_array_setref(one, 0, wrapper);
    void* arguments[1] = {one};
    std::vector<std::string> logged;
    CallProbe("SetupVertexLights", 1, arguments, &logged);
    // Compares the whole list, so a second message or any extra text fails as well.
    EXPECT_EQ(std::vector<std::string>{kUnsupportedType}, logged);
}

TEST_F(LightingPixels, PixelMatrixMapsPixelsToTheWindow)
{
    // The probe reports a problem by returning something other than null, and the test then stops
    // before looking at pixels.
    ASSERT_EQ(nullptr, CallProbe("PixelMatrixQuarter"));
    // The drawn square ends between 28 and 36 on both axes. The points (60, 4) and (4, 60) would
    // show a picture that is stretched along one axis only.
    ExpectPicture({{4, 4}, {28, 28}, {4, 28}}, {{36, 36}, {60, 4}, {4, 60}, {60, 60}}, kBlue);
}

TEST_F(LightingPixels, PopMatrixBringsThePushedProjectionBack)
{
    CallProbe("PushedMatrixComesBack");
    ExpectPicture({{4, 4}, {28, 28}}, {{36, 36}, {60, 4}, {4, 60}}, kBlue);
}

TEST_F(LightingPixels, WithoutAPopTheLastLoadedMatrixDraws)
{
    CallProbe("LoadedMatrixStays");
    // The square here ends between 6 and 12, much smaller than in the two tests above, so drawing
    // with the wrong matrix would show at (12, 12) or (28, 28).
    ExpectPicture({{2, 2}, {6, 6}}, {{12, 12}, {28, 28}, {12, 2}}, kBlue);
}

TEST_F(LightingPixels, ViewportConfinesDrawing)
{
    CallProbe("ViewportInTheMiddle");
    // The edges lie between 8 and 20 and between 44 and 60. The points (32, 8) and (8, 32) test
    // the sides, which the corner points alone would miss.
    ExpectPicture({{20, 20}, {32, 32}, {44, 44}, {20, 44}}, {{4, 4}, {60, 60}, {4, 60}, {60, 4}, {32, 8}, {8, 32}},
                  kBlue);
}

TEST_F(LightingPixels, ClearFillsTheColourAndLeavesItWhenOnlyDepthIsCleared)
{
    // Starting from black, red at both (0, 0) and (63, 63) must come from the probe's own clear
    // and shows that it reached opposite corners.
    ClearTo(0, 0, 0);
    CallProbe("ClearColourOnly");
    ExpectPicture({{0, 0}, {32, 32}, {63, 63}}, {}, kRed);
}

TEST_F(LightingPixels, ImmediateModeDrawsNothingOnThisDevice)
{
    CallProbe("ImmediateDrawingLeavesThePicture");
    // The list of coloured points is empty, so the last argument has no effect; the black check
    // comes from the second list.
    ExpectPicture({}, {{0, 0}, {32, 32}, {63, 63}, {10, 50}}, kBlack);
}

TEST_F(LightingPixels, ModelviewLoadsAndPixelMatrixNeedsACamera)
{
    // No pixels are compared here. On the native side the only condition is the one in CallProbe,
    // that nothing is logged.
    CallProbe("ModelviewAndPixelMatrixOutsideACamera");
}

TEST_F(LightingPixels, DrawMeshWithACameraIsDrawnByThatCameraOnly)
{
    for (MonoBoolean matrixForm : {MonoBoolean(0), MonoBoolean(1)})
    {
        SCOPED_TRACE(matrixForm ? "matrix" : "position and rotation");
        MonoBoolean onlyFirst = 1;
        void* arguments[2] = {&onlyFirst, &matrixForm};
        // A Mono array is itself an object, so the probe's result can be cast back to the array it
        // is.
        MonoArray* cameras = reinterpret_cast<MonoArray*>(CallProbe("DrawMeshForOneFrame", 2, arguments));
        ASSERT_NE(nullptr, cameras);
        MonoObject* first = mono_array_get(cameras, MonoObject*, 0);
        MonoObject* second = mono_array_get(cameras, MonoObject*, 1);
        Camera* firstCamera = static_cast<Camera*>(GetWrapperCachedPtr(first));
        ASSERT_NE(nullptr, firstCamera);
        EXPECT_EQ(1u, firstCamera->GetIntermediateRenderers().size()) << "queued, not drawn";
        EXPECT_TRUE(static_cast<Camera*>(GetWrapperCachedPtr(second))->GetIntermediateRenderers().empty());
        EXPECT_TRUE(Torvu::GetScenePtr()->GetIntermediateRenderers().empty());

        // The other camera renders first, while the mesh is still queued, to show that it neither
        // draws the mesh nor uses up the queue.
        void* render[1] = {second};
        CallProbe("RenderCamera", 1, render);
        ExpectPicture({}, {{32, 32}}, kBlack);
        render[0] = first;
        CallProbe("RenderCamera", 1, render);
        ExpectPicture({{32, 32}, {28, 36}}, {{2, 2}, {62, 62}}, kBlue);
        EXPECT_TRUE(firstCamera->GetIntermediateRenderers().empty()) << "one frame only";
        // The centre was blue after the previous render. Nothing clears the picture in between, so
        // black here depends on the camera clearing its own background.
        CallProbe("RenderCamera", 1, render);
        ExpectPicture({}, {{32, 32}}, kBlack);
    }
}

TEST_F(LightingPixels, DrawMeshWithoutACameraIsDrawnByEveryCamera)
{
    MonoBoolean onlyFirst = 0;
    MonoBoolean matrixForm = 0;
    void* arguments[2] = {&onlyFirst, &matrixForm};
    MonoArray* cameras = reinterpret_cast<MonoArray*>(CallProbe("DrawMeshForOneFrame", 2, arguments));
    ASSERT_NE(nullptr, cameras);
    // A single entry on the scene serves both cameras, in contrast to the entry on one camera in
    // the test above.
    EXPECT_EQ(1u, Torvu::GetScenePtr()->GetIntermediateRenderers().size());
    for (int i = 0; i < 2; i++)
    {
        // Wiping the picture before each render makes sure that the second camera's blue is its
        // own and not left over from the first.
        ClearTo(0, 0, 0);
        void* render[1] = {mono_array_get(cameras, MonoObject*, i)};
        CallProbe("RenderCamera", 1, render);
        ExpectPicture({{32, 32}}, {{2, 2}}, kBlue);
    }
}

TEST_F(LightingPixels, DrawMeshTakesACopyOfThePropertyBlock)
{
    MonoObject* camera = CallProbe("DrawMeshWithProperties");
    ASSERT_NE(nullptr, camera);
    void* render[1] = {camera};
    // Drawing happens only now, after the probe has returned, so the colour shows which property
    // values were kept with the queued mesh.
    CallProbe("RenderCamera", 1, render);
    // The block was cleared after the call; the copy still tints the mesh.
    ExpectPicture({{32, 32}}, {{2, 2}}, kRed);
}

TEST_F(LightingPixels, SystemInfoAnswersFromTheDevicesCapabilities)
{
    CallProbe("SystemInfoOfTheDevice");
}

// Material.SetPass prepares the first-pass state of immediate drawing: pass 0
// is a first pass, with the material's colour on the scene's ambient.
TEST_F(LightingPixels, SetPassZeroIsTheFirstPassOfImmediateDrawing)
{
    m_Level->GetRenderSettings().SetAmbientLight(ColorRGBAf(0.5F, 1.0F, 0.25F, 1.0F));
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const Facetlang::FastPropertyName firstPass("_FirstPass");

    // Pass 1 goes first so that the global property is seen at 0 before pass 0 raises it to 1; a
    // value left over from elsewhere could not pass both checks.
    int pass = 1;
    void* arguments[1] = {&pass};
    CallProbe("SetPassOf", 1, arguments);
    EXPECT_EQ(0.0F, sheet->GetFloat(firstPass));

    pass = 0;
    CallProbe("SetPassOf", 1, arguments);
    EXPECT_EQ(1.0F, sheet->GetFloat(firstPass));
    const Vector4f* modelAmbient = sheet->GetCommonColor(Facetlang::kCommonModelAmbient);
    ASSERT_NE(nullptr, modelAmbient);
    // Each channel is half the ambient set above: 0.5, 1, 0.25 becomes 0.25, 0.5, 0.125. The three
    // differ, so swapped channels would be noticed.
    EXPECT_EQ(0.25F, modelAmbient->x);
    EXPECT_EQ(0.5F, modelAmbient->y);
    EXPECT_EQ(0.125F, modelAmbient->z);
}

} // namespace lighting_bindings_tests
