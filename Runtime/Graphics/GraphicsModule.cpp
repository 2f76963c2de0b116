/*
 * Describes the Graphics module by name and class-list function, built on the first call and
 * shared afterwards.
 */
#include "Runtime/Graphics/GraphicsModule.h"

#include "Runtime/Graphics/RegisterGraphicsClasses.h"

const RuntimeModule& GetGraphicsModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Graphics";
        module.classes = &GetGraphicsClasses;
        return module;
    }();
    return kModule;
}
