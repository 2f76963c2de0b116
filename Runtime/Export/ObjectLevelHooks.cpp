/*
 * Connects the engine to a level loader through hook tables that are installed at run time, so
 * nothing here calls the loader by name. Keeping an object reads its own one-function hook, while
 * the larger table is checked once, when installed. Code that needs the table then only has to
 * test the table pointer, not each member.
 */
#include "Runtime/Export/ObjectLevelHooks.h"

#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void KeepObjectAcrossLevelLoads(Object& object)
{
    DontDestroyOnLoadFunction* dontDestroyOnLoad = GetHook(&DontDestroyOnLoadHooks::dontDestroyOnLoad);
    if (dontDestroyOnLoad == nullptr)
    {
        ErrorStringObject("DontDestroyOnLoad: no level loader is installed to keep the object.", &object);
        return;
    }
    dontDestroyOnLoad(object);
}

const LevelLoaderFunctions* SetLevelLoaderFunctions(const LevelLoaderFunctions* functions)
{
    // Null skips the member tests and goes on to uninstall. A member added to the struct needs its
    // own test here.
    if (functions != nullptr && (functions->loadLevel == nullptr || functions->loadLevelNamed == nullptr ||
                                 functions->getLoadedLevel == nullptr || functions->getLoadedLevelName == nullptr ||
                                 functions->isLoadingLevel == nullptr || functions->hasLateBoundLevel == nullptr ||
                                 functions->collectUnusedAssets == nullptr))
    {
        ErrorString("SetLevelLoaderFunctions: every level loader function must be set; none is installed.");
        // The refusal also removes a complete table installed earlier.
        return InstallHooks<LevelLoaderFunctions>(nullptr);
    }
    return InstallHooks(functions);
}

const LevelLoaderFunctions* RequireLevelLoaderFunctions(const char* caller)
{
    const LevelLoaderFunctions* loader = GetInstalledHooks<LevelLoaderFunctions>();
    AssertReturnMsg(loader != nullptr, Format("%s: no level loader is installed.", caller), nullptr);
    return loader;
}
