/*
 * Keeps one table of this directory's classes, which is either handed out as a list or run through
 * to pull each class into the program.
 */
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

void ForceIncludeClass_Cubemap();
void ForceIncludeClass_Texture();
void ForceIncludeClass_Texture2D();
void ForceIncludeClass_Texture3D();
void ForceIncludeClass_TextureRect();
void ForceIncludeClass_Transform();

namespace
{
// Naming a function here makes the linker fetch the object file defining it from a static library.
// A new class needs both a declaration above and a row here.
const ClassRegistration kGraphicsClasses[] = {
    {&ForceIncludeClass_Cubemap, "Cubemap", PlayerClassGroup::kRendering, 3},
    {&ForceIncludeClass_Texture, "Texture", PlayerClassGroup::kRendering, 29},
    {&ForceIncludeClass_Texture2D, "Texture2D", PlayerClassGroup::kRendering, 30},
    {&ForceIncludeClass_Texture3D, "Texture3D", PlayerClassGroup::kRendering, 31},
    {&ForceIncludeClass_TextureRect, "TextureRect", PlayerClassGroup::kRendering, 32},
    {&ForceIncludeClass_Transform, "Transform", PlayerClassGroup::kNone, 0},
};
} // namespace

ClassRegistrationList GetGraphicsClasses()
{
    return MakeClassRegistrationList(kGraphicsClasses);
}

void RegisterGraphicsClasses()
{
    ForceIncludeClasses(GetGraphicsClasses());
}
