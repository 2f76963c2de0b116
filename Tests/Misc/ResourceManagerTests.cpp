/*
 * Tests the map from resource paths to objects: class registration, the manager slot, lookup,
 * stored layout, reading back and reference remapping. FillContainer gives the lookup, round-trip
 * and remapping tests the same four entries, and Entries turns an iterator range into plain pairs
 * to compare. The instance IDs in the map belong to no object made here, since the tests compare
 * numbers only.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/Misc/ResourceTestSupport.h"

namespace
{
// Keeps the order of the range and its duplicates, so comparing two results with == checks both as
// well as the contents.
std::vector<std::pair<std::string, int>> Entries(ResourceManager::range range)
{
    std::vector<std::pair<std::string, int>> entries;
    for (ResourceManager::iterator i = range.first; i != range.second; ++i)
        entries.push_back(std::make_pair(i->first, i->second.GetInstanceID()));
    return entries;
}

// Paths as the build stores them, with one key it should never have written.
void FillContainer(ResourceManager& manager)
{
    // The two "textures/wood" entries go in as 102 and then 106, with another key between them.
    // Equal keys keep their insertion order, which the lookup, round-trip and remapping tests rely
    // on.
    ResourceManager::Container& container = manager.GetContainerInternal();
    container.insert(std::make_pair(std::string("textures/wood"), PPtr<Object>(102)));
    container.insert(std::make_pair(std::string("sounds/bang"), PPtr<Object>(104)));
    container.insert(std::make_pair(std::string("textures/wood"), PPtr<Object>(106)));
    container.insert(std::make_pair(std::string("Upper/Key"), PPtr<Object>(108)));
}
} // namespace

TEST_F(ResourceTest, ResourceAndBundleClassesRegisterUnderTheirIDs)
{
    struct Case
    {
        int classID;
        const char* name;
        int baseClassID;
    };
    const Case cases[] = {
        {147, "ResourceManager", ClassID(GlobalGameManager)},
        {142, "AssetBundle", ClassID(NamedObject)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(c.classID);
        ASSERT_NE(nullptr, rtti);
        EXPECT_EQ(c.name, rtti->className);
        EXPECT_FALSE(rtti->isAbstract);
        ASSERT_NE(nullptr, rtti->base);
        EXPECT_EQ(c.baseClassID, rtti->base->classID);
        Object* produced = Object::Produce(c.classID);
        ASSERT_NE(nullptr, produced);
        // Forget puts the object on the list that tear-down deletes; without this call nothing
        // would free what Produce returned.
        Forget(produced);
        EXPECT_EQ(c.classID, produced->GetClassID());
    }
    EXPECT_EQ(ClassID(ResourceManager), GetManagerContext().m_SlotClassIDs[ManagerContext::kResourceManager]);
}

TEST_F(ResourceTest, TheResourceManagerIsFoundThroughItsSlot)
{
    ResourceManager* manager = Make<ResourceManager>();
    EXPECT_EQ(nullptr, GetResourceManager());
    SetManagerPtrInContext(ManagerContext::kResourceManager, manager);
    EXPECT_EQ(manager, GetResourceManager());
    // The slot is emptied before tear-down deletes the manager, so no later test finds a dangling
    // pointer in it.
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    EXPECT_STREQ("ResourceManager", manager->GetName());
}

TEST_F(ResourceTest, PathLookupLowerCasesTheQueryAndKeepsStoredOrder)
{
    ResourceManager* manager = Make<ResourceManager>();
    FillContainer(*manager);
    typedef std::vector<std::pair<std::string, int>> Found;
    const Found wood = {{"textures/wood", 102}, {"textures/wood", 106}};
    struct Case
    {
        const char* query;
        Found expected;
    };
    // The lookup compares whole keys: "textures" is only the start of a stored path and finds
    // nothing. Both hits for "textures/wood" come back, in insertion order.
    const Case cases[] = {
        {"textures/wood", wood},
        {"Textures/Wood", wood},
        {"TEXTURES/WOOD", wood},
        {"sounds/Bang", {{"sounds/bang", 104}}},
        // A key stored with capitals can never be found.
        {"Upper/Key", {}},
        {"upper/key", {}},
        {"textures", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(c.expected, Entries(manager->GetPathRange(c.query)));
    }
    // Keys sort by character code, so the capital U of "Upper/Key" comes before the small s and t.
    // The badly stored key is still listed here, although no query reaches it.
    const Found all = {{"Upper/Key", 108}, {"sounds/bang", 104}, {"textures/wood", 102}, {"textures/wood", 106}};
    EXPECT_EQ(all, Entries(ResourceManager::range(manager->GetAll().begin(), manager->GetAll().end())));
}

TEST_F(ResourceTest, ResourceManagerTypeTree)
{
    ResourceManager* manager = Make<ResourceManager>();
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    // The flag 0x20000 is set on m_Container and on each node below it, but not on the root.
    // ByteSize is -1 where the size depends on the contents, while a PPtr has the fixed size 8,
    // two SInt32 of 4 bytes each.
    EXPECT_EQ("ResourceManager Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "  map m_Container // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x28000}\n"
              "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "      pair data // ByteSize{-1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "        string first // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "          Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x24001}\n"
              "            SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "            char data // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "        PPtr<Object> second // ByteSize{8}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "          SInt32 m_FileID // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "          SInt32 m_PathID // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n",
              tree.DebugString());
}

TEST_F(ResourceTest, ResourceManagerRoundTripsInBothByteOrdersKeepingDuplicates)
{
    ResourceManager* source = Make<ResourceManager>();
    FillContainer(*source);
    std::vector<std::uint8_t> native;
    WriteObjectToVector(*source, native);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // The swap works on a copy, because the native bytes are needed again for the other reads. It
    // takes the type tree to know where values of more than one byte lie.
    std::vector<std::uint8_t> swapped = native;
    ASSERT_TRUE(SwapEndianBytesOfData(tree, swapped));

    struct Case
    {
        const char* what;
        const std::vector<std::uint8_t>* data;
        int options;
    };
    const Case cases[] = {{"native", &native, 0}, {"byte-swapped", &swapped, kSwapEndianess}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResourceManager* copy = Make<ResourceManager>();
        // An entry put in before the read must be gone afterwards, which shows that reading
        // replaces the container instead of adding to it.
        copy->GetContainerInternal().insert(std::make_pair(std::string("stale"), PPtr<Object>(2)));
        // The returned count must equal the buffer size, so a read that stops early or runs past
        // the end fails even if the entries happen to match.
        EXPECT_EQ(static_cast<int>(c.data->size()),
                  ReadObjectFromBuffer(*copy, c.data->data(), static_cast<int>(c.data->size()), c.options));
        EXPECT_EQ(Entries(ResourceManager::range(source->GetAll().begin(), source->GetAll().end())),
                  Entries(ResourceManager::range(copy->GetAll().begin(), copy->GetAll().end())));
    }
    // Reading by type tree gives the same.
    ResourceManager* safeCopy = Make<ResourceManager>();
    SafeReadObjectFromBuffer(*safeCopy, tree, native.data(), static_cast<int>(native.size()));
    EXPECT_EQ(Entries(ResourceManager::range(source->GetAll().begin(), source->GetAll().end())),
              Entries(ResourceManager::range(safeCopy->GetAll().begin(), safeCopy->GetAll().end())));
}

TEST_F(ResourceTest, RemappingVisitsTheContainersValuesWithItsFlag)
{
    ResourceManager* manager = Make<ResourceManager>();
    FillContainer(*manager);
    ReferenceRecorder recorder;
    RemapObjectReferences(*manager, recorder);
    // The visits follow the sorted keys and not the insertion order: "Upper/Key" (108),
    // "sounds/bang" (104), then "textures/wood" (102, 106). The second number is the meta flag
    // 0x20000 that the type tree shows on the container.
    const std::vector<std::pair<int, int>> expected = {{108, 0x20000}, {104, 0x20000}, {102, 0x20000}, {106, 0x20000}};
    EXPECT_EQ(expected, recorder.visits);
}
