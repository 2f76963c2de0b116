/*
 * Lists the input classes in one table, which GetInputClasses wraps and RegisterInputClasses
 * passes on to ForceIncludeClasses.
 */
#include "Runtime/Input/RegisterInputClasses.h"

void ForceIncludeClass_InputManager();

namespace
{
const ClassRegistration kInputClasses[] = {
    {&ForceIncludeClass_InputManager, "InputManager", PlayerClassGroup::kNone, 0},
};
} // namespace

ClassRegistrationList GetInputClasses()
{
    return MakeClassRegistrationList(kInputClasses);
}

void RegisterInputClasses()
{
    ForceIncludeClasses(GetInputClasses());
}
