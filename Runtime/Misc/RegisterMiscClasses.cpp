#include "Runtime/Misc/RegisterMiscClasses.h"

void ForceIncludeClass_TimeManager();
void ForceIncludeClass_DelayedCallManager();
void ForceIncludeClass_ResourceManager();
void ForceIncludeClass_AssetBundle();

void RegisterMiscClasses()
{
    ForceIncludeClass_TimeManager();
    ForceIncludeClass_DelayedCallManager();
    ForceIncludeClass_ResourceManager();
    ForceIncludeClass_AssetBundle();
}
