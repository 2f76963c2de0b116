/*
 * Calls each entry's forceInclude in table order; an empty list does nothing.
 */
#include "Runtime/BaseClasses/ClassRegistration.h"

void ForceIncludeClasses(const ClassRegistrationList& classes)
{
    for (const ClassRegistration& entry : classes)
        entry.forceInclude();
}
