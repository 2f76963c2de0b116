#include "Runtime/BaseClasses/RegisterBaseClasses.h"

void ForceIncludeClass_Object();
void ForceIncludeClass_EditorExtension();
void ForceIncludeClass_NamedObject();
void ForceIncludeClass_Filter();
void ForceIncludeClass_GameManager();
void ForceIncludeClass_GlobalGameManager();
void ForceIncludeClass_LevelGameManager();
void ForceIncludeClass_Behaviour();
void ForceIncludeClass_BaseBehaviourManager();
void ForceIncludeClass_BehaviourManager();
void ForceIncludeClass_FixedBehaviourManager();
void ForceIncludeClass_LateBehaviourManager();
void ForceIncludeClass_UpdateManager();
void ForceIncludeClass_NotificationManager();
void ForceIncludeClass_TagManager();
namespace Torvu
{
void ForceIncludeClass_GameObject();
void ForceIncludeClass_Component();
}

void RegisterBaseClassesClasses()
{
    ForceIncludeClass_Object();
    ForceIncludeClass_EditorExtension();
    ForceIncludeClass_NamedObject();
    ForceIncludeClass_Filter();
    ForceIncludeClass_GameManager();
    ForceIncludeClass_GlobalGameManager();
    ForceIncludeClass_LevelGameManager();
    Torvu::ForceIncludeClass_GameObject();
    Torvu::ForceIncludeClass_Component();
    ForceIncludeClass_Behaviour();
    ForceIncludeClass_BaseBehaviourManager();
    ForceIncludeClass_BehaviourManager();
    ForceIncludeClass_FixedBehaviourManager();
    ForceIncludeClass_LateBehaviourManager();
    ForceIncludeClass_UpdateManager();
    ForceIncludeClass_NotificationManager();
    ForceIncludeClass_TagManager();
}
