/*
 * Checks how stored tag and layer lists are read into the shared name tables and written back out.
 * The tables are global, so the fixture resets them to the builtin set around every test that uses
 * it. Tests feed lists through RegisterReadTagsAndLayers or register single entries, then query
 * both lookup directions, the list meant for writing and the captured warnings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags/TagManager.h"
#include "Tests/TestSupport/LogCapture.h"

namespace tag_manager_tests
{
namespace
{
typedef std::vector<std::string> Names;

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes first, so m_Layers starts as a copy of the builtin layer names and a
        // test changes just the slots it cares about.
        RegisterDefaultTagsAndLayerMasks();
        TagManager::GetLayerNames(m_Layers);
    }
    void TearDown() override { RegisterDefaultTagsAndLayerMasks(); }

    Names WrittenTags()
    {
        Names tags;
        TagManager::GetTagsForWriting(tags);
        return tags;
    }

    TagManager::LayerNames m_Layers;
};

TEST_F(TagManagerTest, StoredTagsAreNumberedFrom20000IncludingEmptyNames)
{
    // A tag's number is 20000 plus its position in the list, so the empty third name still takes
    // 20002.
    TagManager::RegisterReadTagsAndLayers({"Enemy", "Pickup", ""}, m_Layers);

    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ(20002, StringToTag(""));
    EXPECT_EQ(Names({"Enemy", "Pickup", ""}), WrittenTags());
}

TEST_F(TagManagerTest, WrittenTagListAlwaysEndsWithAnEmptyName)
{
    const struct
    {
        Names stored;
        // One empty name is appended unless the last entry is empty already: {"Enemy"} gains one,
        // {"Enemy", ""} stays as it is.
        Names written;
    } cases[] = {
        {{}, {""}},
        {{"Enemy"}, {"Enemy", ""}},
        {{""}, {""}},
        {{"Enemy", ""}, {"Enemy", ""}},
        {{"", "Enemy"}, {"", "Enemy", ""}},
    };
    for (const auto& c : cases)
    {
        TagManager::RegisterReadTagsAndLayers(c.stored, m_Layers);
        EXPECT_EQ(c.written, WrittenTags());
    }
}

TEST_F(TagManagerTest, OnlyTagsUpTo30000AreWrittenBack)
{
    RegisterTag(19999, "Below");
    RegisterTag(30000, "Last");
    RegisterTag(30001, "Above");
    // Both ends are probed: 19999 and 30001 are left out, 30000 is kept. The unused numbers from
    // 20000 to 29999 leave no gaps in the list.
    EXPECT_EQ(Names({"Last", ""}), WrittenTags());
}

TEST_F(TagManagerTest, ReadingStartsAgainFromTheBuiltinTables)
{
    TagManager::RegisterReadTagsAndLayers({"Enemy"}, m_Layers);
    TagManager::RegisterReadTagsAndLayers({"Pickup"}, m_Layers);
    EXPECT_EQ(-1, StringToTag("Enemy"));
    // The second read numbers from 20000 again instead of going on at 20001.
    EXPECT_EQ(20000, StringToTag("Pickup"));
    EXPECT_EQ(6, StringToTag("Player"));
}

TEST_F(TagManagerTest, StoredBuiltinLayerNamesAreIgnoredAndUserLayersRegistered)
{
    m_Layers[0] = "Renamed Default";
    m_Layers[3] = "Three";
    m_Layers[9] = "Terrain";
    m_Layers[31] = "Last";
    TagManager::RegisterReadTagsAndLayers({}, m_Layers);

    EXPECT_EQ("Default", LayerToString(0));
    EXPECT_EQ(-1, StringToLayer("Renamed Default"));
    // Slot 3 has no builtin name, yet a stored name for it is dropped just like the one for slot
    // 0.
    EXPECT_EQ("", LayerToString(3));
    EXPECT_EQ(-1, StringToLayer("Three"));
    EXPECT_EQ(9, StringToLayer("Terrain"));
    EXPECT_EQ(31, StringToLayer("Last"));

    TagManager::LayerNames current;
    TagManager::GetLayerNames(current);
    EXPECT_EQ("Terrain", current[9]);
    EXPECT_EQ("Ignore Raycast", current[2]);
    EXPECT_EQ("", current[3]);
}

TEST_F(TagManagerTest, DuplicateStoredTagWarnsAndKeepsTheFirstNumber)
{
    LogCapture log;
    TagManager::RegisterReadTagsAndLayers({"Enemy", "Enemy"}, m_Layers);
    EXPECT_EQ(1, log.CountExact("Default GameObject Tag: Enemy already registered", kWarning)) << log.Dump();
    EXPECT_EQ(20000, StringToTag("Enemy"));
    // The number still gets its name, so 20001 reads as "Enemy" while the name leads back to
    // 20000.
    EXPECT_EQ("Enemy", TagToString(20001));
}

TEST_F(TagManagerTest, WarningsNameTheTagManagerOfTheContext)
{
    TagManager* manager = static_cast<TagManager*>(Object::Produce(ClassID(TagManager)));
    ASSERT_NE(nullptr, manager);
    SetManagerPtrInContext(ManagerContext::kTagManager, manager);

    LogCapture log;
    // Number 0 and layer 4 are taken while both names are free, so each call logs exactly one
    // warning.
    RegisterTag(0, "Other");
    RegisterLayer(4, "Lake");
    ASSERT_EQ(2u, log.Count()) << log.Dump();
    EXPECT_EQ(manager, log.Entries()[0].context);
    EXPECT_EQ(manager, log.Entries()[1].context);

    // Destroying the manager must also empty its slot, or later warnings would carry a dangling
    // pointer.
    DestroyObject(manager);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
}

TEST(TagManager, IsAConcreteGlobalManagerNamedAfterItsClass)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(78);
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ("TagManager", rtti->className);
    ASSERT_NE(nullptr, rtti->base);
    EXPECT_EQ(6, rtti->base->classID);
    EXPECT_FALSE(rtti->isAbstract);

    TagManager* manager = static_cast<TagManager*>(Object::Produce(78));
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ("TagManager", manager->GetName());
    // No expectation follows; the call just has to return.
    manager->Update();
    DestroyObject(manager);
}
} // namespace

} // namespace tag_manager_tests
