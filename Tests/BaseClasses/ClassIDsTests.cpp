/*
 * Checks that the class ID table is sorted, with unique names and known bases, and that lookup
 * returns null for IDs it does not list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"

namespace class_i_ds_tests
{
TEST(ClassIDs, TableIsAscendingWithUniqueNamesAndKnownBases)
{
    std::set<std::string> names;
    for (int i = 0; i < kClassIDTableSize; i++)
    {
        const ClassIDTableEntry& e = kClassIDTable[i];
        if (i > 0)
        {
            // Strictly less, so a duplicate ID fails as well as a wrong order.
            EXPECT_LT(kClassIDTable[i - 1].classID, e.classID);
        }
        EXPECT_TRUE(names.insert(e.className).second) << e.className;
        // ID 0 is the root of the hierarchy and has -1 in place of a base.
        if (e.classID == 0)
        {
            EXPECT_EQ(-1, e.baseClassID);
        }
        else
        {
            EXPECT_NE(nullptr, FindClassIDTableEntry(e.baseClassID)) << e.className;
        }
    }
    // Adding or removing a table row means changing this number too.
    EXPECT_EQ(102, kClassIDTableSize);
}

TEST(ClassIDs, LookupFindsListedIDsOnly)
{
    ASSERT_NE(nullptr, FindClassIDTableEntry(ClassID(Transform)));
    EXPECT_STREQ("Transform", FindClassIDTableEntry(ClassID(Transform))->className);
    EXPECT_STREQ("LightmapSettings", FindClassIDTableEntry(157)->className);
    EXPECT_EQ(nullptr, FindClassIDTableEntry(10));
    EXPECT_EQ(nullptr, FindClassIDTableEntry(-1));
    EXPECT_EQ(nullptr, FindClassIDTableEntry(158));
}

} // namespace class_i_ds_tests
