#include "Runtime/Input/RegisterInputClasses.h"

void ForceIncludeClass_InputManager();

void RegisterInputClasses()
{
    ForceIncludeClass_InputManager();
}
