#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Mono/AssemblyDigests.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

// The runtime started on a data folder of our own, holding assemblies that
// its digest file lists, does not list, or lists with other contents, and
// named pipes in place of files the runtime would read. Every assembly the
// runtime takes from the folder, by path or by name, passes the same checks;
// nothing it takes from there may leave it waiting on a pipe.
namespace
{
const char* const kUnlisted = "no digest recorded in AssemblyDigests.txt";
const char* const kMismatch = "its contents do not match the digest recorded in AssemblyDigests.txt";

std::unique_ptr<TempFolder> gFolder;
std::string gData;

std::string DataPath(const std::string& name)
{
    return AppendPathName(gData, name);
}

// What a refusal adds: a recompiled assembly most often means a stale folder.
std::string Stale()
{
    return "; the data folder " + gData + " is stale: rebuild it with torvu-databuilder " + gData;
}

std::string FlipMiddleByte(std::string bytes)
{
    bytes[bytes.size() / 2] ^= 0x5a;
    return bytes;
}

class DataFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMonoClasses}, kObjectModelComplete);
        gFolder.reset(new TempFolder("torvu-data-assemblies"));
        gData = gFolder->MakeFolder("Data");
        ASSERT_FALSE(gData.empty());

        std::string digests;
        auto copy = [&digests](const std::string& from, const std::string& name, bool listed)
        {
            const std::string bytes = TempFolder::ReadFile(AppendPathName(from, name));
            ASSERT_FALSE(bytes.empty()) << name;
            TempFolder::WriteFile(DataPath(name), bytes);
            if (listed)
                digests += AssemblyDigestLine(name, bytes);
        };
        copy(TORVU_TEST_ENGINE_DATA_DIR, "TorvuEngine.dll", true);
        copy(TORVU_TEST_ENGINE_DATA_DIR, "TorvuEngine.dll.mdb", true);
        copy(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "HelperUser.dll", true);
        copy(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "HelperUser.dll.mdb", true);
        copy(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "ListedHelper.dll", true);
        copy(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "UnlistedHelper.dll", false);
        copy(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "DamagedHelper.dll", true);
        TempFolder::WriteFile(DataPath("DamagedHelper.dll"),
                              FlipMiddleByte(TempFolder::ReadFile(DataPath("DamagedHelper.dll"))));
        // The script language's library, listed but damaged, and its
        // companion a pipe; debug symbols that are a pipe.
        const std::string boo =
            TempFolder::ReadFile(AppendPathName(TORVU_TEST_DATA_FOLDER_ASSEMBLIES, "UnlistedHelper.dll"));
        digests += AssemblyDigestLine("Boo.Lang.dll", boo);
        TempFolder::WriteFile(DataPath("Boo.Lang.dll"), FlipMiddleByte(boo));
        ASSERT_TRUE(MakeNamedPipe(DataPath("TorvuScript.Lang.dll")));
        ASSERT_TRUE(MakeNamedPipe(DataPath("ListedHelper.dll.mdb")));
        // The runtime's own class library, which it must never take from here.
        TempFolder::WriteFile(DataPath("mscorlib.dll"), "MZ not the class library");
        TempFolder::WriteFile(DataPath("AssemblyDigests.txt"), digests);

        ASSERT_TRUE(StartTestRuntime(gData));
    }

    void TearDown() override { gFolder.reset(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment());

struct CallResult
{
    bool returned = false;
    int value = 0;
    std::string output;
};

// Runs the action on a thread of the runtime's while guarding against a wait
// on the pipe (RunWithoutWaitingOnPipe runs it on a thread of its own).
bool RunInRuntimeWithoutWaitingOnPipe(const std::string& pipe, const std::function<void()>& action)
{
    return RunWithoutWaitingOnPipe(pipe,
                                   [&]
                                   {
                                       MonoThread* thread = mono_thread_attach(mono_get_root_domain());
                                       action();
                                       mono_thread_detach(thread);
                                   });
}

CallResult CallHelperUser(MonoImage* image, const char* method, const std::string& pipe)
{
    CallResult result;
    MonoClass* klass = mono_class_from_name(image, "", "HelperUser");
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, 0) : nullptr;
    if (found == nullptr)
        return result;
    StdoutCapture output;
    const bool finished =
        RunInRuntimeWithoutWaitingOnPipe(pipe,
                                         [&]
                                         {
                                             MonoObject* exception = nullptr;
                                             MonoObject* value =
                                                 mono_runtime_invoke(found, nullptr, nullptr, &exception);
                                             if (exception == nullptr && value != nullptr)
                                             {
                                                 result.returned = true;
                                                 result.value = *static_cast<int*>(mono_object_unbox(value));
                                             }
                                         });
    result.output = output.Stop();
    if (!finished)
        result.output += "(waited on the pipe)";
    return result;
}
} // namespace

TEST(DataFolderAssemblies, ReferencedAssembliesLoadOnlyWhenTheirDigestsMatch)
{
    StdoutCapture loading;
    MonoAssembly* user = LoadAssemblyWrapper(nullptr, 0, DataPath("HelperUser.dll").c_str());
    EXPECT_EQ("", loading.Stop());
    ASSERT_NE(nullptr, user);
    MonoImage* image = mono_assembly_get_image(user);
    // Nothing the runtime derives from the image's name leads into the folder.
    EXPECT_EQ("/dev/null/HelperUser.dll", std::string(mono_image_get_filename(image)));

    // The listed library loads; its debug symbols, a pipe, are left out.
    const CallResult listed = CallHelperUser(image, "UseListed", DataPath("ListedHelper.dll.mdb"));
    EXPECT_TRUE(listed.returned) << listed.output;
    EXPECT_EQ(7, listed.value);
    EXPECT_EQ("Failed loading the debug symbols " + DataPath("ListedHelper.dll") + ".mdb: it is not a regular file\n",
              listed.output);

    struct Case
    {
        const char* method;
        const char* assembly;
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"UseUnlisted", "UnlistedHelper", "UnlistedHelper.dll", kUnlisted},
                          Case{"UseDamaged", "DamagedHelper", "DamagedHelper.dll", kMismatch}})
    {
        SCOPED_TRACE(c.method);
        const CallResult refused = CallHelperUser(image, c.method, DataPath("ListedHelper.dll.mdb"));
        EXPECT_FALSE(refused.returned);
        EXPECT_NE(std::string::npos,
                  refused.output.find("Failed loading assembly " + DataPath(c.file) + ": " + c.reason + Stale() + "\n"))
            << refused.output;
        MonoAssemblyName* name = mono_assembly_name_new(c.assembly);
        EXPECT_EQ(nullptr, mono_assembly_loaded(name));
        mono_assembly_name_free(name);
    }
}

TEST(DataFolderAssemblies, ScriptLanguageLibrariesAreCheckedLikeTheRest)
{
    StdoutCapture output;
    EXPECT_TRUE(RunInRuntimeWithoutWaitingOnPipe(DataPath("TorvuScript.Lang.dll"), [] { LoadReferencedDLLs(); }))
        << "waited on the pipe";
    const std::string text = output.Stop();
    EXPECT_NE(std::string::npos,
              text.find("Failed loading assembly " + DataPath("Boo.Lang.dll") + ": " + kMismatch + Stale() + "\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("Failed loading assembly " + DataPath("TorvuScript.Lang.dll") + ": it is not a regular file\n"))
        << text;
}

TEST(DataFolderAssemblies, TheClassLibraryNeverComesFromTheDataFolder)
{
    ASSERT_TRUE(IsMonoInitialized());
    const std::string corlib = mono_image_get_filename(mono_get_corlib());
    EXPECT_EQ(std::string::npos, corlib.find(gData)) << corlib;
}

TEST(DataFolderAssemblies, TheEngineAssemblyPassesItsStartUpCheck)
{
    StdoutCapture output;
    EXPECT_TRUE(CheckEngineAssembly());
    EXPECT_EQ("", output.Stop());
}
