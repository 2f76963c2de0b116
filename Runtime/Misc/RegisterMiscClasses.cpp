#include "Runtime/Misc/RegisterMiscClasses.h"

void ForceIncludeClass_TimeManager();
void ForceIncludeClass_DelayedCallManager();
void ForceIncludeClass_ResourceManager();
void ForceIncludeClass_AssetBundle();
void ForceIncludeClass_Pipeline();
void ForceIncludeClass_PipelineManager();
void ForceIncludeClass_MasterServerInterface();
void ForceIncludeClass_BuildSettings();
void ForceIncludeClass_PlayerSettings();

void RegisterMiscClasses()
{
    ForceIncludeClass_TimeManager();
    ForceIncludeClass_DelayedCallManager();
    ForceIncludeClass_ResourceManager();
    ForceIncludeClass_AssetBundle();
    ForceIncludeClass_Pipeline();
    ForceIncludeClass_PipelineManager();
    ForceIncludeClass_MasterServerInterface();
    ForceIncludeClass_BuildSettings();
    ForceIncludeClass_PlayerSettings();
}
