/*
 * Lists the base classes of the object model and gets them registered. A constant table ties each
 * class's force-include function to its name, a player class group and a number.
 * GetBaseClassesClasses wraps that table as a list, and RegisterBaseClassesClasses hands the list
 * to ForceIncludeClasses.
 */
#include "Runtime/BaseClasses/RegisterBaseClasses.h"

// These are declared by hand, without the class headers. Taking their addresses in the table makes
// the linker pull in the code that defines them.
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
// These two must be declared inside the namespace: a global declaration would name a different
// function and fail to link.
void ForceIncludeClass_GameObject();
void ForceIncludeClass_Component();
} // namespace Torvu

namespace
{
// A new class needs a declaration above as well as a row here. The numbers do not follow the row
// order and have gaps, so do not derive them from a row's position.
const ClassRegistration kBaseClassesClasses[] = {
    {&ForceIncludeClass_Object, "Object", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_EditorExtension, "EditorExtension", PlayerClassGroup::kAux, 1},
    {&ForceIncludeClass_NamedObject, "NamedObject", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_Filter, "Filter", PlayerClassGroup::kRendering, 0},
    {&ForceIncludeClass_GameManager, "GameManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_GlobalGameManager, "GlobalGameManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_LevelGameManager, "LevelGameManager", PlayerClassGroup::kNone, 0},
    {&Torvu::ForceIncludeClass_GameObject, "GameObject", PlayerClassGroup::kNone, 0},
    {&Torvu::ForceIncludeClass_Component, "Component", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_Behaviour, "Behaviour", PlayerClassGroup::kManager, 1},
    {&ForceIncludeClass_BaseBehaviourManager, "BaseBehaviourManager", PlayerClassGroup::kManager, 0},
    {&ForceIncludeClass_BehaviourManager, "BehaviourManager", PlayerClassGroup::kManager, 2},
    {&ForceIncludeClass_FixedBehaviourManager, "FixedBehaviourManager", PlayerClassGroup::kManager, 3},
    {&ForceIncludeClass_LateBehaviourManager, "LateBehaviourManager", PlayerClassGroup::kManager, 5},
    {&ForceIncludeClass_UpdateManager, "UpdateManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_NotificationManager, "NotificationManager", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_TagManager, "TagManager", PlayerClassGroup::kManager, 11},
};
} // namespace

ClassRegistrationList GetBaseClassesClasses()
{
    return MakeClassRegistrationList(kBaseClassesClasses);
}

// Has the signature of a ForceIncludeFunction, so it can be put into
// ObjectModelStartup::registrations.
void RegisterBaseClassesClasses()
{
    ForceIncludeClasses(GetBaseClassesClasses());
}
