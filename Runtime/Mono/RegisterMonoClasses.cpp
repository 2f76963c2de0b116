/*
 * Lists this directory's engine classes in one table for the shared registration code. Naming each
 * ForceIncludeClass function makes the linker keep the object file that defines it, which it could
 * otherwise drop from a static library.
 */
#include "Runtime/Mono/RegisterMonoClasses.h"

void ForceIncludeClass_TextAsset();
void ForceIncludeClass_CGProgram();
void ForceIncludeClass_MonoScript();
void ForceIncludeClass_MonoManager();
void ForceIncludeClass_MonoBehaviour();

namespace
{
// A new class needs both a declaration above and a row here.
const ClassRegistration kMonoClasses[] = {
    {&ForceIncludeClass_TextAsset, "TextAsset", PlayerClassGroup::kRendering, 27},
    {&ForceIncludeClass_CGProgram, "CGProgram", PlayerClassGroup::kRendering, 1},
    {&ForceIncludeClass_MonoScript, "MonoScript", PlayerClassGroup::kManager, 9},
    {&ForceIncludeClass_MonoManager, "MonoManager", PlayerClassGroup::kManager, 8},
    {&ForceIncludeClass_MonoBehaviour, "MonoBehaviour", PlayerClassGroup::kManager, 7},
};
} // namespace

ClassRegistrationList GetMonoClasses()
{
    return MakeClassRegistrationList(kMonoClasses);
}

void RegisterMonoClasses()
{
    ForceIncludeClasses(GetMonoClasses());
}
