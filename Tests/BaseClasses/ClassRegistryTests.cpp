/*
 * Checks the class registry that start-up fills: derivation queries, lookups by name, type and ID,
 * the content of class records and the initialise callbacks. Most tests just read it, using engine
 * classes and test classes numbered from 200. The callback tests add entries that they do not take
 * out again, so they use separate spare IDs and rerun initialisation to see the effect. The last
 * tests cover the bit set on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/dynamic_bitset.h"
#include "Tests/BaseClasses/BaseClassesTestEnvironment.h"
#include "Tests/BaseClasses/TestClasses.h"
#include "Tests/TestSupport/LogCapture.h"

namespace class_registry_tests
{
TEST(ClassRegistry, DerivedFromMatrixAnswersForATableOfPairs)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    // Pairs are tested in both directions where it matters, since derivation is one-way: 201
    // derives from 200 but not the reverse. Siblings such as LevelGameManager and
    // GlobalGameManager share a base without deriving from each other.
    const Case cases[] = {
        {ClassID(GameObject), ClassID(GameObject), true},
        {ClassID(GameObject), ClassID(EditorExtension), true},
        {ClassID(GameObject), ClassID(Object), true},
        {ClassID(GameObject), ClassID(Component), false},
        {ClassID(Component), ClassID(EditorExtension), true},
        {ClassID(Component), ClassID(GameObject), false},
        {ClassID(Filter), ClassID(Component), true},
        {ClassID(Filter), ClassID(Object), true},
        {ClassID(Filter), ClassID(GameObject), false},
        {ClassID(NamedObject), ClassID(EditorExtension), true},
        {ClassID(NamedObject), ClassID(Component), false},
        {ClassID(LevelGameManager), ClassID(GameManager), true},
        {ClassID(GlobalGameManager), ClassID(GameManager), true},
        {ClassID(LevelGameManager), ClassID(GlobalGameManager), false},
        {ClassID(GameManager), ClassID(EditorExtension), true},
        {ClassID(GameManager), ClassID(LevelGameManager), false},
        {ClassID(EditorExtension), ClassID(Object), true},
        {ClassID(Object), ClassID(EditorExtension), false},
        {200, ClassID(Component), true},
        {201, 200, true},
        {201, ClassID(Component), true},
        {200, 201, false},
        {203, ClassID(LevelGameManager), true},
        {203, ClassID(GlobalGameManager), false},
        {204, ClassID(GlobalGameManager), true},
        // IDs nobody registered, or outside the matrix, derive from nothing.
        {10, ClassID(Object), false},
        {ClassID(Object), 10, false},
        {ClassID(GameObject), 9999, false},
        {9999, ClassID(Object), false},
        {-1, ClassID(Object), false},
        {ClassID(GameObject), -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::IsDerivedFromClassID(c.derived, c.base)) << c.derived << " from " << c.base;
}

TEST(ClassRegistry, EveryRegisteredClassDerivesFromItselfAndFromObject)
{
    for (const auto& entry : Object::GetRTTIMap())
    {
        EXPECT_TRUE(Object::IsDerivedFromClassID(entry.first, entry.first)) << entry.first;
        EXPECT_TRUE(Object::IsDerivedFromClassID(entry.first, ClassID(Object))) << entry.first;
    }
    // The count is the highest registered ID plus one, not the number of classes, so gaps in the
    // numbering are included. The map is ordered by ID, which makes its last entry the highest.
    EXPECT_EQ(Object::GetRTTIMap().rbegin()->first + 1, Object::ms_ClassIDCount);
}

TEST(ClassRegistry, MemberIsDerivedFromUsesTheObjectsClass)
{
    ObjectScope scope;
    Torvu::GameObject* go = scope.MakeGameObject("go");
    EXPECT_TRUE(go->IsDerivedFrom(ClassID(GameObject)));
    EXPECT_TRUE(go->IsDerivedFrom(ClassID(EditorExtension)));
    EXPECT_TRUE(go->IsDerivedFrom(ClassID(Object)));
    EXPECT_FALSE(go->IsDerivedFrom(ClassID(Component)));
}

TEST(ClassRegistry, FindAllDerivedClassesListsAscendingAndCanSkipAbstractClasses)
{
    std::vector<int> concrete;
    // The flag true leaves out abstract classes. The class asked about is itself part of the
    // result when it qualifies.
    Object::FindAllDerivedClasses(ClassID(Component), concrete, true);
    // Stops the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(concrete.empty());
    EXPECT_EQ(ClassID(Component), concrete.front());
    // Filter and 205 are abstract. The second query, without the flag, has to find both.
    EXPECT_EQ(concrete.end(), std::find(concrete.begin(), concrete.end(), ClassID(Filter)));
    EXPECT_EQ(concrete.end(), std::find(concrete.begin(), concrete.end(), 205));
    EXPECT_NE(concrete.end(), std::find(concrete.begin(), concrete.end(), 201));
    EXPECT_TRUE(std::is_sorted(concrete.begin(), concrete.end()));

    std::vector<int> all;
    Object::FindAllDerivedClasses(ClassID(Component), all, false);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), ClassID(Filter)));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), 205));
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), ClassID(GameObject)));

    // Appends to what the caller already has.
    std::vector<int> appended{-7};
    // The -7 stands for earlier content that must survive. 201 adds just itself, as no concrete
    // class derives from it.
    Object::FindAllDerivedClasses(201, appended, true);
    EXPECT_EQ((std::vector<int>{-7, 201}), appended);
}

TEST(ClassRegistry, LookupsByNameTypeAndIDAreExactAndQuietWhenUnknown)
{
    // Captures the log from here on, so the last check proves that failed lookups write nothing.
    LogCapture log;
    EXPECT_EQ(ClassID(GameObject), Object::StringToClassID("GameObject"));
    EXPECT_EQ(ClassID(GameObject), Object::StringToClassID(std::string("GameObject")));
    // Names are case-sensitive, and a miss gives -1.
    EXPECT_EQ(-1, Object::StringToClassID("gameobject"));
    EXPECT_EQ(-1, Object::StringToClassID("Transform2"));
    EXPECT_EQ(200, Object::StringToClassID("RecordingComponent"));

    // A class is looked up by the identity of a pointer to it, not of the class itself.
    EXPECT_EQ(ClassID(GameObject), Object::TypeIDToClassID(GetTypeIdentity<Torvu::GameObject*>()));
    EXPECT_EQ(ClassID(Component), Object::TypeIDToClassID(GetTypeIdentity<Torvu::Component*>()));
    EXPECT_EQ(-1, Object::TypeIDToClassID(GetTypeIdentity<int>()));

    EXPECT_EQ("Component", Object::ClassIDToString(ClassID(Component)));
    EXPECT_EQ("", Object::ClassIDToString(10));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(10));

    EXPECT_EQ(ClassID(EditorExtension), Object::GetSuperCassID(ClassID(GameObject)));
    EXPECT_EQ(ClassID(GameManager), Object::GetSuperCassID(ClassID(LevelGameManager)));
    // 0 comes back both for the root and for an ID nobody registered, so the result alone does not
    // tell them apart.
    EXPECT_EQ(0, Object::GetSuperCassID(ClassID(Object)));
    EXPECT_EQ(0, Object::GetSuperCassID(10));
    EXPECT_EQ(0u, log.Count());
}

TEST(ClassRegistry, RecordsCarryBaseFactorySizeAndAbstractFlag)
{
    const Object::RTTI* object = Object::ClassIDToRTTI(ClassID(Object));
    ASSERT_NE(nullptr, object);
    // The root is the one place where a null base is right. Having no factory goes with being
    // abstract.
    EXPECT_EQ(nullptr, object->base);
    EXPECT_EQ(nullptr, object->factory);
    EXPECT_TRUE(object->isAbstract);

    const Object::RTTI* go = Object::ClassIDToRTTI(ClassID(GameObject));
    ASSERT_NE(nullptr, go);
    // The base is a pointer to the base class's own record, so comparing addresses is enough.
    EXPECT_EQ(Object::ClassIDToRTTI(ClassID(EditorExtension)), go->base);
    EXPECT_NE(nullptr, go->factory);
    EXPECT_EQ(static_cast<int>(sizeof(Torvu::GameObject)), go->size);
    EXPECT_EQ("GameObject", go->className);
    EXPECT_FALSE(go->isAbstract);
}

TEST(ClassRegistry, RegisteredEngineClassesMatchTheClassIDTable)
{
    // Counts the rows really compared. Without the minimum at the end, the test would pass even if
    // no registered class were in the table.
    int checked = 0;
    for (const auto& entry : Object::GetRTTIMap())
    {
        const ClassIDTableEntry* row = FindClassIDTableEntry(entry.first);
        // Test classes are registered but have no row in the table, so they are skipped.
        if (row == nullptr)
            continue;
        checked++;
        EXPECT_EQ(row->className, entry.second.className);
        // The table writes a missing base as -1 where the record has a null pointer.
        EXPECT_EQ(row->baseClassID, entry.second.base ? entry.second.base->classID : -1) << row->className;
        EXPECT_EQ(row->isAbstract, entry.second.isAbstract) << row->className;
    }
    EXPECT_GE(checked, 9);
}

TEST(ClassRegistry, RegisteringAClassTwiceKeepsTheFirstRecord)
{
    const Object::RTTI* before = Object::ClassIDToRTTI(200);
    // ID 200 already belongs to RecordingComponent. The whole second call is ignored: the record
    // keeps its address and name, and the new name does not get into the name lookup.
    Object::RegisterClass(200, ClassID(Object), "Impostor", "impostor", 1, nullptr, true);
    EXPECT_EQ(before, Object::ClassIDToRTTI(200));
    EXPECT_EQ("RecordingComponent", Object::ClassIDToString(200));
    EXPECT_EQ(-1, Object::StringToClassID("Impostor"));
}

namespace
{
// Filled by the callbacks below. Clear it right before rebuilding the message handlers, or calls
// from an earlier run are counted too.
std::vector<std::string> gInitializeCalls;
void InitializeFirst()
{
    gInitializeCalls.push_back("first");
}
void InitializeSecond()
{
    gInitializeCalls.push_back("second");
}
void InitializeLow()
{
    gInitializeCalls.push_back("211");
}
void InitializeHigh()
{
    gInitializeCalls.push_back("212");
}

// Looks for one name instead of comparing the whole log, because callbacks registered by other
// tests in the same process may have added theirs.
bool Contains(const std::vector<std::string>& calls, const char* name)
{
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}
} // namespace

TEST(ClassRegistry, DuplicateCallbackRegistrationIsFatalOnceAndTheLaterOneWins)
{
    LogCapture log;
    RegisterInitializeClassCallback(210, nullptr, &InitializeFirst, nullptr);
    EXPECT_EQ(0u, log.Count());
    // Unlike a second RegisterClass, this replaces the earlier entry. The fatal message is logged
    // without ending the process, so the test can go on to check the outcome.
    RegisterInitializeClassCallback(210, nullptr, &InitializeSecond, nullptr);
    EXPECT_EQ(1, log.CountExact("ClassID: 210 is already registered. ClassID's have to be unique", kFatal));
    // A total of one shows that the duplicate produced no other message.
    EXPECT_EQ(1u, log.Count());

    gInitializeCalls.clear();
    // Runs the initialise callbacks again, which shows which of the two was kept.
    RebuildMessageHandlers(nullptr);
    EXPECT_TRUE(Contains(gInitializeCalls, "second"));
    EXPECT_FALSE(Contains(gInitializeCalls, "first"));
}

TEST(ClassRegistry, InitializeCallbacksRunInAscendingClassID)
{
    // Registered with the higher ID first, so running in registration order would give 212, 211
    // and fail.
    RegisterInitializeClassCallback(212, nullptr, &InitializeHigh, nullptr);
    RegisterInitializeClassCallback(211, nullptr, &InitializeLow, nullptr);
    gInitializeCalls.clear();
    RebuildMessageHandlers(nullptr);
    // Keeps just the two calls of interest, since the callback for 210 may be in the log as well.
    std::vector<std::string> order;
    for (const std::string& call : gInitializeCalls)
        if (call == "211" || call == "212")
            order.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"211", "212"}), order);
}

TEST(DynamicBitset, BitsLiveInThirtyTwoBitWords)
{
    // 70 bits need three words, as two hold just 64.
    dynamic_bitset bits(70);
    EXPECT_EQ(70u, bits.size());
    EXPECT_EQ(3u, bits.num_blocks());
    EXPECT_EQ(0u, bits.count());
    bits.set(0);
    bits.set(33);
    bits.set(69);
    // Bit 33 is bit 1 of word 1, giving 2. Bit 69 is 2 * 32 + 5, so it is bit 5 of word 2.
    EXPECT_EQ(1u, bits.block(0));
    EXPECT_EQ(2u, bits.block(1));
    EXPECT_EQ(1u << 5, bits.block(2));
    bits.reset(33);
    EXPECT_FALSE(bits.test(33));
    EXPECT_TRUE(bits[69]);
}

TEST(DynamicBitset, ResizeKeepsOldBitsAndGivesNewOnesTheValue)
{
    dynamic_bitset bits(10);
    bits.set(3);
    // The fill value applies to bits 10 to 39 alone. Bit 4 was there before and stays clear.
    bits.resize(40, true);
    EXPECT_TRUE(bits.test(3));
    EXPECT_FALSE(bits.test(4));
    for (size_t i = 10; i < 40; i++)
        EXPECT_TRUE(bits.test(i)) << i;

    // Bits cut off by shrinking must not come back when growing with false.
    bits.resize(5);
    // Bit 3 lies below the cut at 5 and survives. Bits 10 to 39 were set before it, so any that
    // were not cleared would show in the loop.
    bits.resize(40, false);
    EXPECT_TRUE(bits.test(3));
    for (size_t i = 5; i < 40; i++)
        EXPECT_FALSE(bits.test(i)) << i;
}

} // namespace class_registry_tests
