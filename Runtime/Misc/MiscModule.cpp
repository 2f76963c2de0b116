#include "Runtime/Misc/MiscModule.h"

#include "Runtime/Misc/RegisterMiscClasses.h"

const RuntimeModule& GetMiscModule()
{
    // Built on the first call; later calls return the same object, so callers may keep the
    // reference.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Misc";
        module.classes = &GetMiscClasses;
        return module;
    }();
    return kModule;
}
