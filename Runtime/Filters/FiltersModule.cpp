/*
 * Builds the Filters module record once, on the first call, and returns the same object
 * afterwards.
 */
#include "Runtime/Filters/FiltersModule.h"

#include "Runtime/Filters/RegisterFiltersClasses.h"

const RuntimeModule& GetFiltersModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Filters";
        module.classes = &GetFiltersClasses;
        return module;
    }();
    return kModule;
}
