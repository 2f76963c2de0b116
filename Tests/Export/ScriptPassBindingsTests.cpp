/*
 * Runs each script pass from shader source to managed call: a generated shader names a C# class,
 * parsing it makes the script object and asks for support, and SetPass applies the pass to what is
 * being drawn. The scripts report through a managed log, which the fixture's TakeLog drains, so an
 * expected string covers what was logged since the previous drain. The fixture has to register the
 * script classes before a test parses a shader, and it shares the render queue's current slot and
 * the pending clean-up function with the runtime, both of which TearDown resets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/ScriptPass.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Export/ScriptPassHooks.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// Shader script passes running real scripts: the scriptable-object classes of
// ScriptPassTests.dll (Tests/Export/Managed/ScriptPassTests.cs) are made by
// the passes, given the material and renderer being drawn, and asked by
// method name; they write what they saw into ScriptPassLog.

namespace script_pass_bindings_tests
{
#ifdef SCRIPT_PASS_TESTS_AOT_MODULE
extern "C" void* SCRIPT_PASS_TESTS_AOT_MODULE;
#endif

namespace
{
// The function-local static is built on the first call and shared by the tests of this file, so
// the image it caches is loaded once.
ScriptTestAssembly& TestsAssembly()
{
#ifdef SCRIPT_PASS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(SCRIPT_PASS_TESTS_ASSEMBLY, "ScriptPassTests.dll", SCRIPT_PASS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(SCRIPT_PASS_TESTS_ASSEMBLY, "ScriptPassTests.dll", nullptr);
#endif
    return assembly;
}

// BehaviourScriptPass is listed although no pass can make it: registered, it fails for its base
// class, while the unlisted NoSuchScriptPass fails for its name.
const char* const kScriptClasses[] = {"WaterScriptPass", "RefusingScriptPass", "MisfitScriptPass",
                                      "BehaviourScriptPass"};

// The name goes in unescaped, so it must hold no quotes. The expected "no subshaders" error quotes
// the shader name "Scripted" used here.
std::string ScriptShader(const char* scriptName)
{
    return std::string("Shader \"Scripted\" { SubShader { ScriptPass { ScriptName \"") + scriptName + "\" } } }";
}

// The test assembly's classes known to the MonoManager as script assets, as
// the player knows the game's scripts; objects a test made are destroyed
// after it.
class ScriptPassRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Facetlang::InitFacetlang();
        InstallScriptPassHooks();
        // A failed ASSERT in the helper only returns from the helper; this wrapper ends SetUp too.
        // TearDown still runs then, with m_Scripts holding what was added so far and m_Objects
        // null.
        ASSERT_NO_FATAL_FAILURE(AddScriptAssets(TestsAssembly(), kScriptClasses, &m_Scripts));
        m_Objects.reset(new Objects);
        // Drops lines an earlier test left, so the first expected string starts from an empty log.
        TakeLog();
    }

    void TearDown() override
    {
        // The slot is a member of this fixture and its node points at a renderer about to be
        // destroyed, so the global must not outlive either.
        renderqueue::g_CurrentSlot = nullptr;
        // A clean-up still pending from the last SetPass is dropped, not run, before the objects
        // go.
        Facetlang::g_CleanupFunction = nullptr;
        // Script instances go before the MonoScript assets of their classes, which the loop below
        // destroys.
        m_Objects.reset();
        MonoManager* manager = GetMonoManagerPtr();
        for (MonoScript* script : m_Scripts)
        {
            // Erased while the script still exists, so the manager keeps no reference to a
            // destroyed asset.
            if (manager != nullptr)
                manager->GetScripts().erase(PPtr<MonoScript>(script));
            DestroyObject(script);
        }
    }

    static std::string TakeLog()
    {
        MonoObject* text = CallStatic(TestsAssembly().GetClass("ScriptPassLog"), "Take");
        return ToUtf8(reinterpret_cast<MonoString*>(text));
    }

    // The renderer drawn now: a mesh renderer whose slot is the render
    // queue's current one.
    Torvu::Component& DrawRenderer(const char* name)
    {
        Torvu::GameObject& gameObject = CreateGameObject(name, "Transform", "MeshRenderer", nullptr);
        MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>();
        // Node and slot are members because the global keeps pointing at them after this returns.
        // A second call reuses both, so only the latest renderer is being drawn.
        m_Node.renderer = renderer;
        m_Slot.node = &m_Node;
        renderqueue::g_CurrentSlot = &m_Slot;
        return *renderer;
    }

    // Each member records the live objects of its class when built and destroys the newer ones
    // when it goes. Members go in reverse order: game objects first, materials last.
    struct Objects
    {
        DestroyNewObjectsOf materials{ClassID(Material)};
        DestroyNewObjectsOf shaders{ClassID(Shader)};
        DestroyNewObjectsOf behaviours{ClassID(MonoBehaviour)};
        DestroyNewGameObjects gameObjects;
    };

    std::vector<MonoScript*> m_Scripts;
    std::unique_ptr<Objects> m_Objects;
    RendererNode m_Node;
    SceneSlot m_Slot;
};
} // namespace

TEST_F(ScriptPassRuntime, TheScriptSeesTheMaterialAndRendererBeingDrawn)
{
    // Creating the material already parses the shader and asks the script for support, hence a log
    // line before any SetPass.
    Torvu::Material* material = Torvu::Material::CreateMaterial(ScriptShader("WaterScriptPass").c_str(), 0);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader());
    ASSERT_NE(nullptr, material->GetShader()->GetFacetlangShader()) << "the script said it is supported";
    // Support is asked without the renderer.
    EXPECT_EQ("supported renderer=null\n", TakeLog());

    material->SetName("Water Material");
    DrawRenderer("Hull");
    EXPECT_TRUE(material->SetPass(0));
    EXPECT_EQ("apply material=Water Material renderer=Hull\n", TakeLog());
    Facetlang::RunPendingCleanupFunction();
    // The second run must find nothing pending: the log holds "cleanup" once, not twice.
    Facetlang::RunPendingCleanupFunction();
    EXPECT_EQ("cleanup\n", TakeLog());

    material->BecameVisible();
    EXPECT_EQ("visible renderer=Hull\n", TakeLog());

    // Nothing being drawn: no renderer.
    renderqueue::g_CurrentSlot = nullptr;
    EXPECT_TRUE(material->SetPass(0));
    EXPECT_EQ("apply material=Water Material renderer=null\n", TakeLog());
}

TEST_F(ScriptPassRuntime, TheScriptObjectIsHiddenAndGoesWithItsShader)
{
    // Parsed without a material, so this pointer is the shader's only owner and reset() below
    // decides when it dies.
    std::unique_ptr<Facetlang::IntShader> shader(Facetlang::ParseShader(ScriptShader("WaterScriptPass").c_str()));
    ASSERT_NE(nullptr, shader);
    Facetlang::ScriptPass* pass = dynamic_cast<Facetlang::ScriptPass*>(shader->GetSubShader(0).GetPass(0));
    ASSERT_NE(nullptr, pass);
    // The ID is kept because it can still be looked up once the object is gone, where the
    // behaviour pointer would dangle.
    const int id = pass->GetScriptObject();
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(kHideAndDontSave, behaviour->GetHideFlags());
    EXPECT_EQ(nullptr, behaviour->GetGameObjectPtr());
    shader.reset();
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(ScriptPassRuntime, ScriptsThatRefuseOrCannotBeMadeLeaveTheShaderUnsupported)
{
    // A null error means the script was made and itself refused, so only the "no subshaders" error
    // is checked.
    struct Case
    {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"RefusingScriptPass", nullptr},
        {"NoSuchScriptPass",
         "Instance of NoSuchScriptPass couldn't be created because there is no script with that name."},
        {"BehaviourScriptPass", "Instance of BehaviourScriptPass couldn't be created. The the script class needs to "
                                "derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so the counts below start at zero.
        LogCapture log;
        std::unique_ptr<Facetlang::IntShader> shader(Facetlang::ParseShader(ScriptShader(c.script).c_str()));
        EXPECT_EQ(nullptr, shader) << c.script;
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, log.CountExact(c.error, kError)) << log.Dump();
        }
        // The only subshader holds just the script pass; without it nothing can run and the parser
        // returns null.
        EXPECT_EQ(1, log.CountExact("Facetlang error: Shader 'Scripted': no subshaders can run on this graphics card",
                                    kError))
            << log.Dump();
    }
}

TEST_F(ScriptPassRuntime, FieldsOfOtherTypesAreLeftAlone)
{
    Torvu::Material* material = Torvu::Material::CreateMaterial(ScriptShader("MisfitScriptPass").c_str(), 0);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader()->GetFacetlangShader());
    DrawRenderer("Hull");
    EXPECT_TRUE(material->SetPass(0));
    // The log was not drained after the material was made, so this also shows that the class logs
    // nothing when asked for support.
    EXPECT_EQ("misfit 7 kept\n", TakeLog());
}

} // namespace script_pass_bindings_tests
