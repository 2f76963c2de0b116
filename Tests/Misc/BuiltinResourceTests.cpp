/*
 * Checks a catalogue that maps resource names to file IDs and classes, and the loading done
 * through it. The catalogue tests register entries and read them back without loading an object.
 * The lookup tests build a resource file in memory, hand it to the persistent manager under
 * kResourcePath, and compare each loaded object's instance ID with the one that path and file ID
 * give. The script tests bind objects made in memory to file IDs of the same path, with
 * ScriptSetupScope supplying the step that fills in class names. LogCapture is opened just before
 * the step under test, because failures show up as log messages as well as null results.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Misc/ResourceTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Pairs of file ID and class ID, in the order the catalogue yields them for one name.
typedef std::vector<std::pair<int, int>> FileIDsAndClasses;

// Collects the run of equal keys that starts at lower_bound, since one name can have several
// entries. A name that is absent gives an empty list, because lower_bound then lands on a greater
// key or on the end.
FileIDsAndClasses EntriesNamed(const BuiltinResourceManager& manager, const std::string& name)
{
    FileIDsAndClasses found;
    BuiltinResourceManager::Resources::const_iterator i = manager.GetResources().lower_bound(name);
    // The end check has to come first; the iterator may not be dereferenced there.
    for (; i != manager.GetResources().end() && i->first == name; ++i)
        found.push_back(std::make_pair(i->second.fileID, i->second.classID));
    return found;
}

// Has to match the logged text character for character, because the tests compare it with
// CountExact.
std::string MissingMessage(const std::string& name)
{
    return "The resource " + name + " could not be loaded from the resource file!";
}

// What the scripting runtime's start-up installs.
struct SetupScript : BuiltinScriptSetup
{
    void SetupBuiltinScript(Object& script, const std::string& className, const std::string& assemblyIdentifier,
                            bool isEditorScript) override
    {
        // The cast is unchecked, so this setup relies on being handed a MonoScript.
        MonoScript& monoScript = static_cast<MonoScript&>(script);
        monoScript.Init("", 0, className, assemblyIdentifier, isEditorScript);
        // The path name is set to the class name as well; the in-memory script test expects both
        // to be equal.
        monoScript.SetPathName(className);
    }
};

struct ScriptSetupScope
{
    // Declared before m_Scope, which holds its address. Members are built in order and destroyed
    // in reverse, so the setup outlives the service registration.
    SetupScript m_Setup;
    ScopedService<BuiltinScriptSetup> m_Scope{&m_Setup};
};

// Runs parallel to kBuiltinScriptFileIDs: index 1 pairs "GUISkin" with 12001. A new script needs
// an entry in both arrays and a higher loop bound in the test that walks them by index.
const char* const kBuiltinScriptNames[] = {"Terrain", "GUISkin", "ViewArea", "BoundingVolumeArea"};
const int kBuiltinScriptFileIDs[] = {12000, 12001, 13001, 13002};
} // namespace

// ---------------------------------------------------------------------------
// The catalogue

TEST(BuiltinResourceManager, CatalogueHoldsEveryEntryUnderItsNameFileIDAndClass)
{
    BuiltinResourceManager manager;
    LogCapture log;
    // The log is already being captured here, so a file ID registered twice by the catalogue
    // itself would fail the next check.
    manager.InitializeResources();
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_EQ(119u, manager.GetResources().size());
    // Used file IDs are kept without duplicates, so the same count as the entries means that no
    // two entries share a file ID.
    EXPECT_EQ(119u, manager.GetUsedFileIDs().size());

    std::map<int, int> perClass;
    for (BuiltinResourceManager::Resources::const_iterator i = manager.GetResources().begin();
         i != manager.GetResources().end(); ++i)
        perClass[i->second.classID]++;
    EXPECT_EQ(3, perClass[ClassID(Material)]);
    EXPECT_EQ(1, perClass[ClassID(Font)]);
    EXPECT_EQ(31, perClass[ClassID(Texture2D)]);

    // These classes are looked up by name because they may not be registered. StringToClassID then
    // gives -1, the same value the catalogue stores, so the comparisons below hold either way.
    const int shader = Object::StringToClassID("Shader");
    const int mesh = Object::StringToClassID("Mesh");
    const int behaviour = Object::StringToClassID("MonoBehaviour");
    struct Case
    {
        const char* name;
        FileIDsAndClasses entries;
    };
    // Where a name has several entries, their order is part of the expectation: a lookup takes the
    // first one that matches.
    const Case cases[] = {
        {"Arial Rounded Bold.ttf", {{10100, ClassID(Material)}, {10102, ClassID(Font)}, {10103, ClassID(Texture2D)}}},
        {"Normal-VertexLit.shader", {{6, shader}}},
        {"Normal-DiffuseFast.shader", {{1, shader}}},
        {"skybox cubed.shader", {{103, shader}}},
        {"Particle VertexLit Blended.shader", {{208, shader}}},
        {"Font.shader", {{10101, shader}}},
        {"Soft.psd", {{10001, ClassID(Texture2D)}}},
        {"Cube.mb", {{10202, mesh}}},
        {"Capsule.mb", {{10205, mesh}}},
        {"Default-Particle.mat", {{10301, ClassID(Material)}}},
        {"Default-Diffuse.mat", {{10302, ClassID(Material)}}},
        {"EscToExit_text.png", {{10402, ClassID(Texture2D)}}},
        {"TerrainShaders/Trees/SH-Tree Bark rendertex.shader", {{10508, shader}}},
        {"TerrainShaders/Splats/BaseMapRealtime.shader", {{10519, shader}}},
        {"GameSkin/GameSkin.guiskin", {{11000, behaviour}}},
        {"GameSkin/slidert humb hover.png", {{11012, ClassID(Texture2D)}}},
        {"GameSkin/textfield hover.png", {{11026, ClassID(Texture2D)}}},
        // Built-in scripts are placed in the file but never catalogued.
        {"GUISkin", {}},
        {"Terrain", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.entries, EntriesNamed(manager, c.name));
    }
    // Gaps in the numbering, plus two script IDs: filling the catalogue does not mark 12000 and
    // 12001 as used.
    for (int unused : {17, 102, 204, 10201, 10513, 10514, 12000, 12001})
        EXPECT_EQ(0u, manager.GetUsedFileIDs().count(unused)) << unused;
}

TEST(BuiltinResourceManager, AFileIDRegisteredTwiceIsReportedAndBothEntriesStay)
{
    BuiltinResourceManager manager;
    // Registered before the log capture starts, so the message counted below can come only from
    // the second registration.
    manager.RegisterResource(10102, "Arial Rounded Bold.ttf", "Font");
    LogCapture log;
    manager.RegisterResource(10102, "Other.ttf", "Font");
    EXPECT_EQ(1, log.CountExact("File ID 10102 is registered twice (Other.ttf)", kError)) << log.Dump();
    EXPECT_EQ(1u, log.Count());
    // The duplicate is reported but not rejected: two entries exist while the set of used IDs
    // still holds just 10102.
    EXPECT_EQ(2u, manager.GetResources().size());
    EXPECT_EQ(1u, manager.GetUsedFileIDs().size());

    // Marks an ID as used without adding a catalogue entry. The set therefore grows from one ID to
    // two, and the repeat adds a message but no ID.
    manager.RegisterUsedFileID(7, "seven");
    manager.RegisterUsedFileID(7, "seven again");
    EXPECT_EQ(1, log.CountExact("File ID 7 is registered twice (seven again)", kError)) << log.Dump();
    EXPECT_EQ(2u, manager.GetUsedFileIDs().size());
}

TEST(BuiltinResourceManager, AnUnknownClassNameNeverMatches)
{
    BuiltinResourceManager manager;
    manager.RegisterResource(500, "Thing", "NoSuchClass");
    ASSERT_EQ(1u, manager.GetResources().size());
    EXPECT_EQ(-1, manager.GetResources().begin()->second.classID);
    LogCapture log;
    // Object is the broadest class to ask for, and still the entry with class -1 is passed over.
    // As no load is attempted, nothing is logged.
    EXPECT_EQ(nullptr, manager.GetResource(ClassID(Object), "Thing", 0));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(BuiltinResourceManager, TheProcessWideCatalogueIsOneInstance)
{
    EXPECT_EQ(&GetBuiltinResourceManager(), &GetBuiltinResourceManager());
    EXPECT_STREQ("Library/torvu default resources", kResourcePath);
}

// ---------------------------------------------------------------------------
// Looking resources up

class BuiltinResourceLookupTest : public ResourceTest
{
protected:
    // The file bytes must exist before the manager can open a stream on them. A failed ASSERT here
    // makes the test framework skip the test body, so the tests can rely on the stream being
    // there.
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_File = WriteBuiltinResourceFile();
        CreateManager();
        ASSERT_TRUE(m_Manager->LoadMemoryStream(kResourcePath, m_File.data(), static_cast<int>(m_File.size())));
        m_Catalogue.InitializeResources();
    }

    // Gives the instance ID that the persistent manager assigns to an object of the resource file,
    // so a test can tell which entry a lookup really used.
    int InstanceIDOf(int fileID) { return m_Manager->GetInstanceIDFromPathAndFileID(kResourcePath, fileID); }

    // Kept as a member so that the bytes handed to the stream stay alive for the whole test.
    std::vector<std::uint8_t> m_File;
    // A separate catalogue for each test rather than the process-wide one, so registrations do not
    // carry over between tests.
    BuiltinResourceManager m_Catalogue;
};

TEST_F(BuiltinResourceLookupTest, SharedNamesAreToldApartByClassAndTheFirstMatchingEntryWins)
{
    LogCapture log;
    struct Case
    {
        int classID;
        int expectedFileID;
        int expectedClassID;
    };
    // The name has the entries 10100 (Material), 10102 (Font) and 10103 (Texture2D). Asking for
    // Font skips 10100 and takes 10102; asking for the base classes Object or NamedObject matches
    // at once and takes 10100.
    const Case cases[] = {
        {ClassID(Font), 10102, ClassID(Font)},
        {ClassID(Texture2D), 10103, ClassID(Texture2D)},
        {ClassID(Material), 10100, ClassID(Material)},
        {ClassID(Object), 10100, ClassID(Material)},
        {ClassID(NamedObject), 10100, ClassID(Material)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        Object* resource = m_Catalogue.GetResource(c.classID, "Arial Rounded Bold.ttf", 0);
        ASSERT_NE(nullptr, resource);
        EXPECT_EQ(InstanceIDOf(c.expectedFileID), resource->GetInstanceID());
        EXPECT_EQ(c.expectedClassID, resource->GetClassID());
        EXPECT_STREQ("Arial Rounded Bold.ttf", resource->GetName());
    }
    // Entries skipped for their class are not failures and leave no message.
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(BuiltinResourceLookupTest, HideFlagsAreAppliedOnEverySuccessfulLookup)
{
    Object* first = m_Catalogue.GetResource(ClassID(Material), "Default-Diffuse.mat", kHideAndDontSave);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(kHideAndDontSave, first->GetHideFlags());
    Object* again = m_Catalogue.GetResource(ClassID(Material), "Default-Diffuse.mat", kHideInHierarchy);
    // The second lookup returns the object already loaded, so its new flags are visible through
    // the first pointer too.
    EXPECT_EQ(first, again);
    // Exact equality shows that the flags are replaced, not combined with those of the earlier
    // call.
    EXPECT_EQ(kHideInHierarchy, first->GetHideFlags());
}

TEST_F(BuiltinResourceLookupTest, FailuresAreReportedOncePerMatchingEntryAndCall)
{
    struct Case
    {
        const char* what;
        int classID;
        const char* name;
        int messages;
    };
    // No message is expected when no entry matches, since nothing is tried. One is expected when
    // an entry matches but its object is absent from the file or of another class.
    const Case cases[] = {
        {"not in the catalogue", ClassID(Texture2D), "Nothing.png", 0},
        {"names are case-sensitive", ClassID(Font), "arial rounded bold.ttf", 0},
        {"registered as another class", ClassID(Texture2D), "Default-Diffuse.mat", 0},
        {"missing from the file", ClassID(Texture2D), "Default-Particle.psd", 1},
        {"the file holds another class", ClassID(Material), "Default-Particle.mat", 1},
        // Shaders come with their subsystem; until then the entries never match.
        {"an entry of an unregistered class", ClassID(Shader), "Flare.shader",
         Object::StringToClassID("Shader") == -1 ? 0 : 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int call = 1; call <= 2; call++)
        {
            // A fresh capture for each call shows that the second failure is reported again and
            // not suppressed as already known.
            LogCapture log;
            EXPECT_EQ(nullptr, m_Catalogue.GetResource(c.classID, c.name, 0));
            EXPECT_EQ(c.messages, log.CountExact(MissingMessage(c.name), kError));
            EXPECT_EQ(static_cast<size_t>(c.messages), log.Count()) << log.Dump();
        }
    }
}

TEST_F(BuiltinResourceLookupTest, AFailingEntryIsReportedAndTheNextMatchingEntryIsTried)
{
    // Two entries of one name: the first has nothing in the file.
    BuiltinResourceManager catalogue;
    catalogue.RegisterResource(10300, "Twice.asset", "Material");
    catalogue.RegisterResource(10302, "Twice.asset", "Material");
    LogCapture log;
    Object* found = catalogue.GetResource(ClassID(Material), "Twice.asset", 0);
    ASSERT_NE(nullptr, found);
    // The lookup succeeds with 10302, yet the failed attempt at 10300 has still left its one
    // message.
    EXPECT_EQ(InstanceIDOf(10302), found->GetInstanceID());
    EXPECT_EQ(1, log.CountExact(MissingMessage("Twice.asset"), kError)) << log.Dump();
}

TEST(BuiltinResourceManager, WithoutAPersistentManagerNothingLoads)
{
    // No fixture is used, so no persistent manager is created. The Font entry still matches, and
    // its failed load is reported like an object missing from the file.
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    LogCapture log;
    EXPECT_EQ(nullptr, catalogue.GetResource(ClassID(Font), "Arial Rounded Bold.ttf", 0));
    EXPECT_EQ(1, log.CountExact(MissingMessage("Arial Rounded Bold.ttf"), kError)) << log.Dump();
}

TEST_F(ResourceTest, TheResourcePathIsRedirectedToTheFileOfTheDataFolder)
{
    std::vector<std::uint8_t> bytes = WriteBuiltinResourceFile();
    {
        // Binary mode keeps the bytes unchanged on platforms that translate line ends.
        FILE* file = fopen(DataPath("builtin_resources").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), file));
        // Closing flushes the buffered bytes, which must be on disk before the manager opens the
        // file.
        fclose(file);
    }
    CreateManager();
    // As start-up maps it: lower case, compared without case.
    m_Manager->SetPathRemap("library/torvu default resources", DataPath("builtin_resources"));
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    Object* font = catalogue.GetResource(ClassID(Font), "Arial Rounded Bold.ttf", 0);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(ClassID(Font), font->GetClassID());
    // The lower-case path gives the same ID as the lookup through kResourcePath, which is spelled
    // with a capital L.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("library/torvu default resources", 10102),
              font->GetInstanceID());
}

// ---------------------------------------------------------------------------
// Built-in scripts

TEST_F(ResourceTest, BuiltinScriptsAreMadeInMemoryAndBoundToTheirFileIDs)
{
    // The manager must exist before the scripts are registered, because it holds the binding from
    // path and file ID to each script.
    CreateManager();
    ScriptSetupScope setup;
    BuiltinResourceManager catalogue;
    LogCapture log;
    catalogue.RegisterBuiltinScripts();
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(catalogue.GetResources().empty());

    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(kBuiltinScriptNames[i]);
        const int instanceID = m_Manager->GetInstanceIDFromPathAndFileID(kResourcePath, kBuiltinScriptFileIDs[i]);
        MonoScript* script = dynamic_cast<MonoScript*>(Object::IDToPointer(instanceID));
        // The cast gives null for a missing object as well as for one of another type, so this
        // covers both.
        ASSERT_NE(nullptr, script);
        Forget(script);
        EXPECT_LT(instanceID, 0) << "made at run time";
        EXPECT_STREQ(kBuiltinScriptNames[i], script->GetName());
        EXPECT_EQ(kBuiltinScriptNames[i], script->GetPathName());
        EXPECT_EQ(kBuiltinScriptNames[i], script->GetScriptClassName());
        EXPECT_EQ("Torvu Engine Special", script->GetAssemblyIdentifier());
        EXPECT_FALSE(script->IsEditorScript());
        EXPECT_EQ("", script->GetScript());
        EXPECT_EQ(kDontSave, script->GetHideFlags());
        // The script counts as persistent because it is bound to a path and file ID, although it
        // was not read from a file.
        EXPECT_TRUE(script->IsPersistent());
        EXPECT_EQ(kResourcePath, m_Manager->GetPathName(instanceID));
    }
}

TEST_F(ResourceTest, ADataFileReferringToABuiltinScriptGetsItWithoutReadingTheResourceFile)
{
    std::vector<std::uint8_t> level;
    {
        SerializedFileWriter writer;
        ReferenceHolder holder(kCreateObjectDefault);
        holder.m_Reference.SetInstanceID(999998);
        // Stores the reference as path plus file ID 12001 instead of the temporary instance ID
        // 999998, so it can be resolved after loading.
        writer.MapExternalObject(999998, FileIdentifier("library/torvu default resources"), 12001);
        // File ID 1 is the one used below to fetch the holder from "level0".
        writer.AddObject(holder, 1);
        ASSERT_TRUE(writer.WriteToMemory(level, SerializedFileWriter::kLittleEndian));
    }
    CreateManager();
    ScriptSetupScope setup;
    BuiltinResourceManager catalogue;
    catalogue.RegisterBuiltinScripts();
    for (int fileID : kBuiltinScriptFileIDs)
        Forget(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndFileID(kResourcePath, fileID)));

    ASSERT_TRUE(m_Manager->LoadMemoryStream("level0", level.data(), static_cast<int>(level.size())));
    LogCapture log;
    ReferenceHolder* holder = dynamic_cast<ReferenceHolder*>(
        static_cast<Object*>(PPtr<Object>(m_Manager->GetInstanceIDFromPathAndFileID("level0", 1))));
    ASSERT_NE(nullptr, holder);
    MonoScript* script = dynamic_cast<MonoScript*>(static_cast<Object*>(holder->m_Reference));
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("GUISkin", script->GetScriptClassName());
    // The reference was resolved while the resource path had no open stream, so the script came
    // from memory.
    EXPECT_FALSE(m_Manager->IsStreamOpen(m_Manager->InsertPathName(kResourcePath, false)));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(ResourceTest, WithoutTheScriptingSetupBuiltinScriptsGetTheirNamesOnly)
{
    CreateManager();
    BuiltinResourceManager catalogue;
    // With no setup service installed, registration itself still gives the name, the hide flags
    // and the file ID binding; only the class name stays empty.
    Object* script = catalogue.DoRegisterBuiltinScript(12001, "GUISkin", "Torvu Engine Special", false);
    ASSERT_NE(nullptr, script);
    Forget(script);
    EXPECT_STREQ("GUISkin", script->GetName());
    EXPECT_EQ("", static_cast<MonoScript*>(script)->GetScriptClassName());
    EXPECT_EQ(script->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndFileID(kResourcePath, 12001));
    EXPECT_EQ(kDontSave, script->GetHideFlags());
}
