/*
 * Gathers the engine classes of this folder in one table, which is both handed out as a list and
 * passed to ForceIncludeClasses. Taking the address of a class's ForceIncludeClass function makes
 * the linker keep the object file that defines it, which it could otherwise drop from a static
 * library.
 */
#include "Runtime/Misc/RegisterMiscClasses.h"

// Declared by hand, so a misspelled name shows up only at link time. A new class needs a
// declaration here and a row in the table below.
void ForceIncludeClass_TimeManager();
void ForceIncludeClass_DelayedCallManager();
void ForceIncludeClass_ResourceManager();
void ForceIncludeClass_AssetBundle();
void ForceIncludeClass_Pipeline();
void ForceIncludeClass_PipelineManager();
void ForceIncludeClass_MasterServerInterface();
void ForceIncludeClass_BuildSettings();
void ForceIncludeClass_PlayerSettings();
void ForceIncludeClass_QualitySettings();

namespace
{
const ClassRegistration kMiscClasses[] = {
    {&ForceIncludeClass_TimeManager, "TimeManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_DelayedCallManager, "DelayedCallManager", PlayerClassGroup::kManager, 4},
    {&ForceIncludeClass_ResourceManager, "ResourceManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_AssetBundle, "AssetBundle", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_Pipeline, "Pipeline", PlayerClassGroup::kAux, 2},
    {&ForceIncludeClass_PipelineManager, "PipelineManager", PlayerClassGroup::kAux, 3},
    {&ForceIncludeClass_MasterServerInterface, "MasterServerInterface", PlayerClassGroup::kManager, 6},
    {&ForceIncludeClass_BuildSettings, "BuildSettings", PlayerClassGroup::kAux, 0},
    {&ForceIncludeClass_PlayerSettings, "PlayerSettings", PlayerClassGroup::kRendering, 17},
    {&ForceIncludeClass_QualitySettings, "QualitySettings", PlayerClassGroup::kRendering, 18},
};
} // namespace

ClassRegistrationList GetMiscClasses()
{
    // The table has static storage, so its rows outlive any list made from it.
    return MakeClassRegistrationList(kMiscClasses);
}

void RegisterMiscClasses()
{
    ForceIncludeClasses(GetMiscClasses());
}
