#include "Runtime/Export/ObjectLevelHooks.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
DontDestroyOnLoadFunction* gDontDestroyOnLoad = nullptr;
}

void SetDontDestroyOnLoadFunction(DontDestroyOnLoadFunction* function)
{
    gDontDestroyOnLoad = function;
}

DontDestroyOnLoadFunction* GetDontDestroyOnLoadFunction()
{
    return gDontDestroyOnLoad;
}

void KeepObjectAcrossLevelLoads(Object& object)
{
    if (gDontDestroyOnLoad == nullptr)
    {
        ErrorStringObject("DontDestroyOnLoad: no level loader is installed to keep the object.", &object);
        return;
    }
    gDontDestroyOnLoad(object);
}

namespace
{
LevelLoaderFunctions gLevelLoader;
bool gHasLevelLoader = false;
}

void SetLevelLoaderFunctions(const LevelLoaderFunctions* functions)
{
    gHasLevelLoader = false;
    gLevelLoader = LevelLoaderFunctions();
    if (functions == nullptr)
        return;
    // A gap would be a call through null later, far from its cause.
    if (functions->loadLevel == nullptr || functions->loadLevelNamed == nullptr || functions->getLoadedLevel == nullptr ||
        functions->getLoadedLevelName == nullptr || functions->isLoadingLevel == nullptr ||
        functions->hasLateBoundLevel == nullptr || functions->collectUnusedAssets == nullptr)
    {
        ErrorString("SetLevelLoaderFunctions: every level loader function must be set; none is installed.");
        return;
    }
    gLevelLoader = *functions;
    gHasLevelLoader = true;
}

const LevelLoaderFunctions* GetLevelLoaderFunctions()
{
    return gHasLevelLoader ? &gLevelLoader : nullptr;
}

const LevelLoaderFunctions* RequireLevelLoaderFunctions(const char* caller)
{
    if (!gHasLevelLoader)
    {
        ErrorString(Format("%s: no level loader is installed.", caller));
        return nullptr;
    }
    return &gLevelLoader;
}
