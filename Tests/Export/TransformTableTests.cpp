/*
 * Checks the rows of TorvuEngine.Transform in the internal call tables against the fixed list
 * kTransformRows. Three tests look at the same data from different sides: position and content
 * within gExportBaseClassTable, uniqueness across the tables that GetInternalCallTables returns,
 * and the order of the classes within the base class table. The helpers split a full row name such
 * as "TorvuEngine.Transform::get_root" into its class and the rest. A Transform row that is added,
 * removed or moved has to be changed in kTransformRows and in both literal counts of 29 as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Export/InternalCallTable.h"

namespace
{
const char kPrefix[] = "TorvuEngine.Transform::";

// The transform's rows in table order, as the runtime looks them up.
const char* const kTransformRows[] = {
    "get_position",
    "set_position",
    "get_localPosition",
    "set_localPosition",
    "get_rotation",
    "set_rotation",
    "get_localRotation",
    "set_localRotation",
    "get_localScale",
    "set_localScale",
    "get_lossyScale",
    "get_parent",
    "set_parent",
    "get_root",
    "get_childCount",
    "INTERNAL_CALL_GetChildCount",
    "INTERNAL_CALL_GetChild",
    "INTERNAL_CALL_DetachChildren",
    "INTERNAL_CALL_Find",
    "INTERNAL_CALL_IsChildOf",
    "get_worldToLocalMatrix",
    "get_localToWorldMatrix",
    "INTERNAL_CALL_TransformDirection",
    "INTERNAL_CALL_InverseTransformDirection",
    "INTERNAL_CALL_TransformPoint",
    "INTERNAL_CALL_InverseTransformPoint",
    "INTERNAL_CALL_LookAt",
    "INTERNAL_CALL_RotateAround",
    "INTERNAL_CALL_RotateAroundLocal",
};

// A prefix test: sizeof counts the closing NUL, hence the minus one. A name shorter than the
// prefix compares unequal and gives false.
bool IsTransformRow(const char* name)
{
    return std::string(name).compare(0, sizeof(kPrefix) - 1, kPrefix) == 0;
}

// For "TorvuEngine.Transform::get_root" this gives "TorvuEngine.Transform". Without a "::", find
// returns npos and the whole name comes back.
std::string ClassOf(const char* name)
{
    const std::string text(name);
    return text.substr(0, text.find("::"));
}
} // namespace

TEST(TransformInternalCalls, AllTwentyNineRowsInOrderInTheBaseClassTable)
{
    const InternalCallTable& table = gExportBaseClassTable;
    std::vector<int> rows;
    for (int i = 0; i < table.count; i++)
    {
        if (IsTransformRow(table.names[i]))
            rows.push_back(i);
    }
    // Fatal, because the loop below uses the same index for kTransformRows, which has 29 entries;
    // a longer block would read past its end.
    ASSERT_EQ(rows.size(), 29u);
    for (size_t i = 0; i < rows.size(); i++)
    {
        EXPECT_EQ(rows[i], rows[0] + static_cast<int>(i)) << "the rows are one block";
        EXPECT_EQ(std::string(kPrefix) + kTransformRows[i], table.names[rows[i]]) << "row " << i;
        EXPECT_NE(table.entryPoints[rows[i]], nullptr) << table.names[rows[i]];
    }
}

TEST(TransformInternalCalls, NoNameOrEntryPointTwice)
{
    std::map<std::string, int> names;
    std::map<InternalCallEntry, std::string> entryPoints;
    const InternalCallTable* const* tables = GetInternalCallTables();
    for (int t = 0; t < kInternalCallTableCount; t++)
    {
        for (int i = 0; i < tables[t]->count; i++)
        {
            const char* name = tables[t]->names[i];
            names[name]++;
            // The map is keyed by entry point and emplace keeps the first name, so two Transform
            // rows sharing a function leave 28 entries instead of 29.
            if (IsTransformRow(name))
                entryPoints.emplace(tables[t]->entryPoints[i], name);
        }
    }
    // A row missing from the tables is inserted here with count 0, so it fails the comparison just
    // as a duplicate with count 2 does.
    for (const char* row : kTransformRows)
        EXPECT_EQ(names[std::string(kPrefix) + row], 1) << row;
    EXPECT_EQ(entryPoints.size(), 29u) << "each row has a body of its own";
    // No transform row is registered in another table either.
    for (int t = 1; t < kInternalCallTableCount; t++)
    {
        for (int i = 0; i < tables[t]->count; i++)
            EXPECT_FALSE(IsTransformRow(tables[t]->names[i])) << tables[t]->names[i];
    }
}

TEST(TransformInternalCalls, ComeAfterBehaviourAndBeforeMonoBehaviour)
{
    // Class order of ExportBaseClass: ... Behaviour, Transform, MonoBehaviour ...
    const InternalCallTable& table = gExportBaseClassTable;
    std::vector<std::string> order;
    for (int i = 0; i < table.count; i++)
    {
        const std::string klass = ClassOf(table.names[i]);
        // A class is added only where it differs from the one before. Rows of classes A, A, B, A
        // give the order A, B, A: three entries but two distinct names, which the size comparison
        // below reports as a split block.
        if (order.empty() || order.back() != klass)
            order.push_back(klass);
    }
    const std::set<std::string> distinct(order.begin(), order.end());
    EXPECT_EQ(distinct.size(), order.size()) << "each class's rows are one block";
    for (size_t i = 0; i < order.size(); i++)
    {
        if (order[i] != "TorvuEngine.Transform")
            continue;
        for (size_t later = i + 1; later < order.size(); later++)
        {
            EXPECT_NE(order[later], "TorvuEngine.Object");
            EXPECT_NE(order[later], "TorvuEngine.GameObject");
            EXPECT_NE(order[later], "TorvuEngine.Component");
            EXPECT_NE(order[later], "TorvuEngine.Behaviour");
        }
        for (size_t earlier = 0; earlier < i; earlier++)
            EXPECT_NE(order[earlier], "TorvuEngine.MonoBehaviour");
    }
}
