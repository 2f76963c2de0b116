#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Tests/TestSupport/LogCapture.h"

// One test in its own process: it needs to see the very first objects made
// and to tear the class registry down.

namespace
{
std::vector<std::string> gCleanups;
void CleanupA()
{
    gCleanups.push_back("A");
}
void CleanupB()
{
    gCleanups.push_back("B");
}
} // namespace

TEST(ObjectStartup, FirstRunTimeIDsAndTheRegistryLifecycle)
{
    RegisterBaseClassesClasses();
    EXPECT_EQ(0, Object::ms_ClassIDCount);
    Object::InitializeAllClasses();
    EXPECT_GT(Object::ms_ClassIDCount, ClassID(NamedObject));

    Object* first = Object::Produce(ClassID(EditorExtension));
    Object* second = Object::Produce(ClassID(EditorExtension));
    Object* loaded = Object::Produce(ClassID(EditorExtension), 8);
    Object* third = Object::Produce(ClassID(EditorExtension));
    EXPECT_EQ(-2, first->GetInstanceID());
    EXPECT_EQ(-4, second->GetInstanceID());
    EXPECT_EQ(8, loaded->GetInstanceID());
    EXPECT_EQ(-6, third->GetInstanceID());
    for (Object* o : {first, second, loaded, third})
        DestroyObject(o);

    RegisterInitializeClassCallback(301, nullptr, nullptr, &CleanupB);
    RegisterInitializeClassCallback(300, nullptr, nullptr, &CleanupA);
    Object::CleanupAllClasses();
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), gCleanups);

    // The table is gone: registering again is not a duplicate, and a second clean-up runs nothing.
    LogCapture log;
    RegisterInitializeClassCallback(300, nullptr, nullptr, &CleanupA);
    EXPECT_EQ(0u, log.Count());
    gCleanups.clear();
    Object::CleanupAllClasses();
    EXPECT_EQ(std::vector<std::string>{"A"}, gCleanups);
}
