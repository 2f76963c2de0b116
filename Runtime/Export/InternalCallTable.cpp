/*
 * Hands tables of native entry points to the Mono runtime and keeps the ordered list of those
 * tables, over which the total is summed.
 */
#include "Runtime/Export/InternalCallTable.h"

#include "Runtime/Mono/MonoIncludes.h"

void RegisterInternalCallTable(const InternalCallTable& table)
{
    for (int i = 0; i < table.count; i++)
        mono_add_internal_call(table.names[i], reinterpret_cast<const void*>(table.entryPoints[i]));
}

const InternalCallTable* const* GetInternalCallTables()
{
    // The list and kInternalCallTableCount must change together: a surplus entry does not compile,
    // while a missing one leaves a null pointer that CountInternalCalls would follow.
    static const InternalCallTable* const kTables[kInternalCallTableCount] = {
        &gExportBaseClassTable,   &gExportAnimationsTable,   &gExportGraphicsTable, &gExportGUITable,
        &gExportGUIUtilityTable,  &gExportHandlesTable,      &gExportMathTable,     &gExportNetworkingTable,
        &gExportNewDynamicsTable, &gExportScriptAssetsTable, &gExportUtilsTable,    &gExportiPhoneInputTable,
    };
    return kTables;
}

int CountInternalCalls()
{
    int count = 0;
    const InternalCallTable* const* tables = GetInternalCallTables();
    for (int i = 0; i < kInternalCallTableCount; i++)
        count += tables[i]->count;
    return count;
}
