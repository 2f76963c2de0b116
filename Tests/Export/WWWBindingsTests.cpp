#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures/Web/WebArchiveWriter.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/Generated/Utils.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Web/TorvuWebStream.h"
#include "Runtime/Web/WWW.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LocalHttpServer.h"
#include "Tests/TestSupport/LogCapture.h"

// The download class's internal calls and managed members, driven from C# in
// WWWScriptTests.dll (Tests/Export/Managed/WWWScriptTests.cs) against a
// server on 127.0.0.1.

namespace www_bindings_tests
{
#ifdef WWW_SCRIPT_TESTS_AOT_MODULE
extern "C" void* WWW_SCRIPT_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef WWW_SCRIPT_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(WWW_SCRIPT_TESTS_ASSEMBLY, "WWWScriptTests.dll", WWW_SCRIPT_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(WWW_SCRIPT_TESTS_ASSEMBLY, "WWWScriptTests.dll", nullptr);
#endif
    return assembly;
}

const char* const kNotCompleted = "You are trying to load data from a www stream which has not completed the "
                                  "download yet.\nYou need to yield the download or wait until isDone returns true.";

// The file names inside the served archives: memory streams of the
// persistent manager once a bundle is made from them.
const char* const kBundleFile = "CAB-served-bundle";
const char* const kPlainFile = "CAB-served-text";
// The second file of an archive whose first file is kBundleFile again.
const char* const kExtraFile = "CAB-served-extra";

// A 4 x 2 PNG: bottom row red, green, blue, white; top row black.
std::string PngBody()
{
    uint8_t pixels[2][4][3] = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    ImageReference image(4, 2, 4 * 3, kTexFormatRGB24, pixels);
    std::vector<uint8_t> png;
    EXPECT_TRUE(ConvertImageToPNGBuffer(image, png));
    return std::string(png.begin(), png.end());
}

// A serialized file whose file ID 1 is an asset bundle named `bundleName`
// (or, with null, a text asset), with a text asset after it.
std::string SerializedFile(const char* bundleName)
{
    SerializedFileWriter writer;
    std::vector<Object*> made;
    if (bundleName != nullptr)
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        bundle->SetName(bundleName);
        made.push_back(bundle);
        writer.AddObject(*bundle, 1);
    }
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    text->SetName("greeting");
    text->SetScriptDontDirty("hello from the archive");
    made.push_back(text);
    writer.AddObject(*text, bundleName != nullptr ? 2 : 1);

    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    for (Object* object : made)
        DestroyObject(object);
    return std::string(bytes.begin(), bytes.end());
}

std::string Archive(const char* fileName, const std::string& file)
{
    WebArchiveOptions options;
    options.files = {{fileName, file}};
    return BuildWebArchive(options);
}

std::string Archive(const std::vector<WebArchiveFile>& files)
{
    WebArchiveOptions options;
    options.files = files;
    return BuildWebArchive(options);
}

// The native download of a managed WWW (its first field).
WWW* NativeDownload(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    WWW* www = nullptr;
    mono_field_get_value(managed, mono_class_get_field_from_name(mono_object_get_class(managed), "m_Ptr"), &www);
    return www;
}

MonoString* NewString(const std::string& text)
{
    return MonoStringNew(text);
}

// One server for the whole suite: the paths the C# tests fetch, and a gate
// that holds each answer of "/gated" until the next OpenGate (at most 20 s).
class WWWServerFixture
{
public:
    WWWServerFixture()
    {
        m_Server.ServeBody("/text", "h\xC3\xA9llo, world");
        m_Server.ServePostEcho("/echo");
        m_Server.ServeBody("/png", PngBody(), true, "image/png");
        m_Server.ServeBody("/bundle", Archive(kBundleFile, SerializedFile("served bundle")));
        m_Server.ServeBody("/archive-without-bundle", Archive(kPlainFile, SerializedFile(nullptr)));
        m_Server.ServeBody("/bundle-again-with-extra", Archive({{kBundleFile, SerializedFile("served bundle")},
                                                                {kExtraFile, SerializedFile(nullptr)}}));
        m_Server.Handle("/gated",
                        [this](const LocalHttpServer::Request&, LocalHttpServer::Response& response)
                        {
                            std::unique_lock<std::mutex> lock(m_GateMutex);
                            const int arrived = m_GateOpenings;
                            m_GateArrivals++;
                            m_GateWake.notify_all();
                            m_GateWake.wait_for(lock, std::chrono::seconds(20),
                                                [this, arrived] { return m_GateOpenings != arrived; });
                            response.body = "gated body";
                        });
        m_Started = m_Server.Start();
    }

    ~WWWServerFixture() { OpenGate(); }

    bool Started() const { return m_Started; }
    LocalHttpServer& Server() { return m_Server; }

    // Answers that reached the gate so far.
    int GateArrivals()
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        return m_GateArrivals;
    }

    // Until `count` answers reached the gate (at most 20 s).
    bool WaitForGateArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(m_GateMutex);
        return m_GateWake.wait_for(lock, std::chrono::seconds(20), [this, count] { return m_GateArrivals >= count; });
    }

    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_GateMutex);
            m_GateOpenings++;
        }
        m_GateWake.notify_all();
    }

private:
    std::mutex m_GateMutex;
    std::condition_variable m_GateWake;
    int m_GateOpenings = 0;
    int m_GateArrivals = 0;
    // Declared last: stopped (and its handlers joined) before the gate goes.
    LocalHttpServer m_Server;
    bool m_Started = false;
};

WWWServerFixture* gServer = nullptr;

// The suite's server, the test assembly's behaviour known as a script, a
// persistent manager for the archives' files, and what a test made
// destroyed after it.
class WWWTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gServer = new WWWServerFixture(); }

    static void TearDownTestSuite()
    {
        delete gServer;
        gServer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(gServer->Started());
        void* arguments[1] = {NewString(gServer->Server().Url(""))};
        CallStatic(Probes(), "SetBaseUrl", 1, arguments);

        if (GetPersistentManager() == nullptr)
            m_Manager.reset(new PathNamePersistentManager(0, 2));

        m_Script = AddScriptAsset(TestsAssembly(), "WWWFetcher");
        ASSERT_NE(nullptr, m_Script);
        m_Objects.reset(new Objects);
    }

    void TearDown() override
    {
        // The archives' files live in their streams: unregistered before the
        // bundles that keep the streams go.
        if (PersistentManager* persistent = GetPersistentManager())
        {
            persistent->UnloadStream(kBundleFile);
            persistent->UnloadStream(kPlainFile);
            persistent->UnloadStream(kExtraFile);
        }
        m_Objects.reset();
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
        RunQueuedMainThreadCleanups();
        m_Manager.reset();
        gServer->OpenGate();
    }

    static MonoClass* Probes() { return TestsAssembly().GetClass("WWWProbes"); }

    // One frame as far as a coroutine waiting for a download sees it.
    static void RunFrame()
    {
        GetTimeManager()->Update();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }

    static bool Resumed()
    {
        MonoObject* result = CallStatic(Probes(), "Resumed");
        return result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
    }

    struct Objects
    {
        DestroyNewObjectsOf bundles{ClassID(AssetBundle)};
        DestroyNewObjectsOf textures{ClassID(Texture2D)};
        DestroyNewObjectsOf texts{ClassID(TextAsset)};
        DestroyNewGameObjects gameObjects;
    };

    std::unique_ptr<PathNamePersistentManager> m_Manager;
    MonoScript* m_Script = nullptr;
    std::unique_ptr<Objects> m_Objects;
};

const ScriptCase kScriptCases[] = {
    {"TextBytesAndSizeOfAFinishedDownload", {}},
    {"PostedBodyAndHeadersReachTheServer", {}},
    {"RefusedRequestsAreDoneWithTheirError", {}},
    {"TextureFromAPngBody", {}},
    {"AssetBundleFromAnArchive", {}},
    {"ArchiveWithoutABundleGivesAnEmptyOne", {}},
    {"DataThatIsNoArchiveGivesNoBundle", {"Failed to load asset bundle"}},
    {"DisposedDownloadRaisesAndReportsCancelled", {}},
    {"UnfinishedDownloadReadsAsEmpty", {kNotCompleted, kNotCompleted, kNotCompleted, kNotCompleted}},
    {"AudioClipsFromDownloads", {}},
    {"GetURLReturnsTheBody", {}},
};

class WWWScript : public WWWTest, public ::testing::WithParamInterface<ScriptCase>
{
};
} // namespace

TEST_P(WWWScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("WWWScriptTests"), GetParam(), ClassID(Texture2D));
}

INSTANTIATE_TEST_SUITE_P(WWWScriptTests, WWWScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(WWWScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("WWWScriptTests"), kScriptCases);
}

// A coroutine that yields a download is not resumed while the download runs,
// and is resumed in the first frame after it ended.
TEST_F(WWWTest, ACoroutineYieldingADownloadResumesOnceItIsDone)
{
    const int arrivals = gServer->GateArrivals();
    void* arguments[1] = {NewString(gServer->Server().Url("/gated"))};
    ASSERT_NE(nullptr, CallStatic(Probes(), "StartFetch", 1, arguments));
    WWW* www = NativeDownload(CallStatic(Probes(), "CurrentFetch"));
    ASSERT_NE(nullptr, www);
    ASSERT_TRUE(gServer->WaitForGateArrivals(arrivals + 1));

    for (int frame = 0; frame < 3; frame++)
        RunFrame();
    EXPECT_FALSE(Resumed()) << "resumed before the download ended";

    gServer->OpenGate();
    ASSERT_TRUE(www->BlockUntilDone(30.0));
    ASSERT_TRUE(www->IsDone());
    RunFrame();
    ASSERT_TRUE(Resumed());
    MonoObject* text = CallStatic(Probes(), "ResumedText");
    EXPECT_EQ("gated body", MonoStringToCpp(reinterpret_cast<MonoString*>(text)));
}

// Stopping the behaviour's coroutines while one waits for a download drops
// the wait and its reference on the download.
TEST_F(WWWTest, StoppingTheCoroutinesDropsTheWait)
{
    const int arrivals = gServer->GateArrivals();
    void* arguments[1] = {NewString(gServer->Server().Url("/gated"))};
    MonoObject* fetcher = CallStatic(Probes(), "StartFetch", 1, arguments);
    ASSERT_NE(nullptr, fetcher);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(GetWrapperCachedPtr(fetcher));
    ASSERT_NE(nullptr, behaviour);

    ASSERT_TRUE(gServer->WaitForGateArrivals(arrivals + 1));
    behaviour->StopAllCoroutines();
    gServer->OpenGate();
    WWW* www = NativeDownload(CallStatic(Probes(), "CurrentFetch"));
    ASSERT_NE(nullptr, www);
    ASSERT_TRUE(www->BlockUntilDone(30.0));
    LogCapture log;
    RunFrame();
    RunFrame();
    EXPECT_FALSE(Resumed());
    // A poll left scheduled would try to resume the stopped coroutine.
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Headers cross as alternating names and values; the last element of an odd
// array has no value and is dropped.
TEST_F(WWWTest, AHeadersArrayOfOddLengthDropsItsLastElement)
{
    MonoClass* wwwClass = GetEngineClass("WWW");
    ASSERT_NE(nullptr, wwwClass);
    MonoObject* managed = mono_object_new(mono_domain_get(), wwwClass);
    MonoArray* headers = mono_array_new(mono_domain_get(), mono_get_string_class(), 5);
    const char* texts[] = {"X-First", "one", "X-Second", "two", "X-Dangling"};
    for (int i = 0; i < 5; i++)
        mono_array_setref(headers, i, NewString(texts[i]));
    MonoArray* body = mono_array_new(mono_domain_get(), mono_get_byte_class(), 2);
    mono_array_set(body, uint8_t, 0, 'o');
    mono_array_set(body, uint8_t, 1, 'k');

    WWW_CUSTOM_InitWWW(managed, NewString(gServer->Server().Url("/echo")), body, headers);
    WWW* www = NativeDownload(managed);
    ASSERT_NE(nullptr, www);
    ASSERT_TRUE(www->BlockUntilDone(30.0));
    EXPECT_EQ("", www->GetError());

    LocalHttpServer::Request request;
    ASSERT_TRUE(gServer->Server().LastRequest("/echo", request));
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("ok", request.body);
    EXPECT_EQ("one", request.Header("X-First"));
    EXPECT_EQ("two", request.Header("X-Second"));
    EXPECT_FALSE(request.HasHeader("X-Dangling"));

    WWW_CUSTOM_DestroyWWW(managed);
    EXPECT_EQ(nullptr, NativeDownload(managed));
}

// The asset bundle made from an archive keeps the archive, and the archive
// remembers the bundle.
TEST_F(WWWTest, TheBundleHoldsItsArchive)
{
    void* arguments[1] = {NewString("/bundle")};
    MonoObject* wrapper = CallStatic(Probes(), "BundleOf", 1, arguments);
    ASSERT_NE(nullptr, wrapper);
    AssetBundle* bundle = static_cast<AssetBundle*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, bundle);
    TorvuWebStream* stream = bundle->GetWebStream();
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(bundle->GetInstanceID(), stream->GetAssetBundleID());
    EXPECT_EQ("served bundle", std::string(bundle->GetName()));
    // The text asset of file ID 2 reads from the archive's memory.
    int textID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(kBundleFile, 2);
    TextAsset* text = dynamic_cast<TextAsset*>(static_cast<Object*>(PPtr<Object>(textID)));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("hello from the archive", text->GetScript());
}

// A second archive whose first file is the one a live bundle came from gives
// that bundle, which keeps its own archive: the second archive's other files
// are not left registered in memory that goes with the second download.
TEST_F(WWWTest, ABundleKeepingAnotherArchiveLeavesNoFileOfThisOne)
{
    void* arguments[1] = {NewString("/bundle")};
    MonoObject* first = CallStatic(Probes(), "BundleOf", 1, arguments);
    ASSERT_NE(nullptr, first);
    AssetBundle* bundle = static_cast<AssetBundle*>(GetWrapperCachedPtr(first));
    ASSERT_NE(nullptr, bundle);
    TorvuWebStream* kept = bundle->GetWebStream();
    ASSERT_NE(nullptr, kept);

    arguments[0] = NewString("/bundle-again-with-extra");
    MonoObject* managed = CallStatic(Probes(), "NewDownload", 1, arguments);
    WWW* www = NativeDownload(managed);
    ASSERT_NE(nullptr, www);
    ASSERT_TRUE(www->BlockUntilDone(30.0));
    ASSERT_NE(nullptr, www->GetWebStream());
    ASSERT_TRUE(www->GetWebStream()->IsReady());

    MonoObject* second = WWW_Get_Custom_PropAssetBundle(managed);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(bundle, GetWrapperCachedPtr(second));
    EXPECT_EQ(kept, bundle->GetWebStream());
    EXPECT_EQ(bundle->GetInstanceID(), www->GetWebStream()->GetAssetBundleID());
    // Asked again: the same bundle, still nothing registered.
    EXPECT_EQ(second, WWW_Get_Custom_PropAssetBundle(managed));

    // The download and its archive go; the extra file must not be read from
    // their memory (the sanitizer builds would see it).
    WWW_CUSTOM_DestroyWWW(managed);
    PersistentManager* persistent = GetPersistentManager();
    EXPECT_EQ(0, persistent->CountObjectIDsAtPath(kExtraFile));
    const int extraTextID = persistent->GetInstanceIDFromPathAndFileID(kExtraFile, 1);
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>(extraTextID)));
    // The bundle's own file still reads from the archive it keeps.
    const int textID = persistent->GetInstanceIDFromPathAndFileID(kBundleFile, 2);
    TextAsset* text = dynamic_cast<TextAsset*>(static_cast<Object*>(PPtr<Object>(textID)));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("hello from the archive", text->GetScript());
}

// The finalizer calls DestroyWWW on the runtime's finalizer thread: the
// release then waits for the main thread; and whoever comes second (Dispose
// or the finalizer) finds nothing left to release.
TEST_F(WWWTest, DestroyOffTheMainThreadQueuesTheReleaseOnce)
{
    RunQueuedMainThreadCleanups();
    MonoObject* managed = CallStatic(Probes(), "NewDownload", 1, std::vector<void*>{NewString("/text")}.data());
    ASSERT_NE(nullptr, NativeDownload(managed));
    uint32_t pin = mono_gchandle_new(managed, 1);

    // Only the first field is touched there, and the object is pinned.
    std::thread finalizer([managed] { WWW_CUSTOM_DestroyWWW(managed); });
    finalizer.join();
    EXPECT_EQ(nullptr, NativeDownload(managed));
    EXPECT_EQ(1, GetQueuedMainThreadCleanupCount());

    WWW_CUSTOM_DestroyWWW(managed);
    EXPECT_EQ(1, GetQueuedMainThreadCleanupCount());
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(0, GetQueuedMainThreadCleanupCount());
    mono_gchandle_free(pin);
}

// Loading a finished download as a web player file only warns; an unfinished
// one says nothing.
TEST_F(WWWTest, LoadTorvuWebOnlyWarns)
{
    const std::string url = gServer->Server().Url("/text");
    void* arguments[1] = {NewString("/text")};
    MonoObject* managed = CallStatic(Probes(), "NewDownload", 1, arguments);
    WWW* www = NativeDownload(managed);
    ASSERT_NE(nullptr, www);
    ASSERT_TRUE(www->BlockUntilDone(30.0));

    LogCapture log;
    WWW_CUSTOM_LoadTorvuWeb(managed);
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ("Requested loading torvu web file " + url + ". This will only be loaded in the web player.",
              log.Entries()[0].message);
    EXPECT_EQ(kWarning, log.Entries()[0].mode);
    WWW_CUSTOM_DestroyWWW(managed);
}

} // namespace www_bindings_tests
