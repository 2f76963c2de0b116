/*
 * Checks the state that the process-wide start of the Mono runtime leaves behind: assembly paths,
 * root domain, wrapper hooks and the low-level assembly loader. The runtime must already be
 * running, as the first test asserts, and the tests share it. A further start or a domain unload
 * is therefore expected to leave that state as it was.
 */
#include <string>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>

#include "Runtime/BaseClasses/ManagedWrapperHooks.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_runtime_startup_tests
{
TEST(MonoRuntimeStartup, PointsTheRuntimeAtTheDataFolder)
{
    ASSERT_TRUE(IsMonoInitialized());
    const std::string data = GetEngineDataFolder();
    // Asserted first, because comparing a string with a null character pointer is undefined.
    ASSERT_NE(nullptr, gAssemblyPaths[0]);
    ASSERT_NE(nullptr, gAssemblyPaths[1]);
    EXPECT_EQ(data, gAssemblyPaths[0]);
    EXPECT_EQ(data, gAssemblyPaths[1]);
    EXPECT_EQ(nullptr, gAssemblyPaths[2]);
    EXPECT_EQ(AppendPathName(data, "TorvuEngine.dll"), gTorvuEngineDLL);
    EXPECT_EQ(AppendPathName(data, "TorvuDomainLoad.exe"), gMonoDomainLoadDLL);
    EXPECT_STREQ("TorvuEngine", kEngineNameSpace);
    EXPECT_STREQ("TorvuEditor", kEditorNameSpace);
    EXPECT_NE(nullptr, mono_get_root_domain());
    EXPECT_EQ(mono_get_root_domain(), mono_domain_get());
}

TEST(MonoRuntimeStartup, InstallsTheManagedWrapperHooks)
{
    const ManagedWrapperHooks* hooks = GetInstalledHooks<ManagedWrapperHooks>();
    ASSERT_NE(nullptr, hooks);
    EXPECT_NE(nullptr, hooks->createPinnedHandle);
    EXPECT_NE(nullptr, hooks->freeHandle);
    EXPECT_NE(nullptr, hooks->clearNativePointer);
}

TEST(MonoRuntimeStartup, StartsOnlyOnce)
{
    const std::string engine = gTorvuEngineDLL;
    // A repeated start reports success but ignores its folders, so the engine path must not move
    // to the new one.
    EXPECT_TRUE(InitializeMonoFromMain("/elsewhere", "/elsewhere"));
    EXPECT_EQ(engine, gTorvuEngineDLL);
}

TEST(MonoRuntimeStartup, DomainLoaderRecordsTheCurrentDomain)
{
    // Cleared so that a domain recorded earlier cannot satisfy the check.
    gCreatedDomain = nullptr;
    RegisterDomainAndLoadAssemblies(0);
    EXPECT_EQ(mono_domain_get(), gCreatedDomain);
    // The root domain is the only one and never unloads.
    DoUnloadDomain(mono_domain_get());
    DoUnloadDomain(nullptr);
    EXPECT_EQ(mono_get_root_domain(), mono_domain_get());
}

TEST(MonoRuntimeStartup, UnreadableAssembliesAreSilentRejectedOnesAreNamed)
{
    StdoutCapture missing;
    // With no bytes given, the loader reads the file at the path itself.
    EXPECT_EQ(nullptr, LoadAssemblyWrapper(nullptr, 0, "/nonexistent/Nothing.dll"));
    EXPECT_EQ("", missing.Stop());

    const char garbage[] = "not an assembly";
    StdoutCapture rejected;
    // With bytes given, the path serves as the name in the message, so no such file has to exist.
    EXPECT_EQ(nullptr, LoadAssemblyWrapper(garbage, sizeof(garbage), "/nonexistent/Garbage.dll"));
    EXPECT_EQ("Failed loading assembly /nonexistent/Garbage.dll\n", rejected.Stop());

    EXPECT_NE(nullptr, LoadAssemblyWrapper(nullptr, 0, gTorvuEngineDLL.c_str()));
}

} // namespace mono_runtime_startup_tests
