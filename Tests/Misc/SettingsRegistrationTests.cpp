/*
 * Checks three settings classes against the class registry and the manager context. For every row
 * of a table the test looks up the class data, produces an object, puts it into the row's slot and
 * asks the matching accessor for it. The slot is shared with the rest of the process, so its
 * earlier occupant is kept and put back.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

TEST(SettingsRegistration, SettingsRegisterUnderTheirIDsAndBindTheirSlots)
{
    const struct
    {
        int classID;
        int expectedID;
        const char* name;
        int slot;
    } cases[] = {
        {ClassID(PlayerSettings), 129, "PlayerSettings", ManagerContext::kPlayerSettings},
        {ClassID(BuildSettings), 141, "BuildSettings", ManagerContext::kBuildSettings},
        {ClassID(QualitySettings), 47, "QualitySettings", ManagerContext::kQualitySettings},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expectedID, c.classID);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(c.classID);
        ASSERT_NE(nullptr, rtti);
        EXPECT_EQ(c.name, rtti->className);
        EXPECT_FALSE(rtti->isAbstract);
        ASSERT_NE(nullptr, rtti->base);
        EXPECT_EQ(ClassID(GlobalGameManager), rtti->base->classID);
        EXPECT_EQ(c.classID, GetManagerContext().m_SlotClassIDs[c.slot]);

        Object* produced = Object::Produce(c.classID);
        ASSERT_NE(nullptr, produced);
        EXPECT_EQ(c.classID, produced->GetClassID());
        EXPECT_STREQ(c.name, produced->GetName());

        // The accessor answers from the slot, and nothing while it is empty.
        Object* previous = GetManagerPtrFromContext(c.slot);
        SetManagerPtrInContext(c.slot, produced);
        // Each branch is cast to const Object* because the accessors return different pointer
        // types, which a conditional expression could not join.
        const Object* found =
            c.slot == ManagerContext::kPlayerSettings  ? static_cast<const Object*>(GetPlayerSettings())
            : c.slot == ManagerContext::kBuildSettings ? static_cast<const Object*>(GetBuildSettings())
                                                       : static_cast<const Object*>(GetQualitySettings());
        EXPECT_EQ(produced, found);
        SetManagerPtrInContext(c.slot, nullptr);
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(c.slot));
        // Comes before DestroyObject, so that the slot holds the earlier object again when the
        // produced one goes away.
        SetManagerPtrInContext(c.slot, previous);
        DestroyObject(produced);
    }
}
