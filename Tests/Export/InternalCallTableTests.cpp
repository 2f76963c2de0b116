/*
 * Checks the native tables that bind managed method names to engine functions. One test pins the
 * order of the registration functions, one walks every row of every table for form and uniqueness,
 * and one pins the very first row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Export/InternalCallTable.h"
#include "Runtime/Export/RegisterInternalCalls.h"

TEST(InternalCallRegistration, TwelveFunctionsInTheirFixedOrderThenNull)
{
    const InternalCallRegistrationFunction expected[] = {
        &ExportBaseClass,   &ExportAnimations,   &ExportGraphics, &ExportGUI,
        &ExportGUIUtility,  &ExportHandles,      &ExportMath,     &ExportNetworking,
        &ExportNewDynamics, &ExportScriptAssets, &ExportUtils,    &ExportiPhoneInput,
    };
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(sMonoBindingsRegistration[i], expected[i]) << i;
    // The entry after the twelfth function is null, which lets a reader of the array find its end
    // without a count.
    EXPECT_EQ(sMonoBindingsRegistration[12], nullptr);
}

TEST(InternalCallTable, EveryRowIsAnEngineNameWithAnEntryPoint)
{
    std::set<std::string> names;
    std::set<InternalCallEntry> entryPoints;
    int rows = 0;
    const InternalCallTable* const* tables = GetInternalCallTables();
    for (int t = 0; t < kInternalCallTableCount; t++)
    {
        const InternalCallTable& table = *tables[t];
        ASSERT_GE(table.count, 0);
        for (int i = 0; i < table.count; i++)
        {
            const std::string name = table.names[i];
            SCOPED_TRACE(name);
            EXPECT_EQ(name.compare(0, 12, "TorvuEngine."), 0);
            const size_t separator = name.find("::");
            ASSERT_NE(separator, std::string::npos);
            // The prefix is 12 characters long, so a separator beyond 12 means the class name is
            // not empty. In "TorvuEngine.Object::INTERNAL_CALL_CompareBaseObjects" it is found at
            // 18.
            EXPECT_GT(separator, 12u);
            EXPECT_LT(separator + 2, name.size());
            EXPECT_NE(table.entryPoints[i], nullptr);
            // Both sets live across the outer loop, so a repeat is caught between two tables as
            // well as within one.
            EXPECT_TRUE(names.insert(name).second) << "bound twice";
            EXPECT_TRUE(entryPoints.insert(table.entryPoints[i]).second) << "entry point shared";
            rows++;
        }
    }
    EXPECT_EQ(CountInternalCalls(), rows);
}

TEST(InternalCallTable, FirstRowOfTheFirstTableIsCompareBaseObjects)
{
    const InternalCallTable& table = *GetInternalCallTables()[0];
    EXPECT_EQ(&table, &gExportBaseClassTable);
    ASSERT_GT(table.count, 0);
    EXPECT_STREQ(table.names[0], "TorvuEngine.Object::INTERNAL_CALL_CompareBaseObjects");
}
