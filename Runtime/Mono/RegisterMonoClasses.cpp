#include "Runtime/Mono/RegisterMonoClasses.h"

void ForceIncludeClass_TextAsset();
void ForceIncludeClass_MonoScript();
void ForceIncludeClass_MonoManager();
void ForceIncludeClass_MonoBehaviour();

void RegisterMonoClasses()
{
    ForceIncludeClass_TextAsset();
    ForceIncludeClass_MonoScript();
    ForceIncludeClass_MonoManager();
    ForceIncludeClass_MonoBehaviour();
}
