/*
 * Keeps one constant table that pairs each effects class's ForceIncludeClass function with its
 * name, group and number. An accessor hands the table out as a list, and the register function
 * passes that same list to ForceIncludeClasses, so both work from the same rows.
 */
#include "Runtime/Effects/RegisterEffectsClasses.h"

void ForceIncludeClass_Flare();
void ForceIncludeClass_FlareLayer();
void ForceIncludeClass_Halo();
void ForceIncludeClass_HaloLayer();
void ForceIncludeClass_HaloManager();
void ForceIncludeClass_LensFlare();
void ForceIncludeClass_LineRenderer();
void ForceIncludeClass_Projector();
void ForceIncludeClass_Skybox();
void ForceIncludeClass_TrailRenderer();

namespace
{
// A new class needs a row here and a declaration above, outside the unnamed namespace so that it
// names the external function. The rows rise by their last number, which has gaps.
const ClassRegistration kEffectsClasses[] = {
    {&ForceIncludeClass_Flare, "Flare", PlayerClassGroup::kRendering, 4},
    {&ForceIncludeClass_FlareLayer, "FlareLayer", PlayerClassGroup::kRendering, 5},
    {&ForceIncludeClass_Halo, "Halo", PlayerClassGroup::kRendering, 7},
    {&ForceIncludeClass_HaloLayer, "HaloLayer", PlayerClassGroup::kRendering, 8},
    {&ForceIncludeClass_HaloManager, "HaloManager", PlayerClassGroup::kRendering, 9},
    {&ForceIncludeClass_LensFlare, "LensFlare", PlayerClassGroup::kRendering, 10},
    {&ForceIncludeClass_LineRenderer, "LineRenderer", PlayerClassGroup::kRendering, 12},
    {&ForceIncludeClass_Projector, "Projector", PlayerClassGroup::kRendering, 16},
    {&ForceIncludeClass_Skybox, "Skybox", PlayerClassGroup::kRendering, 26},
    {&ForceIncludeClass_TrailRenderer, "TrailRenderer", PlayerClassGroup::kRendering, 33},
};
} // namespace

ClassRegistrationList GetEffectsClasses()
{
    return MakeClassRegistrationList(kEffectsClasses);
}

void RegisterEffectsClasses()
{
    ForceIncludeClasses(GetEffectsClasses());
}
