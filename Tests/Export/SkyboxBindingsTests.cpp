/*
 * Runs the C# sky box tests one by one as parameterised cases, then checks from the native side
 * which sky a camera picks. Both paths stand on SkyboxLevel, which has to exist before a script
 * runs, because it supplies the render settings and camera effects and remembers what was alive
 * beforehand. The script cases and the completeness check share one table, so a new C# test needs
 * a row there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Effects/EffectsForCamera.h"
#include "Runtime/Effects/Skybox.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Export/ScriptTestSupport.h"

// The sky box's internal calls and managed member, driven from C# in
// SkyboxTests.dll (Tests/Export/Managed/SkyboxTests.cs), which runs against
// the engine assembly as scripts do.

namespace skybox_bindings_tests
{
#ifdef SKYBOX_TESTS_AOT_MODULE
extern "C" void* SKYBOX_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef SKYBOX_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(SKYBOX_TESTS_ASSEMBLY, "SkyboxTests.dll", SKYBOX_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(SKYBOX_TESTS_ASSEMBLY, "SkyboxTests.dll", nullptr);
#endif
    return assembly;
}

// The level's render settings in their slot, the camera's sky box seam
// filled, and the objects a test made destroyed afterwards.
class SkyboxLevel
{
public:
    SkyboxLevel()
        : m_Effects(&GetEffectsForCamera())
    {
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        // The snapshots are taken last, so a material, shader or game object already alive once
        // the settings are in place is kept.
        m_Objects.reset(new Objects);
    }

    ~SkyboxLevel()
    {
        // Cleanup runs while the settings are still in their slot. Members go in reverse order of
        // declaration: game objects first, then shaders, then materials.
        m_Objects.reset();
        // The slot is emptied before the object goes, so it never points at destroyed settings.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObject(m_Settings);
    }

    RenderSettings& GetRenderSettings() { return *m_Settings; }

private:
    struct Objects
    {
        DestroyNewObjectsOf materials{ClassID(Material)};
        DestroyNewObjectsOf shaders{ClassID(Shader)};
        DestroyNewGameObjects gameObjects;
    };

    // Declared first and so destroyed last, after the destructor body: the effects stay installed
    // while the cameras are destroyed.
    ScopedService<CameraEffects> m_Effects;
    RenderSettings* m_Settings;
    std::unique_ptr<Objects> m_Objects;
};

const ScriptCase kScriptCases[] = {
    {"MaterialReadsBackAndClears", {}},
    {"DestroyedMaterialReadsAsNothing", {}},
    {"DestroyedSkyboxRaises", {}},
};

class SkyboxScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    SkyboxLevel m_Level;
};
} // namespace

TEST_P(SkyboxScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("SkyboxTests"), GetParam(), ClassID(Material));
}

INSTANTIATE_TEST_SUITE_P(SkyboxTests, SkyboxScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(SkyboxScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("SkyboxTests"), kScriptCases);
}

// What a script gives the sky box is what the camera draws with, while the
// component is enabled; otherwise the level's sky.
TEST(SkyboxScriptCamera, TheCameraTakesTheSkyOfAnEnabledComponent)
{
    SkyboxLevel level;
    Torvu::Material* levelSky = Torvu::Material::CreateMaterial("Shader \"Level Sky\" { SubShader { Pass { } } }", 0);
    level.GetRenderSettings().SetSkyboxMaterial(levelSky);
    for (MonoBoolean enabled : {MonoBoolean(1), MonoBoolean(0)})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        void* arguments[1] = {&enabled};
        MonoObject* wrapper = CallStatic(TestsAssembly().GetClass("SkyboxProbes"), "CameraWithOwnSky", 1, arguments);
        ASSERT_NE(nullptr, wrapper);
        Camera* camera = static_cast<Camera*>(GetWrapperCachedPtr(wrapper));
        ASSERT_NE(nullptr, camera);
        Skybox* skybox = camera->QueryComponent<Skybox>();
        ASSERT_NE(nullptr, skybox);
        // Without this check a null material on both sides would satisfy the enabled comparison
        // below.
        ASSERT_NE(nullptr, skybox->GetMaterial());
        EXPECT_EQ(enabled ? skybox->GetMaterial() : levelSky, camera->GetSkyboxMaterial());
    }
    // Read before the material is destroyed, since the shader is reached through it. If an
    // assertion returns early, the level's own cleanup takes both.
    Shader* shader = levelSky->GetShader();
    DestroyObject(levelSky);
    DestroyObject(shader);
}

} // namespace skybox_bindings_tests
