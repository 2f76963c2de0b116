/*
 * Checks, for each of two manager classes, that its class ID leads to the expected type
 * information, base class and context slot, and that an object can be produced from the ID alone.
 * One table drives the loop, so another manager needs only a new row.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"

TEST(MiscClassRegistration, ManagersRegisterUnderTheirIDsAndBindTheirSlots)
{
    struct Case
    {
        int classID;
        const char* name;
        int slot;
    };
    const Case cases[] = {
        {ClassID(TimeManager), "TimeManager", ManagerContext::kTimeManager},
        {ClassID(DelayedCallManager), "DelayedCallManager", ManagerContext::kDelayedCallManager},
    };
    // Literal numbers pin the IDs; the loop compares against ClassID itself and would not notice a
    // changed value.
    EXPECT_EQ(5, ClassID(TimeManager));
    EXPECT_EQ(98, ClassID(DelayedCallManager));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(c.classID);
        // Asserted, since the checks below dereference it; a failure ends the whole test,
        // including later rows.
        ASSERT_NE(nullptr, rtti);
        EXPECT_EQ(c.name, rtti->className);
        EXPECT_FALSE(rtti->isAbstract);
        ASSERT_NE(nullptr, rtti->base);
        EXPECT_EQ(ClassID(GlobalGameManager), rtti->base->classID);
        EXPECT_EQ(c.classID, GetManagerContext().m_SlotClassIDs[c.slot]);

        Object* produced = Object::Produce(c.classID);
        ASSERT_NE(nullptr, produced);
        EXPECT_EQ(c.classID, produced->GetClassID());
        EXPECT_TRUE(produced->IsDerivedFrom(ClassID(GlobalGameManager)));
        EXPECT_STREQ(c.name, produced->GetName());
        DestroyObject(produced);
    }
}
