/*
 * Keeps the Font and TextMesh classes in one table, which GetTextClasses wraps as a list and
 * RegisterTextClasses passes on to ForceIncludeClasses.
 */
#include "Runtime/Text/RegisterTextClasses.h"

void ForceIncludeClass_Font();
void ForceIncludeClass_TextMesh();

namespace
{
const ClassRegistration kTextClasses[] = {
    {&ForceIncludeClass_Font, "Font", PlayerClassGroup::kRendering, 6},
    {&ForceIncludeClass_TextMesh, "TextMesh", PlayerClassGroup::kRendering, 28},
};
} // namespace

ClassRegistrationList GetTextClasses()
{
    return MakeClassRegistrationList(kTextClasses);
}

void RegisterTextClasses()
{
    ForceIncludeClasses(GetTextClasses());
}
