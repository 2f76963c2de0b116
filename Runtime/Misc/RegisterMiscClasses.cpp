#include "Runtime/Misc/RegisterMiscClasses.h"

void ForceIncludeClass_TimeManager();
void ForceIncludeClass_DelayedCallManager();

void RegisterMiscClasses()
{
    ForceIncludeClass_TimeManager();
    ForceIncludeClass_DelayedCallManager();
}
