#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/TempFolder.h"

// Resources, asset bundles, the asset utility, text assets and
// reference-counted records, driven from C# in ResourcesTests.dll
// (Tests/Export/Managed/ResourcesTests.cs), which runs against the engine
// assembly as scripts do.

namespace resources_bindings_tests
{
#ifdef RESOURCES_TESTS_AOT_MODULE
extern "C" void* RESOURCES_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef RESOURCES_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(RESOURCES_TESTS_ASSEMBLY, "ResourcesTests.dll", RESOURCES_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(RESOURCES_TESTS_ASSEMBLY, "ResourcesTests.dll", nullptr);
#endif
    return assembly;
}

// The serialized file the asset utility reads, as scripts name it.
const char* const kObjectsFile = "resources-tests/objects";
// A built-in resource of the catalogue, bound to a live text asset.
const char* const kBuiltinName = "TorvuTests/Builtin Text";
const int kBuiltinFileID = 990001;

TextAsset* MakeText(const char* name, const std::string& text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    asset->Reset();
    asset->SetName(name);
    asset->SetScript(text);
    return asset;
}

// The resource folders and a bundle as the tests' C# expects them:
//   "a", "a/b", "ab"          text assets "A", "A/B", "AB"
//   "folder/mixedcase"        text asset "Mixed"
//   "texts/zero"              text asset "Zero" holding "h\xC3\xA9llo\0tail"
//   "go"                      game object "Two" with a Transform and a MeshFilter
//   "order/first"             a destroyed text asset, game object "Holder"
//                             (a Transform only), then text asset "Match"
//   "bundles/test"            the bundle: "cube" the game object, "text" and
//                             "text" again (two assets "First" and "Second"),
//                             main asset "Second"
//   "bundles/nomain"          a bundle with no assets and no main asset
// plus a file of three text assets at kObjectsFile and the built-in resource.
class ResourcesLevel
{
public:
    ResourcesLevel()
        : m_PreviousResources(GetManagerFromContext(ManagerContext::kResourceManager))
        , m_NoUnloader(nullptr)
    {
        m_Objects.reset(new Objects);
        m_Resources = static_cast<ResourceManager*>(Object::Produce(ClassID(ResourceManager)));
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
        ResourceManager::Container& container = m_Resources->GetContainerInternal();
        auto add = [&](const char* path, Object* object)
        { container.insert(std::make_pair(std::string(path), PPtr<Object>(object))); };
        add("a", MakeText("A", "a"));
        add("a/b", MakeText("A/B", "a/b"));
        add("ab", MakeText("AB", "ab"));
        add("folder/mixedcase", MakeText("Mixed", "mixed"));
        add("texts/zero", MakeText("Zero", std::string("h\xC3\xA9llo\0tail", 11)));

        Torvu::GameObject& go = CreateGameObject("Two", "Transform", "MeshFilter", nullptr);
        add("go", &go);

        // Entries of one path keep their order: Load passes the dead one and
        // the one of another type before it finds the match.
        TextAsset* dead = MakeText("Dead", "dead");
        add("order/first", dead);
        DestroyObject(dead);
        add("order/first", &CreateGameObject("Holder", "Transform", nullptr));
        add("order/first", MakeText("Match", "match"));

        m_Bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        m_Bundle->Reset();
        AssetBundle::Container& assets = m_Bundle->GetContainerInternal();
        TextAsset* second = MakeText("Second", "second");
        assets.insert(std::make_pair(std::string("cube"), AssetBundle::AssetInfo(0, 0, PPtr<Object>(&go))));
        assets.insert(
            std::make_pair(std::string("text"), AssetBundle::AssetInfo(0, 0, PPtr<Object>(MakeText("First", "1")))));
        assets.insert(std::make_pair(std::string("text"), AssetBundle::AssetInfo(0, 0, PPtr<Object>(second))));
        m_Bundle->SetMainAssetInternal(AssetBundle::AssetInfo(0, 0, PPtr<Object>(second)));
        add("bundles/test", m_Bundle);
        m_BundleID = m_Bundle->GetInstanceID();

        AssetBundle* noMain = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        noMain->Reset();
        add("bundles/nomain", noMain);
        m_NoMainBundleID = noMain->GetInstanceID();

        if (GetPersistentManager() == nullptr)
            m_OwnPersistentManager.reset(new PathNamePersistentManager(0, 2));
        WriteObjectsFile();
        BindBuiltinResource();
    }

    ~ResourcesLevel()
    {
        GetPersistentManager()->UnloadStream(kObjectsFile);
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_PreviousResources);
        DestroyObject(m_Resources);
        DestroyObject(Object::IDToPointer(m_BundleID));
        DestroyObject(Object::IDToPointer(m_NoMainBundleID));
        m_Objects.reset();
        m_OwnPersistentManager.reset();
    }

    int GetBundleID() const { return m_BundleID; }

private:
    // Three text assets written by our writer and read by scripts by index.
    void WriteObjectsFile()
    {
        SerializedFileWriter writer;
        std::vector<TextAsset*> written = {MakeText("File One", "1"), MakeText("File Two", "2"),
                                           MakeText("File Three", "3")};
        for (TextAsset* asset : written)
            writer.AddObject(*asset);
        const std::string path = m_Temp / "objects";
        ASSERT_TRUE(writer.WriteToFile(path, SerializedFileWriter::kLittleEndian));
        for (TextAsset* asset : written)
            DestroyObject(asset);
        static_cast<PathNamePersistentManager*>(GetPersistentManager())->SetPathRemap(kObjectsFile, path);
    }

    void BindBuiltinResource()
    {
        BuiltinResourceManager& builtins = GetBuiltinResourceManager();
        if (builtins.GetResources().count(kBuiltinName) == 0)
            builtins.RegisterResource(kBuiltinFileID, kBuiltinName, "TextAsset");
        TextAsset* builtin = MakeText(kBuiltinName, "built in");
        GetPersistentManager()->MakeObjectPersistentAtFileID(builtin->GetInstanceID(), kBuiltinFileID, kResourcePath);
    }

    struct Objects
    {
        DestroyNewObjectsOf texts{ClassID(TextAsset)};
        DestroyNewGameObjects gameObjects;
    };

    Object* m_PreviousResources;
    // Bundles are unloaded by the player, which the tests install when they want it.
    ScopedHooks<AssetBundleUnloadHooks> m_NoUnloader;
    TempFolder m_Temp{"torvu-resources"};
    std::unique_ptr<PathNamePersistentManager> m_OwnPersistentManager;
    std::unique_ptr<Objects> m_Objects;
    ResourceManager* m_Resources = nullptr;
    AssetBundle* m_Bundle = nullptr;
    int m_BundleID = 0;
    int m_NoMainBundleID = 0;
};

const ScriptCase kScriptCases[] = {
    {"LoadFindsAMixedCasePath", {}},
    {"LoadAllTakesThePathAndWhatIsBelowIt", {}},
    {"LoadSkipsDeadAndNonMatchingEntries", {}},
    {"GameObjectGivesItsFirstMatchingComponent", {}},
    {"NullTypeRaises", {}},
    {"LoadAssetAtPathFindsNothing", {}},
    {"BuiltinResourceMustBeOfTheType", {}},
    {"CreateEngineObjectByClassName", {}},
    {"ObjectsOfAFileByIndex", {}},
    {"EditorAssetCallsAreRefused",
     {"SaveAsset is not supported in the player!", "SaveAsset is not supported in the player!",
      "AddAssetToSameFile is not supported in the player!"}},
    {"TextEndsAtTheFirstZeroByte", {}},
    {"BundleFindsItsAssets", {}},
    {"BundleWithoutMainAssetGivesNull", {}},
    {"BundleUnloadWithoutPlayerIsRefused", {"AssetBundle.Unload: no player is installed to unload the bundle."}},
    {"DestroyedBundleRaises", {}},
};

class ResourcesScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    ResourcesLevel m_Level;
};
} // namespace

TEST_P(ResourcesScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("ResourcesTests"), GetParam(), ClassID(TextAsset));
}

INSTANTIATE_TEST_SUITE_P(ResourcesTests, ResourcesScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(ResourcesScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("ResourcesTests"), kScriptCases);
}

namespace
{
struct UnloadCall
{
    int bundleID;
    bool unloadAllLoadedObjects;
};
std::vector<UnloadCall> gUnloadCalls;

void RecordUnload(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    gUnloadCalls.push_back({bundle.GetInstanceID(), unloadAllLoadedObjects});
}
} // namespace

// The bundle and the flag reach the player's unloading as they are.
TEST(ResourcesScriptBundle, UnloadGoesToThePlayerWithItsFlag)
{
    ResourcesLevel level;
    static const AssetBundleUnloadHooks kRecord = {&RecordUnload};
    ScopedHooks<AssetBundleUnloadHooks> hooks(&kRecord);
    gUnloadCalls.clear();
    for (MonoBoolean all : {MonoBoolean(1), MonoBoolean(0)})
    {
        void* arguments[1] = {&all};
        CallStatic(TestsAssembly().GetClass("ResourcesProbes"), "UnloadBundle", 1, arguments);
    }
    ASSERT_EQ(2u, gUnloadCalls.size());
    EXPECT_EQ(level.GetBundleID(), gUnloadCalls[0].bundleID);
    EXPECT_TRUE(gUnloadCalls[0].unloadAllLoadedObjects);
    EXPECT_EQ(level.GetBundleID(), gUnloadCalls[1].bundleID);
    EXPECT_FALSE(gUnloadCalls[1].unloadAllLoadedObjects);
}

namespace
{
// A native record that counts its deletions.
class ProbeRecord : public RefCounted
{
public:
    explicit ProbeRecord(int& deletions)
        : m_Deletions(deletions)
    {
    }
    ~ProbeRecord() override { m_Deletions++; }

private:
    int& m_Deletions;
};

MonoObject* WrapRecord(RefCounted* record)
{
    return RefCountedToMonoObjectImpl(record, GetMonoManager()->GetCommonClasses().refCounted);
}

MonoClass* Probes()
{
    return TestsAssembly().GetClass("ResourcesProbes");
}
} // namespace

TEST(ResourcesScriptRefCounted, WrappersCompareByRecord)
{
    int deletions = 0;
    ProbeRecord* first = new ProbeRecord(deletions);
    ProbeRecord* second = new ProbeRecord(deletions);
    MonoObject* a = WrapRecord(first);
    MonoObject* sameAsA = WrapRecord(first);
    MonoObject* other = WrapRecord(second);
    ASSERT_NE(nullptr, a);
    EXPECT_NE(a, sameAsA);
    EXPECT_EQ(2, first->GetManagedRefCount());

    void* arguments[3] = {a, sameAsA, other};
    CallStatic(Probes(), "CompareWrappers", 3, arguments);
    RunQueuedMainThreadCleanups();
    // The probe released a: one managed reference is left, and the native one.
    EXPECT_EQ(1, first->GetManagedRefCount());
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(0, deletions);

    void* last[1] = {sameAsA};
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, last);
    void* otherArgument[1] = {other};
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, otherArgument);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(0, first->GetManagedRefCount());
    first->Release();
    second->Release();
    EXPECT_EQ(2, deletions);
}

namespace
{
void* ReadPointerField(MonoObject* wrapper, MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    EXPECT_NE(nullptr, field) << name;
    void* value = nullptr;
    if (field != nullptr)
        mono_field_get_value(wrapper, field, &value);
    return value;
}
} // namespace

// Wrappers of a subclass with a field of its own (as animation states are)
// keep the record in the field RefCounted declares: making, comparing and
// releasing them all go through m_Ptr and leave the subclass's field alone.
TEST(ResourcesScriptRefCounted, SubclassWrappersUseTheInheritedField)
{
#ifdef RESOURCES_TESTS_AOT_MODULE
    GTEST_SKIP() << "the subclass is made at run time, which needs the JIT";
#endif
    RunQueuedMainThreadCleanups();
    MonoClass* base = GetMonoManager()->GetCommonClasses().refCounted;
    MonoClass* derived = mono_reflection_type_get_class(
        reinterpret_cast<MonoReflectionType*>(CallStatic(Probes(), "DerivedRecordType")));
    ASSERT_NE(nullptr, derived);
    ASSERT_NE(base, derived);
    ASSERT_TRUE(mono_class_is_subclass_of(derived, base, 0));

    int deletions = 0;
    ProbeRecord* first = new ProbeRecord(deletions);
    ProbeRecord* second = new ProbeRecord(deletions);
    MonoObject* a = RefCountedToMonoObjectImpl(first, derived);
    MonoObject* sameAsA = WrapRecord(first);
    MonoObject* other = RefCountedToMonoObjectImpl(second, derived);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(derived, mono_object_get_class(a));
    EXPECT_EQ(static_cast<RefCounted*>(first), ReadPointerField(a, base, "m_Ptr"));
    EXPECT_EQ(nullptr, ReadPointerField(a, derived, "m_Own"));
    EXPECT_EQ(2, first->GetManagedRefCount());
    void* own = &deletions;
    mono_field_set_value(a, mono_class_get_field_from_name(derived, "m_Own"), &own);

    // A subclass wrapper equals a base wrapper of its record; releasing a
    // clears m_Ptr only.
    void* arguments[3] = {a, sameAsA, other};
    CallStatic(Probes(), "CompareWrappers", 3, arguments);
    EXPECT_EQ(nullptr, ReadPointerField(a, base, "m_Ptr"));
    EXPECT_EQ(own, ReadPointerField(a, derived, "m_Own"));
    EXPECT_EQ(1, first->GetManagedRefCount());

    void* last[1] = {sameAsA};
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, last);
    void* otherArgument[1] = {other};
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, otherArgument);
    EXPECT_EQ(0, first->GetManagedRefCount());
    EXPECT_EQ(0, second->GetManagedRefCount());
    EXPECT_EQ(0, deletions);
    first->Release();
    second->Release();
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(0, GetQueuedMainThreadCleanupCount());
}

// Released twice by script, then by the finalizer: the wrapper's reference
// goes back once, and the record with it. On the main thread (the one that
// started the runtime) that happens at once, with nothing left queued.
TEST(ResourcesScriptRefCounted, ReleaseAndFinalizerFreeTheRecordOnce)
{
    RunQueuedMainThreadCleanups();
    int deletions = 0;
    ProbeRecord* record = new ProbeRecord(deletions);
    MonoObject* wrapper = WrapRecord(record);
    record->Release();
    EXPECT_EQ(0, deletions);
    void* arguments[1] = {wrapper};
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, arguments);
    EXPECT_EQ(0, GetQueuedMainThreadCleanupCount());
    EXPECT_EQ(1, deletions);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(1, deletions);
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, arguments);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(1, deletions);
}

// Off the main thread (the finalizer's thread) the release waits for the
// main thread's clean-up queue.
TEST(ResourcesScriptRefCounted, ReleaseOffTheMainThreadWaitsForIt)
{
    RunQueuedMainThreadCleanups();
    int deletions = 0;
    ProbeRecord* record = new ProbeRecord(deletions);
    MonoObject* wrapper = WrapRecord(record);
    record->Release();
    void* arguments[1] = {wrapper};
    CallStatic(Probes(), "ReleaseOnAnotherThread", 1, arguments);
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, GetQueuedMainThreadCleanupCount());
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(1, deletions);
    // The wrapper is released: its finalizer, later, gives nothing back again.
    CallStatic(Probes(), "ReleaseTwiceThenFinalize", 1, arguments);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(1, deletions);
}

} // namespace resources_bindings_tests
