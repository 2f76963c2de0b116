/*
 * Holds one table of two class registrations, which the getter hands out as a list and the
 * registering function passes on to ForceIncludeClasses.
 */
#include "Runtime/Filters/RegisterFiltersClasses.h"

void ForceIncludeClass_Mesh();
void ForceIncludeClass_MeshFilter();

namespace
{
const ClassRegistration kFiltersClasses[] = {
    {&ForceIncludeClass_Mesh, "Mesh", PlayerClassGroup::kRendering, 13},
    {&ForceIncludeClass_MeshFilter, "MeshFilter", PlayerClassGroup::kRendering, 14},
};
} // namespace

ClassRegistrationList GetFiltersClasses()
{
    return MakeClassRegistrationList(kFiltersClasses);
}

void RegisterFiltersClasses()
{
    ForceIncludeClasses(GetFiltersClasses());
}
