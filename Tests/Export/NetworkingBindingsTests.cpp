#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Generated/Networking.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tests/Export/ScriptTestSupport.h"

// The inert networking API, driven from C# in NetworkingTests.dll
// (Tests/Export/Managed/NetworkingTests.cs), which runs against the engine
// assembly as scripts do; and the ping record's release, which the finalizer
// thread and script calls may both ask for.

namespace networking_bindings_tests
{
#ifdef NETWORKING_TESTS_AOT_MODULE
extern "C" void* NETWORKING_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef NETWORKING_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(NETWORKING_TESTS_ASSEMBLY, "NetworkingTests.dll", NETWORKING_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(NETWORKING_TESTS_ASSEMBLY, "NetworkingTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"ViewIDCopiesNeverCompareEqual", {}},
    {"PlayersCompareByIndex", {}},
    {"ListsAreEmptyArraysNotNull", {}},
    {"FixedResults", {}},
    {"PingNeverCompletes", {}},
    {"PingDestroyIsIdempotent", {}},
    {"RequiredReferencesRaise", {}},
    {"BitStreamNeedsItsNativeStream", {}},
    {"BitStreamWithAStreamChangesNothing", {}},
};

class NetworkingScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    DestroyNewGameObjects m_GameObjects;
};

MonoClass* Probes()
{
    return TestsAssembly().GetClass("NetworkingProbes");
}

// Field 1 of a managed Ping: its record.
void* PingRecordOf(MonoObject* ping)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(ping), "m_Ptr");
    EXPECT_NE(nullptr, field);
    void* record = nullptr;
    if (field != nullptr)
        mono_field_get_value(ping, field, &record);
    return record;
}
} // namespace

TEST_P(NetworkingScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("NetworkingTests"), GetParam(), ClassID(GameObject));
}

INSTANTIATE_TEST_SUITE_P(NetworkingTests, NetworkingScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(NetworkingScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("NetworkingTests"), kScriptCases);
}

// The record is made not done with time -1, and destroying it clears field 1
// so that a second destroy (the finalizer after the script) does nothing.
TEST(NetworkingPingRecord, DestroyClearsTheFieldAndIsSafeTwice)
{
    const int live = GetLivePingRecordCount();
    MonoObject* ping = CallStatic(Probes(), "NewPing");
    ASSERT_NE(nullptr, ping);
    ASSERT_NE(nullptr, PingRecordOf(ping));
    EXPECT_EQ(live + 1, GetLivePingRecordCount());
    EXPECT_EQ(0, Ping_Get_Custom_PropIsDone(ping));
    EXPECT_EQ(-1, Ping_Get_Custom_PropTime(ping));

    Ping_CUSTOM_DestroyPing(ping);
    EXPECT_EQ(nullptr, PingRecordOf(ping));
    EXPECT_EQ(live, GetLivePingRecordCount());
    Ping_CUSTOM_DestroyPing(ping);
    EXPECT_EQ(nullptr, PingRecordOf(ping));
    EXPECT_EQ(live, GetLivePingRecordCount());
    EXPECT_EQ(0, Ping_Get_Custom_PropIsDone(ping));
    EXPECT_EQ(-1, Ping_Get_Custom_PropTime(ping));
    // No wrapper at all: nothing to destroy, nothing to read.
    Ping_CUSTOM_DestroyPing(nullptr);
    EXPECT_EQ(0, Ping_Get_Custom_PropIsDone(nullptr));
}

// Destroys racing from several threads (attached to the runtime, as the
// finalizer's is) free the record exactly once.
TEST(NetworkingPingRecord, RacingDestroysFreeOnce)
{
    const int live = GetLivePingRecordCount();
    MonoDomain* domain = mono_domain_get();
    for (int round = 0; round < 50; round++)
    {
        MonoObject* ping = CallStatic(Probes(), "NewPing");
        ASSERT_NE(nullptr, ping);
        std::atomic<bool> go(false);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; i++)
        {
            threads.emplace_back(
                [&]
                {
                    MonoThread* attached = mono_thread_attach(domain);
                    while (!go.load())
                        std::this_thread::yield();
                    Ping_CUSTOM_DestroyPing(ping);
                    mono_thread_detach(attached);
                });
        }
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(nullptr, PingRecordOf(ping));
        EXPECT_EQ(live, GetLivePingRecordCount());
    }
}

// Pings destroyed by script (some twice) and pings only the finalizer
// destroys: once the finalizers have run, every record is freed, none twice.
TEST(NetworkingPingRecord, ScriptsAndFinalizersFreeEveryRecordOnce)
{
    // Pings dropped by earlier tests go first.
    CallStatic(Probes(), "CollectGarbage");
    const int live = GetLivePingRecordCount();
    int count = 64;
    void* arguments[1] = {&count};
    CallStatic(Probes(), "DropPings", 1, arguments);
    EXPECT_EQ(live, GetLivePingRecordCount());
}

// The classes the runtime looks up at start-up are in the engine assembly, and
// the built-in scripts resolve to behaviours there, as MonoScript finds them
// (by assembly identifier, namespace and class name).
TEST(NetworkingEngineClasses, TheRuntimesLookupsResolve)
{
    MonoManager* manager = GetMonoManagerPtr();
    ASSERT_NE(nullptr, manager);
    const CommonMonoClasses& common = manager->GetCommonClasses();
    const std::pair<const char*, MonoClass*> looked[] = {
        {"HostData", common.hostData},
        {"BitStream", common.bitStream},
        {"NetworkPlayer", common.networkPlayer},
        {"NetworkViewID", common.networkViewID},
        {"NetworkMessageInfo", common.networkMessageInfo},
        {"DetailPrototype", common.detailPrototype},
        {"TreePrototype", common.treePrototype},
        {"TreeInstance", common.treeInstance},
        {"SplatPrototype", common.splatPrototype},
    };
    for (const auto& entry : looked)
        EXPECT_NE(nullptr, entry.second) << entry.first;
    // They cross internal calls with the native layout.
    ASSERT_NE(nullptr, common.networkViewID);
    ASSERT_NE(nullptr, common.networkPlayer);
    EXPECT_EQ(int(sizeof(NetworkViewID)), mono_class_value_size(common.networkViewID, nullptr));
    EXPECT_EQ(int(sizeof(NetworkPlayer)), mono_class_value_size(common.networkPlayer, nullptr));

    for (const char* name : {"Terrain", "ViewArea", "BoundingVolumeArea"})
    {
        MonoClass* klass = manager->GetMonoClassWithAssemblyIdentifier(name, "TorvuEngine", "Torvu Engine Special");
        ASSERT_NE(nullptr, klass) << name;
        EXPECT_TRUE(mono_class_is_subclass_of(klass, common.monoBehaviour, 0)) << name;
    }

    // The terrain hooks are there and do nothing.
    for (MonoMethod* method : {common.cullAllTerrains, common.cullAllTerrainsShadowCaster})
    {
        ASSERT_NE(nullptr, method);
        int cullingMask = -1;
        void* arguments[1] = {&cullingMask};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        EXPECT_EQ(nullptr, exception);
    }
}

} // namespace networking_bindings_tests
