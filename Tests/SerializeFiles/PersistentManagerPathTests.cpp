/*
 * Checks which file a path name leads to when it comes from a serialized file or straight from a
 * caller. The tests write small files into the data folder, let one object refer to another by
 * external name, and then follow that reference through the manager. Names that leave the folder
 * must lead nowhere, harmless spellings must reach the same file, and one name can be redirected
 * to an absolute path. Files are written before CreateManager, and the redirection is set on the
 * manager before the name is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/SerializeFiles/PersistentManagerTestSupport.h"

// External file names come out of files (and out of downloaded archives), so
// they may only name files inside the data folder.
TEST_F(PersistentManagerTest, ExternalPathsThatLeaveTheDataFolderAreNotOpened)
{
    // A real file just outside the data folder, which every escape below names.
    ASSERT_TRUE(WritePMTestFile(OutsidePath("outside.asset"), {{1, 99, 0, "", 0}}));
    // The list covers an absolute path, a leading "..", and names that first go down and then
    // further up. In "a/../../outside.asset" one step down and two up end one level above the
    // folder. The last two use backslashes, which must count as separators too.
    const std::vector<std::string> escapes = {
        OutsidePath("outside.asset"), "../outside.asset",           "a/../../outside.asset",
        "sub/../../outside.asset",    "./../outside.asset",         "sub/./../../outside.asset",
        "..\\outside.asset",          "sub\\..\\..\\outside.asset",
    };
    // In a row the first number is the file ID and the second is m_Value, while the last two
    // entries name the external file and the file ID in it. Each escape gets a file of its own.
    for (size_t i = 0; i < escapes.size(); i++)
        WriteDataFile(Format("escape%d", static_cast<int>(i)), {{1, 1, 0, escapes[i], 1}});
    CreateManager();
    LogCapture log;

    for (size_t i = 0; i < escapes.size(); i++)
    {
        SCOPED_TRACE(escapes[i]);
        PMTestObject* referrer =
            Load(m_Manager->GetInstanceIDFromPathAndFileID(Format("escape%d", static_cast<int>(i)), 1));
        ASSERT_NE(nullptr, referrer);
        // The reference still receives a nonzero ID and keeps its path name. The refusal shows
        // later, when something tries to reach the file behind that ID.
        const int target = referrer->m_External.GetInstanceID();
        EXPECT_NE(0, target);
        EXPECT_EQ(escapes[i], m_Manager->GetPathName(target));
        EXPECT_FALSE(IsObjectAvailable(target));
        EXPECT_EQ(nullptr, Load(target));
        EXPECT_EQ(-1, m_Manager->GetSerializedClassID(target));

        // Asked for directly, the same names are refused as well.
        EXPECT_EQ("", m_Manager->RemapToAbsolutePath(escapes[i]));
        EXPECT_EQ(nullptr, m_Manager->GetSerializedFileInternal(escapes[i]));
        EXPECT_EQ(1, m_Manager->LoadFileCompletely(escapes[i], nullptr, -1));
    }
    // The value 99 exists only in the outside file, so finding it in a live object would mean that
    // the file was read by some route the loop above did not notice.
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        PMTestObject* object = dynamic_cast<PMTestObject*>(i->second);
        EXPECT_TRUE(object == nullptr || object->m_Value != 99) << "the file outside the data folder was read";
    }
    // Refusing these names must not write to the log.
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(PersistentManagerTest, ExternalPathsInsideTheDataFolderOpen)
{
    WriteDataFile("sub/inside.asset", {{1, 55, 0, "", 0}});
    const std::vector<std::string> names = {"sub/inside.asset", "./sub/inside.asset", "sub//inside.asset",
                                            "sub/./inside.asset"};
    WriteDataFile("referrer",
                  {{1, 1, 0, names[0], 1}, {2, 2, 0, names[1], 1}, {3, 3, 0, names[2], 1}, {4, 4, 0, names[3], 1}});
    CreateManager();

    // A leading "./" and a doubled slash disappear from the absolute path, so differently spelled
    // names end at one file.
    EXPECT_EQ(DataPath("sub/inside.asset"), m_Manager->RemapToAbsolutePath("./sub//inside.asset"));
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("referrer", nullptr, -1));
    // File ID n refers to the target by names[n - 1]. LoadFileCompletely has already loaded the
    // referrers, so Live is enough for them, while the target goes through Load.
    for (int fileID = 1; fileID <= 4; fileID++)
    {
        SCOPED_TRACE(fileID);
        PMTestObject* referrer = Live(m_Manager->GetInstanceIDFromPathAndFileID("referrer", fileID));
        ASSERT_NE(nullptr, referrer);
        PMTestObject* target = Load(referrer->m_External.GetInstanceID());
        ASSERT_NE(nullptr, target);
        EXPECT_EQ(55, target->m_Value);
    }
}

TEST_F(PersistentManagerTest, TheBuiltinResourcePathIsRedirected)
{
    // The built-in resource file lives where start-up says, named by an
    // absolute path; files refer to it by its library name in any case.
    ASSERT_EQ(0, system(("mkdir -p '" + OutsidePath("App/Data") + "'").c_str()));
    const std::string builtin = OutsidePath("App/Data/torvu default resources");
    ASSERT_TRUE(WritePMTestFile(builtin, {{7, 70, 0, "", 0}}));
    // The upper and lower case here differs from the name given to SetPathRemap, so the reference
    // resolves only if case is ignored.
    WriteDataFile("level0", {{1, 1, 0, "Library/Torvu Default Resources", 7}});
    CreateManager();
    m_Manager->SetPathRemap("library/torvu default resources", builtin);

    EXPECT_EQ(builtin, m_Manager->RemapToAbsolutePath("LIBRARY/torvu default RESOURCES"));
    PMTestObject* referrer = Load(m_Manager->GetInstanceIDFromPathAndFileID("level0", 1));
    ASSERT_NE(nullptr, referrer);
    PMTestObject* resource = Load(referrer->m_External.GetInstanceID());
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(70, resource->m_Value);
    // The object keeps the name written in the referring file; the redirected absolute path does
    // not replace it.
    EXPECT_EQ("Library/Torvu Default Resources", m_Manager->GetPathName(resource->GetInstanceID()));

    // Only the whole name is redirected.
    EXPECT_EQ("", m_Manager->RemapToAbsolutePath("library/torvu default resources/../../x"));
    // One extra character makes a different name, which resolves inside the data folder as usual.
    // The name above it goes two levels down and two up, so it would end in the folder, yet it
    // yields no path.
    EXPECT_EQ(DataPath("library/torvu default resources2"),
              m_Manager->RemapToAbsolutePath("library/torvu default resources2"));
}

TEST_F(PersistentManagerTest, ThereIsOneRedirectionAndAnEmptyOneRedirectsNothing)
{
    CreateManager();
    EXPECT_EQ(DataPath("library/torvu default resources"),
              m_Manager->RemapToAbsolutePath("library/torvu default resources"));

    m_Manager->SetPathRemap("library/torvu default resources", "/first");
    // The second call replaces the first redirection instead of adding to it, so the library name
    // resolves inside the data folder again.
    m_Manager->SetPathRemap("other", "/second");
    EXPECT_EQ(DataPath("library/torvu default resources"),
              m_Manager->RemapToAbsolutePath("library/torvu default resources"));
    EXPECT_EQ("/second", m_Manager->RemapToAbsolutePath("OTHER"));

    // Setting an empty name drops the redirection of "other" and does not send empty names to
    // "/third".
    m_Manager->SetPathRemap("", "/third");
    EXPECT_EQ("", m_Manager->RemapToAbsolutePath(""));
    EXPECT_EQ(DataPath("other"), m_Manager->RemapToAbsolutePath("other"));
}
