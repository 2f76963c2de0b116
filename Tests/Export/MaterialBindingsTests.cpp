/*
 * Runs C# material, shader and property-block tests against a temporary script mapper, then
 * inspects the native objects they leave behind. The fixture records the live object ids, installs
 * the mapper, and afterwards puts the old one back and destroys what the test added. Its Run
 * helper invokes a managed method and fails on an exception or a log message, so the tests below
 * only look at results: global sheets, render queue words, block buffers and reference counts.
 * Blocks are released through a main-thread cleanup queue, which the tests drain explicitly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/MonoMaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The material, shader and property-block classes' internal calls and
// managed members, driven from C# in MaterialTests.dll
// (Tests/Export/Managed/MaterialTests.cs), which runs against the engine
// assembly as scripts do.

namespace material_bindings_tests
{
#ifdef MATERIAL_TESTS_AOT_MODULE
extern "C" void* MATERIAL_TESTS_AOT_MODULE;
#endif

namespace
{
// One assembly object serves the tests of this file; it is created at the first call, not at
// program start.
ScriptTestAssembly& TestsAssembly()
{
#ifdef MATERIAL_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(MATERIAL_TESTS_ASSEMBLY, "MaterialTests.dll", MATERIAL_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(MATERIAL_TESTS_ASSEMBLY, "MaterialTests.dll", nullptr);
#endif
    return assembly;
}

// Invokes a static method without parameters. If the class or the method is missing, it records a
// failure and returns null without touching the exception slot, so callers must initialise that
// slot themselves.
MonoObject* CallTest(const char* name, MonoObject** exception)
{
    MonoClass* tests = TestsAssembly().GetClass("MaterialTests");
    EXPECT_NE(tests, nullptr);
    if (tests == nullptr)
        return nullptr;
    MonoMethod* method = mono_class_get_method_from_name(tests, name, 0);
    EXPECT_NE(method, nullptr) << name;
    return method != nullptr ? Invoke(method, nullptr, nullptr, exception) : nullptr;
}

// Returns a copy of the ids, so a caller can destroy objects while walking the result without
// disturbing the engine's own map.
std::set<int> LiveObjects()
{
    std::set<int> ids;
    for (const Object::IDToPointerMap::value_type& entry : Object::GetIDToPointerMap())
        ids.insert(entry.first);
    return ids;
}

// A script mapper that knows a shader "Diffuse", with the device's
// capabilities known, for the duration of a test; everything the test made
// is destroyed afterwards.
class MaterialScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGraphicsCaps.InitGLES();
        // Taken before the mapper and the shader are produced, so that both count as new and
        // TearDown destroys them.
        m_Before = LiveObjects();
        // Saved ahead of the assertion below: gtest still runs TearDown after a fatal failure in
        // SetUp, and it needs the right manager to restore.
        m_Previous = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper)));
        m_Diffuse = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        ASSERT_TRUE(m_Diffuse->SetScript("Shader \"Diffuse\" { SubShader { Pass { } } }"));
        m_Mapper->GetShaders().Add(m_Diffuse, "Diffuse");
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }

    void TearDown() override
    {
        // Restored before the sweep, so that the context does not keep pointing at a mapper that
        // is about to be destroyed.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Previous);
        for (int id : LiveObjects())
        {
            // The pointer is looked up again for each id because destroying one object may already
            // have taken others with it; those come back null. The default shader is spared even
            // if it first appeared during this test.
            Object* object = Object::IDToPointer(id);
            if (m_Before.count(id) == 0 && object != nullptr && object != Shader::GetDefault())
                DestroyObject(object);
        }
        // Comes last, so that releases still queued are carried out within this test and do not
        // spill into the next one.
        RunQueuedMainThreadCleanups();
    }

    // Runs the C# test and checks it raised nothing and logged nothing.
    MonoObject* Run(const char* name)
    {
        LogCapture log;
        MonoObject* exception = nullptr;
        MonoObject* result = CallTest(name, &exception);
        // gtest evaluates the streamed text only when the check fails, so the exception helpers do
        // not run for a null exception.
        EXPECT_EQ(exception, nullptr) << name << ": " << ExceptionClassName(exception) << ": "
                                      << ExceptionMessage(exception);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        return result;
    }

    Shader* m_Diffuse = nullptr;

private:
    std::set<int> m_Before;
    Object* m_Previous = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};

// Each string serves both as the C# method name and as the gtest instance name, so it must be
// unique and made of letters, digits or underscores.
const char* const kScriptCases[] = {
    "MaterialFromTextTakesTheDeclaredDefaults",
    "MaterialFromAShaderAndFromAMaterial",
    "ColoursAndFloatsAreReadBack",
    "TexturesAndTheirPlacement",
    "RenderQueueSetByScriptStaysSet",
    "ShadersAreFoundByOldNamesButNotByCaseVariants",
    "GlobalsKeywordsAndLevelOfDetail",
    "StaticPropertiesReachTheMaterials",
    "LerpAndCopyBlendTheLiveSheets",
    "TagsOfLaterSubshadersOnlyWithFallbacks",
    "PropertyBlocksTakeWhatFits",
    "NullArgumentsRaise",
};

// TestWithParam would bring in its own Test base; taking the parameter interface separately lets
// these cases reuse the fixture.
class MaterialScript : public MaterialScriptTest, public ::testing::WithParamInterface<const char*>
{
};

// Reads the native pointer straight from the managed object's memory. The struct mirrors Mono's
// object header, two pointers, followed by the first instance field, so the managed class must
// keep its pointer first. The result is null once the script has released the block.
MonoMaterialPropertyBlock* NativeBlock(MonoObject* block)
{
    struct Layout
    {
        void* vtable;
        void* synchronisation;
        MonoMaterialPropertyBlock* block;
    };
    return reinterpret_cast<Layout*>(block)->block;
}

Facetlang::FastPropertyName Prop(const char* name)
{
    return Facetlang::FastPropertyName(name);
}
} // namespace

TEST_P(MaterialScript, Passes)
{
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(MaterialTests, MaterialScript, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(MaterialScriptTest, GlobalPropertiesAndKeywordsLandInTheGlobalSheet)
{
    // This C# case also runs on its own from the table; here it is run for what it leaves in the
    // global state.
    Run("GlobalsKeywordsAndLevelOfDetail");
    Facetlang::PropertySheet* global = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(2.5F, global->GetFloat(Prop("_ScriptGlobal")));
    // The colour is stored as a vector, so its blue component is read from z.
    EXPECT_EQ(1.0F, global->GetVector(Prop("_ScriptGlobalColor")).z);
    ASSERT_NE(nullptr, global->GetMatrix(Prop("_ScriptGlobalMatrix")));
    EXPECT_EQ(4.0F, global->GetMatrix(Prop("_ScriptGlobalMatrix"))->Get(1, 3));
    const Facetlang::ShaderKeywordSet& keywords = Facetlang::keywords::GetCurrentKeywords();
    // Create also serves as the lookup here: the check relies on it giving the same keyword for
    // the same name that the script used.
    EXPECT_TRUE(keywords.test(Facetlang::keywords::Create("SCRIPT_KEYWORD")));
    EXPECT_FALSE(keywords.test(Facetlang::keywords::Create("SCRIPT_OTHER")));
}

TEST_F(MaterialScriptTest, GlobalTexturesTakeTheirTexGenAndMatrixName)
{
    Run("TexturesAndTheirPlacement");
    Facetlang::PropertySheet* global = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, global);
    Facetlang::TexEnv* env = global->GetTexEnv(Prop("_ScriptGlobalTex"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(3, env->GetTexGen());
    // The texture refers to its matrix by property name, so names are compared here, not matrix
    // values.
    EXPECT_EQ(Prop("_ScriptGlobalMatrix"), env->GetMatrixName());
    EXPECT_EQ(nullptr, global->GetTexEnv(Prop("_NeverSet"))) << "a name without a texture is ignored";
}

TEST_F(MaterialScriptTest, AScriptsRenderQueueCarriesBit31Inside)
{
    MonoObject* wrapper = Run("MakeQueuedMaterial");
    ASSERT_NE(nullptr, wrapper);
    Torvu::Material* material = static_cast<Torvu::Material*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, material);
    // The stored word is 0x80000BB8: 3000 is 0xBB8, with bit 31 set beside it. GetRenderQueue must
    // leave that bit out and give plain 3000.
    EXPECT_EQ(0x80000000U | 3000U, material->GetRenderQueueWord());
    EXPECT_EQ(3000, material->GetRenderQueue());
}

TEST_F(MaterialScriptTest, ABlockTakesTwelveFloatsAndDropsTheThirteenth)
{
    MonoObject* block = Run("MakeBlockWithTwelveFloatsAndOneMore");
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, NativeBlock(block));
    // Twelve floats fill the buffer to exactly kBufferSize, and the thirteenth must leave the
    // length as it was. Run has already checked that the drop raises and logs nothing.
    EXPECT_EQ(MaterialPropertyBlock::kBufferSize, NativeBlock(block)->GetBlock().GetUsedLength());
}

TEST_F(MaterialScriptTest, ABlockIsReleasedOnceAndOutlivesTheScriptWhileADrawHoldsIt)
{
    // Counts are compared as differences because blocks from earlier tests may still be alive.
    const int liveBefore = MonoMaterialPropertyBlock::GetLiveCount();
    MonoObject* block = Run("MakeBlockWithTwelveFloatsAndOneMore");
    ASSERT_NE(nullptr, block);
    // Kept in a local because the managed field is cleared by the release below, while the draw's
    // reference keeps the block itself alive.
    MonoMaterialPropertyBlock* native = NativeBlock(block);
    ASSERT_NE(nullptr, native);
    // A draw of this frame keeps the block.
    native->Retain();

    // The script lets go twice (an explicit release, then the finalizer).
    MonoClass* klass = GetEngineClass("MaterialPropertyBlock");
    MonoMethod* destroy = FindManagedMethod(klass, "DestroyBlock", 1);
    void* arguments[1] = {block};
    MonoObject* exception = nullptr;
    Invoke(destroy, nullptr, arguments, &exception);
    // The first call clears the managed field, so the second finds nothing to release. Without
    // that, the script would also give up the draw's reference.
    Invoke(destroy, nullptr, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(nullptr, NativeBlock(block));
    // Drains the queue first, so that a release still waiting there shows up in the counts below.
    RunQueuedMainThreadCleanups();

    EXPECT_EQ(liveBefore + 1, MonoMaterialPropertyBlock::GetLiveCount()) << "the draw still holds it";
    // The script's reference and the draw's make two; two destroy calls may take off just one.
    EXPECT_EQ(1, native->GetRefCount());
    EXPECT_EQ(MaterialPropertyBlock::kBufferSize, native->GetBlock().GetUsedLength());
    // Drops the last reference, so the native pointer must not be used after this line.
    native->Release();
    EXPECT_EQ(liveBefore, MonoMaterialPropertyBlock::GetLiveCount());
}

TEST_F(MaterialScriptTest, FinalizedBlocksAreFreedOnTheMainThread)
{
    const int liveBefore = MonoMaterialPropertyBlock::GetLiveCount();
    Run("MakeGarbageBlocks");
    // Holds even if some finalizers have already run, since the count falls only when the queue is
    // drained.
    EXPECT_EQ(liveBefore + 3, MonoMaterialPropertyBlock::GetLiveCount());
    // A single collection need not find every unreachable block, so the test retries, but stops
    // after 20 passes instead of hanging.
    for (int attempt = 0; attempt < 20 && MonoMaterialPropertyBlock::GetLiveCount() > liveBefore; attempt++)
    {
        // Earlier passes may have freed some of them already, and blocks of
        // earlier tests may be collected here too.
        const int liveBeforeCollection = MonoMaterialPropertyBlock::GetLiveCount();
        Run("CollectGarbage");
        // Finalizers only queue the releases: nothing was freed off the main
        // thread.
        EXPECT_EQ(liveBeforeCollection, MonoMaterialPropertyBlock::GetLiveCount());
        RunQueuedMainThreadCleanups();
    }
    // Less is allowed as well: with one old block alive before, the count goes from 1 to 4 and may
    // end at 0 if the old one is collected too.
    EXPECT_LE(MonoMaterialPropertyBlock::GetLiveCount(), liveBefore);
}

TEST_F(MaterialScriptTest, MaterialsMadeByScriptsBindTheirWrapper)
{
    const std::set<int> before = LiveObjects();
    MonoObject* wrapper = Run("MakeQueuedMaterial");
    ASSERT_NE(nullptr, wrapper);
    Torvu::Material* material = static_cast<Torvu::Material*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, material);
    // An id absent from the earlier snapshot proves that the wrapper is bound to a new material
    // and not to an existing one.
    EXPECT_EQ(0, before.count(material->GetInstanceID()));
    EXPECT_TRUE(material->GetShader()->IsSupported());
    EXPECT_STREQ("Props", material->GetShader()->GetScriptClassName().c_str());
}

} // namespace material_bindings_tests
