/*
 * Keeps three classes and their registration data in one constant table, which is handed out as a
 * list and also used to force the classes into the link.
 */
#include "Runtime/Shaders/RegisterShadersClasses.h"

void ForceIncludeClass_Shader();
void ForceIncludeClass_ScriptMapper();
namespace Torvu
{
void ForceIncludeClass_Material();
}

namespace
{
const ClassRegistration kShadersClasses[] = {
    {&ForceIncludeClass_Shader, "Shader", PlayerClassGroup::kRendering, 24},
    {&ForceIncludeClass_ScriptMapper, "ScriptMapper", PlayerClassGroup::kManager, 10},
    {&Torvu::ForceIncludeClass_Material, "Material", PlayerClassGroup::kNone, 0},
};
} // namespace

ClassRegistrationList GetShadersClasses()
{
    return MakeClassRegistrationList(kShadersClasses);
}

void RegisterShadersClasses()
{
    ForceIncludeClasses(GetShadersClasses());
}
