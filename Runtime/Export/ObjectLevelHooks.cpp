#include "Runtime/Export/ObjectLevelHooks.h"

#include "Runtime/Utilities/LogAssert.h"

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
