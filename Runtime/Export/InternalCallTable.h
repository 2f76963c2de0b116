#pragma once

// One registration function's bindings: two parallel constant tables, the
// native entry points and the managed names ("TorvuEngine.Class::member"),
// row i binding name i to entry point i. The tables are generated
// (Runtime/Export/Generated) from the descriptions in Runtime/Export/Bindings.

// Entry points have every signature under the sun; they are stored under this
// one type and handed to the runtime as plain addresses.
typedef void (*InternalCallEntry)();

struct InternalCallTable
{
    const InternalCallEntry* entryPoints;
    const char* const* names;
    int count;
};

// Binds every row, in table order, with mono_add_internal_call.
void RegisterInternalCallTable(const InternalCallTable& table);

// The tables of the twelve registration functions, in registration order.
extern const InternalCallTable gExportBaseClassTable;
extern const InternalCallTable gExportAnimationsTable;
extern const InternalCallTable gExportGraphicsTable;
extern const InternalCallTable gExportGUITable;
extern const InternalCallTable gExportGUIUtilityTable;
extern const InternalCallTable gExportHandlesTable;
extern const InternalCallTable gExportMathTable;
extern const InternalCallTable gExportNetworkingTable;
extern const InternalCallTable gExportNewDynamicsTable;
extern const InternalCallTable gExportScriptAssetsTable;
extern const InternalCallTable gExportUtilsTable;
extern const InternalCallTable gExportiPhoneInputTable;

enum
{
    kInternalCallTableCount = 12
};

// The twelve tables above in registration order.
const InternalCallTable* const* GetInternalCallTables();

// Rows of all twelve tables together.
int CountInternalCalls();
