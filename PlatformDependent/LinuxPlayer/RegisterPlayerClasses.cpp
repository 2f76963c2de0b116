#include "PlatformDependent/LinuxPlayer/RegisterPlayerClasses.h"

#include <cstdint>
#include <cstdio>

#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/SettingsServices.h"
#include "Runtime/Mono/RegisterMonoClasses.h"

void ForceIncludeClass_BaseBehaviourManager();
void ForceIncludeClass_Behaviour();
void ForceIncludeClass_BehaviourManager();
void ForceIncludeClass_BuildSettings();
void ForceIncludeClass_DelayedCallManager();
void ForceIncludeClass_EditorExtension();
void ForceIncludeClass_Filter();
void ForceIncludeClass_FixedBehaviourManager();
void ForceIncludeClass_LateBehaviourManager();
void ForceIncludeClass_MasterServerInterface();
void ForceIncludeClass_MonoBehaviour();
void ForceIncludeClass_MonoManager();
void ForceIncludeClass_MonoScript();
void ForceIncludeClass_Pipeline();
void ForceIncludeClass_PipelineManager();
void ForceIncludeClass_PlayerSettings();
void ForceIncludeClass_QualitySettings();
void ForceIncludeClass_TagManager();
void ForceIncludeClass_TextAsset();

namespace
{
typedef void ForceIncludeFunction();

// The number is the function's address: all that matters is that the
// reference keeps the class's object file, and its registration, linked.
void Registered(ForceIncludeFunction* function)
{
    function();
    printf("Torvu runtime class registered %d\n", static_cast<int>(reinterpret_cast<intptr_t>(function)));
}
} // namespace

void RegisterAnimationClasses()
{
}

void RegisterAudioClasses()
{
}

void RegisterManagerClasses()
{
    Registered(ForceIncludeClass_BaseBehaviourManager);
    Registered(ForceIncludeClass_Behaviour);
    Registered(ForceIncludeClass_BehaviourManager);
    Registered(ForceIncludeClass_FixedBehaviourManager);
    Registered(ForceIncludeClass_DelayedCallManager);
    Registered(ForceIncludeClass_LateBehaviourManager);
    Registered(ForceIncludeClass_MasterServerInterface);
    Registered(ForceIncludeClass_MonoBehaviour);
    Registered(ForceIncludeClass_MonoManager);
    Registered(ForceIncludeClass_MonoScript);
    Registered(ForceIncludeClass_TagManager);
}

void RegisterDynamicsClasses()
{
}

void RegisterRenderingClasses()
{
    Registered(ForceIncludeClass_Filter);
    Registered(ForceIncludeClass_PlayerSettings);
    Registered(ForceIncludeClass_QualitySettings);
    Registered(ForceIncludeClass_TextAsset);
}

void RegisterAuxClasses()
{
    Registered(ForceIncludeClass_BuildSettings);
    Registered(ForceIncludeClass_EditorExtension);
    Registered(ForceIncludeClass_Pipeline);
    Registered(ForceIncludeClass_PipelineManager);
}

void RegisterParticleClasses()
{
}

void RegisterGUIClasses()
{
}

void RegisterAllPlayerClasses()
{
    RegisterAnimationClasses();
    RegisterAudioClasses();
    RegisterManagerClasses();
    RegisterDynamicsClasses();
    RegisterRenderingClasses();
    RegisterAuxClasses();
    RegisterParticleClasses();
    RegisterGUIClasses();

    RegisterBaseClassesClasses();
    RegisterGraphicsClasses();
    RegisterMiscClasses();
    RegisterSettingsClasses();
    RegisterInputClasses();
    RegisterMonoClasses();
}
