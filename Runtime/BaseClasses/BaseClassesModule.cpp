/*
 * Describes BaseClasses to the player; the description is built on the first call and shared by
 * later ones.
 */
#include "Runtime/BaseClasses/BaseClassesModule.h"

#include "Runtime/BaseClasses/RegisterBaseClasses.h"

const RuntimeModule& GetBaseClassesModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "BaseClasses";
        module.classes = &GetBaseClassesClasses;
        return module;
    }();
    return kModule;
}
