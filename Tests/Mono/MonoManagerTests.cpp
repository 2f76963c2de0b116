/*
 * Exercises how the manager turns stored assembly names into loaded images. The index in the
 * tables carries meaning: 0 is the engine, 1 the editor, and 2 onwards the game assemblies, while
 * custom assemblies are kept in a separate set. Tests store names, run a load, and then read back
 * the images and class tables together with the captured log and standard output. Files that exist
 * but are not assemblies make order and failure visible, because each rejection is printed with
 * its path.
 */
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace mono_manager_tests
{
namespace
{
// Relative assembly names resolve against the engine's current directory.
class ScopedCurrentDirectory
{
public:
    // The change must come before the load under test, since that is when relative names are
    // looked up.
    explicit ScopedCurrentDirectory(const std::string& directory)
        : m_Previous(File::GetCurrentDirectory())
    {
        File::SetCurrentDirectory(directory);
    }
    ~ScopedCurrentDirectory() { File::SetCurrentDirectory(m_Previous); }

private:
    std::string m_Previous;
};

// A folder of files that are not assemblies, deleted with the scope.
class GarbageAssemblyFolder
{
public:
    void Add(const std::string& name)
    {
        // The file has to exist with invalid contents: a rejected file is named in the printed
        // output, whereas an absent one leaves no trace there.
        TempFolder::WriteFile(AppendPathName(m_Folder.Path(), name), "not an assembly");
    }
    const std::string& Path() const { return m_Folder.Path(); }

private:
    TempFolder m_Folder{"torvu-mono"};
};

// Slots without a loaded assembly hold null, so the table size alone does not tell what loaded.
// Images at 0 and 2 with null at 1 give {0, 2}.
std::set<int> LoadedIndices(const MonoManager& manager)
{
    std::set<int> loaded;
    for (size_t i = 0; i < manager.GetAssemblyImages().size(); i++)
    {
        if (manager.GetAssemblyImages()[i] != nullptr)
            loaded.insert(static_cast<int>(i));
    }
    return loaded;
}

// Messages other than the engine assembly's missing classes, which every load
// with an incomplete engine assembly reports.
std::vector<std::string> MessagesBesidesMissingClasses(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        // 11 is the length of the prefix. A shorter message compares as different and is kept.
        if (entry.message.compare(0, 11, "Mono Class ") != 0)
            messages.push_back(entry.message);
    }
    return messages;
}

// The runtime's rejections among what was printed, in order.
std::string RejectedAssemblies(const std::string& printed)
{
    std::string rejected;
    size_t start = 0;
    while (start < printed.size())
    {
        size_t end = printed.find('\n', start);
        // A last line without a newline still counts; the start then moves past the end of the
        // text and the loop stops.
        if (end == std::string::npos)
            end = printed.size();
        const std::string line = printed.substr(start, end - start);
        // 24 is the length of the prefix, including its final space. Everything else on standard
        // output is ignored.
        if (line.compare(0, 24, "Failed loading assembly ") == 0)
            rejected += line + "\n";
        start = end + 1;
    }
    return rejected;
}

void NothingToRegister()
{
}

// Global because the log hook is a plain function pointer and cannot carry a test's own storage. A
// test has to clear it before use.
std::vector<int> gRemovedIdentifiers;
void RecordRemovedIdentifier(int identifier)
{
    gRemovedIdentifiers.push_back(identifier);
}
} // namespace

TEST(MonoManager, LoadsTheEngineAndTheGameAssembliesThatExist)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> stored;
        // Indices whose image must be non-null after the load; any other index must be null.
        std::set<int> loaded;
        // The load fills slot 0 itself, so an empty name table grows to one entry, while four
        // stored names stay four.
        size_t namesAfterLoad;
    };
    // In the first case index 2 names a file that does not exist and index 3 one that does, giving
    // {0, 3}. In the editor case index 1 names a real assembly, yet only 0 and 2 load, so the slot
    // decides and not the name.
    const Case cases[] = {
        {"missing game assembly skipped", {"x", "y", "a.dll", "GameScriptsFirstPass.dll"}, {0, 3}, 4},
        {"no names stored", {}, {0}, 1},
        {"engine only", {"x"}, {0}, 1},
        {"the editor slot is never loaded", {"x", "GameScripts.dll", "GameScriptsFirstPass.dll"}, {0, 2}, 3},
        {"every game assembly", {"x", "y", "GameScriptsFirstPass.dll", "GameScripts.dll"}, {0, 2, 3}, 4},
    };
    ScopedCurrentDirectory directory(GetTestAssemblyFolder());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMonoManager manager;
        for (size_t i = 0; i < c.stored.size(); i++)
            manager->SetAssemblyName(static_cast<int>(i), c.stored[i], c.stored[i]);

        LogCapture log;
        // This entry point puts the engine's path and identifier into slot 0, replacing the stored
        // "x". Tests that call LoadAllNecessaryAssemblies on a new manager set slot 0 themselves.
        manager->AwakeFromLoad(kDidLoadFromDisk);

        EXPECT_EQ(gTorvuEngineDLL, manager->GetAssemblyPath(0));
        EXPECT_EQ("Torvu Engine Special", manager->GetAssemblyIdentifiers()[0]);
        EXPECT_EQ(c.namesAfterLoad, manager->GetAssemblyNames().size());
        EXPECT_EQ(c.loaded, LoadedIndices(*manager));
        // A game assembly that is not there is no error.
        EXPECT_EQ(std::vector<std::string>(), MessagesBesidesMissingClasses(log)) << log.Dump();
    }
}

TEST(MonoManager, ReportsWhetherEverythingRequestedLoaded)
{
    ScopedMonoManager manager;
    EXPECT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());

    GarbageAssemblyFolder folder;
    folder.Add("Broken.dll");
    ScopedMonoManager broken;
    // Slot 1 is left empty on purpose of the layout: storing index 2 next creates it, and an
    // unnamed editor slot is not a failure.
    broken->SetAssemblyName(0, gTorvuEngineDLL, "Torvu Engine Special");
    broken->SetAssemblyName(2, AppendPathName(folder.Path(), "Broken.dll"), "Broken.dll");
    LogCapture log;
    StdoutCapture out;
    // The engine loads and one game assembly does not, which selects the script failure result
    // instead of the engine one.
    EXPECT_EQ(MonoManager::kFailedLoadingScriptAssemblies, broken->LoadAllNecessaryAssemblies());
    const std::string printed = out.Stop();

    const std::string path = AppendPathName(folder.Path(), "Broken.dll");
    EXPECT_NE(std::string::npos, printed.find("Failed loading assembly " + path + "\n")) << printed;
    ASSERT_EQ(1, log.CountExact("Loading script assembly \"" + path + "\" failed!", kAssemblyLoadFailed)) << log.Dump();
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.mode != kAssemblyLoadFailed)
            continue;
        EXPECT_EQ(0, entry.errorNum);
        EXPECT_EQ(nullptr, entry.context);
        // Entries carry the manager's instance ID, the same value a later load hands to the log's
        // remove function to withdraw them.
        EXPECT_EQ(broken->GetInstanceID(), entry.identifier);
    }
    EXPECT_NE(nullptr, broken->GetAssemblyImage(0));
    // A broken game assembly costs only its own slot; the engine image above remains usable.
    EXPECT_EQ(nullptr, broken->GetAssemblyImage(2));
}

TEST(MonoManager, MissingEngineAssemblyLeavesEveryTableEmpty)
{
    ScopedMonoManager manager;
    manager->SetAssemblyName(0, "/nonexistent/TorvuEngine.dll", "Torvu Engine Special");
    manager->SetAssemblyName(2, GetTestAssemblyPath("GameScriptsFirstPass.dll"), "GameScriptsFirstPass.dll");

    LogCapture log;
    // The engine failure decides the result even though the game assembly at index 2 is valid.
    EXPECT_EQ(MonoManager::kFailedLoadingEngineOrEditorAssemblies, manager->LoadAllNecessaryAssemblies());

    EXPECT_EQ(1,
              log.CountExact("Loading script assembly \"/nonexistent/TorvuEngine.dll\" failed!", kAssemblyLoadFailed))
        << log.Dump();
    // The game assembly loaded, but without the engine nothing may use it.
    ASSERT_EQ(3u, manager->GetAssemblyImages().size());
    for (MonoImage* image : manager->GetAssemblyImages())
        EXPECT_EQ(nullptr, image);
    for (MonoClass* klass : manager->GetClassIDToMonoClass())
        EXPECT_EQ(nullptr, klass);
    for (int classID = 0; classID < gClassIDTableSize; classID++)
        EXPECT_EQ(nullptr, manager->ClassIDToVTable(classID));

    const CommonMonoClasses& common = manager->GetCommonClasses();
    // Views the structure as an array of pointers, so members added later are checked without
    // changing the test. This requires every member to be a plain pointer.
    const void* const* entries = reinterpret_cast<const void* const*>(&common);
    for (size_t i = 0; i < sizeof(CommonMonoClasses) / sizeof(void*); i++)
        EXPECT_EQ(nullptr, entries[i]) << "common class entry " << i;

    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    // Without the engine's classes no wrapper can be made, and the request returns null. The
    // native object is independent of that and still has to be destroyed.
    EXPECT_EQ(nullptr, ObjectToMonoObjectImpl(gameObject));
    DestroyObject(gameObject);
}

TEST(MonoManager, CustomAssembliesLoadSortedBetweenTheEditorAndTheGameAssemblies)
{
    GarbageAssemblyFolder folder;
    folder.Add("a.dll");
    folder.Add("b.dll");
    folder.Add("c.dll");
    ScopedCurrentDirectory directory(folder.Path());

    ScopedMonoManager manager;
    manager->SetAssemblyName(0, gTorvuEngineDLL, "Torvu Engine Special");
    // The "y" entry must not show up among the rejections, because the editor slot is not loaded.
    manager->SetAssemblyName(1, "y", "Torvu Editor Special");
    manager->SetAssemblyName(2, "c.dll", "c.dll");
    // Inserted in reverse, and after c.dll was stored, so the expected order a, b, c can come only
    // from the sorted set and the loading sequence, not from the order of these calls.
    manager->GetCustomDlls().insert("b.dll");
    manager->GetCustomDlls().insert("a.dll");

    LogCapture log;
    StdoutCapture out;
    manager->LoadAllNecessaryAssemblies();
    EXPECT_EQ("Failed loading assembly a.dll\nFailed loading assembly b.dll\nFailed loading assembly c.dll\n",
              RejectedAssemblies(out.Stop()));
}

TEST(MonoManager, CustomAssembliesLoadWithoutAnEditorEntry)
{
    GarbageAssemblyFolder folder;
    folder.Add("a.dll");
    ScopedCurrentDirectory directory(folder.Path());

    ScopedMonoManager manager;
    // No names are stored, so the name table ends before the editor slot when the custom
    // assemblies have their turn.
    manager->GetCustomDlls().insert("a.dll");
    manager->GetCustomDlls().insert("missing.dll");
    LogCapture log;
    StdoutCapture out;
    manager->AwakeFromLoad(kDidLoadFromDisk);
    // A custom assembly that is not there fails silently.
    EXPECT_EQ("Failed loading assembly a.dll\n", RejectedAssemblies(out.Stop()));
}

TEST(MonoManager, SecondLoadComplainsOnceAndStillReloads)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());

    // Capturing starts after the first load, so the count below covers the second load alone.
    LogCapture log;
    EXPECT_EQ(MonoManager::kEverythingLoaded, manager->LoadAllNecessaryAssemblies());
    EXPECT_EQ(1, log.CountExact("Reload Assembly may not be called multiple times in the player", kError))
        << log.Dump();
    EXPECT_EQ(1u, MessagesBesidesMissingClasses(log).size()) << log.Dump();
    // The complaint does not stop the load: the engine and both game assemblies are back in their
    // slots.
    EXPECT_EQ((std::set<int>{0, 2, 3}), LoadedIndices(*manager));
}

TEST(MonoManager, EveryLoadFirstWithdrawsTheManagersDiagnostics)
{
    ScopedMonoManager manager;
    gRemovedIdentifiers.clear();
    // The hook is global. It is reset to null below so that loads in later tests do not write into
    // this test's record.
    SetRemoveLogFunc(&RecordRemovedIdentifier);
    manager.LoadEngineAndScripts();
    manager->LoadAllNecessaryAssemblies();
    SetRemoveLogFunc(nullptr);
    // One identifier for each of the two loads, so even the very first load withdraws, when there
    // may be nothing to remove.
    EXPECT_EQ((std::vector<int>{manager->GetInstanceID(), manager->GetInstanceID()}), gRemovedIdentifiers);
}

TEST(MonoManager, LoadDropsTheWrappersMadeBefore)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    MonoObject* wrapper = ObjectToMonoObjectImpl(gameObject);
    ASSERT_NE(nullptr, wrapper);
    ASSERT_EQ(gameObject, GetWrapperCachedPtr(wrapper));

    // The link is cut from both sides: the object forgets its wrapper and handle, and the old
    // wrapper loses its native pointer, so script code still holding it cannot reach the object
    // through it.
    manager->LoadAllNecessaryAssemblies();
    EXPECT_EQ(nullptr, gameObject->GetCachedMonoObject());
    EXPECT_EQ(0u, gameObject->GetGCHandle());
    EXPECT_EQ(nullptr, GetWrapperCachedPtr(wrapper));

    // The object itself survives the reload and gets a new wrapper on the next request.
    MonoObject* fresh = ObjectToMonoObjectImpl(gameObject);
    EXPECT_NE(nullptr, fresh);
    EXPECT_EQ(fresh, gameObject->GetCachedMonoObject());
    DestroyObject(gameObject);
}

TEST(MonoManager, AssemblyNamesGrowOnDemand)
{
    ScopedMonoManager manager;
    EXPECT_EQ("", manager->GetAssemblyPath(0));
    // Index 3 extends both lists to four entries, and the skipped slots hold empty strings.
    manager->SetAssemblyName(3, "d.dll", "D");
    ASSERT_EQ(4u, manager->GetAssemblyNames().size());
    ASSERT_EQ(4u, manager->GetAssemblyIdentifiers().size());
    EXPECT_EQ("d.dll", manager->GetAssemblyPath(3));
    EXPECT_EQ("", manager->GetAssemblyPath(1));
    // Reading past the end also gives an empty string, so a caller cannot tell an unused slot from
    // one that does not exist.
    EXPECT_EQ("", manager->GetAssemblyPath(4));
    EXPECT_EQ(3, manager->GetAssemblyIndexFromIdentifier("D"));
    EXPECT_EQ(-1, manager->GetAssemblyIndexFromIdentifier("E"));
}

TEST(MonoManager, LooksClassesUpByAssemblyIdentifier)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    EXPECT_NE(nullptr, manager->GetMonoClassWithAssemblyIdentifier("AllCallbacks", "", "GameScripts.dll"));
    // The lookup is confined to the named assembly; it does not fall back to the others that are
    // loaded.
    EXPECT_EQ(nullptr, manager->GetMonoClassWithAssemblyIdentifier("AllCallbacks", "", "GameScriptsFirstPass.dll"));
    EXPECT_EQ(nullptr, manager->GetMonoClassWithAssemblyIdentifier("AllCallbacks", "", "Unknown.dll"));
    EXPECT_NE(nullptr, manager->GetMonoClassWithAssemblyIdentifier("Object", "TorvuEngine", "Torvu Engine Special"));

    // An identifier whose index lies past the images.
    manager->SetAssemblyName(7, "h.dll", "H");
    // The name was added after the load, so index 7 has an identifier but no image. The lookup
    // must check the image table's size and return null.
    EXPECT_EQ(nullptr, manager->GetMonoClassWithAssemblyIdentifier("AllCallbacks", "", "H"));

    EXPECT_EQ(2, manager->GetAssemblyIndexFromImage(manager->GetAssemblyImage(2)));
    // A search without an assembly finds the very same class object as the search confined to its
    // assembly.
    EXPECT_EQ(manager->GetMonoClass("ProbeBase", ""),
              manager->GetMonoClassWithAssemblyIdentifier("ProbeBase", "", "GameScriptsFirstPass.dll"));
    EXPECT_EQ(nullptr, manager->GetMonoClass("NoSuchClass", ""));
    EXPECT_NE(nullptr, manager->CreateInstance("ProbeBase", ""));
    EXPECT_EQ(nullptr, manager->CreateInstance("NoSuchClass", ""));
}

TEST(MonoManager, RegistrationListIsKeptUntilCleanup)
{
    // The list is static and shared by all managers, so this expects that no registration is
    // pending from earlier in the process.
    EXPECT_EQ(nullptr, MonoManager::GetRegisterInternalCalls());
    MonoManager::SetRegisterInternalCalls(&NothingToRegister);
    ASSERT_NE(nullptr, MonoManager::GetRegisterInternalCalls());
    EXPECT_EQ(1u, MonoManager::GetRegisterInternalCalls()->size());
    MonoManager::FreeRegisterInternalCalls();
    // Freeing brings back null rather than an empty list, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(nullptr, MonoManager::GetRegisterInternalCalls());
}

} // namespace mono_manager_tests
