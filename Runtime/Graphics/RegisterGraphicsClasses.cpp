#include "Runtime/Graphics/RegisterGraphicsClasses.h"

void ForceIncludeClass_Transform();

void RegisterGraphicsClasses()
{
    ForceIncludeClass_Transform();
}
