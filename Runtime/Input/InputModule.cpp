/*
 * Describes the Input module by its name and the function that lists its classes.
 */
#include "Runtime/Input/InputModule.h"

#include "Runtime/Input/RegisterInputClasses.h"

const RuntimeModule& GetInputModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Input";
        module.classes = &GetInputClasses;
        return module;
    }();
    return kModule;
}
