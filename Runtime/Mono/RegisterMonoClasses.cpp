#include "Runtime/Mono/RegisterMonoClasses.h"

void ForceIncludeClass_TextAsset();
void ForceIncludeClass_MonoScript();
void ForceIncludeClass_MonoManager();

void RegisterMonoClasses()
{
    ForceIncludeClass_TextAsset();
    ForceIncludeClass_MonoScript();
    ForceIncludeClass_MonoManager();
}
