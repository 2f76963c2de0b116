#include "PlatformDependent/LinuxPlayer/RegisterPlayerClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GUI/RegisterGUIClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Text/RegisterTextClasses.h"

std::vector<ClassRegistrationList> GetPlayerClassLists()
{
    return {GetBaseClassesClasses(), GetGraphicsClasses(), GetFiltersClasses(),   GetMiscClasses(),
            GetInputClasses(),       GetMonoClasses(),     GetShadersClasses(),   GetCameraClasses(),
            GetEffectsClasses(),     GetDynamicsClasses(), GetAnimationClasses(), GetAudioClasses(),
            GetParticleClasses(),    GetTextClasses(),     GetGUIClasses()};
}

std::vector<const ClassRegistration*> GetPlayerGroupClasses()
{
    std::vector<const ClassRegistration*> printed;
    for (const ClassRegistrationList& list : GetPlayerClassLists())
    {
        for (const ClassRegistration& entry : list)
        {
            if (entry.playerGroup != PlayerClassGroup::kNone)
                printed.push_back(&entry);
        }
    }
    std::stable_sort(printed.begin(), printed.end(),
                     [](const ClassRegistration* a, const ClassRegistration* b)
                     {
                         if (a->playerGroup != b->playerGroup)
                             return a->playerGroup < b->playerGroup;
                         return a->placeInGroup < b->placeInGroup;
                     });
    return printed;
}

void RegisterAllPlayerClasses()
{
    // The number is the function's address: all that matters is that the
    // reference keeps the class's object file, and its registration, linked.
    for (const ClassRegistration* entry : GetPlayerGroupClasses())
    {
        entry->forceInclude();
        printf("Torvu runtime class registered %d\n",
               static_cast<int>(reinterpret_cast<intptr_t>(entry->forceInclude)));
    }
    for (const ClassRegistrationList& list : GetPlayerClassLists())
        ForceIncludeClasses(list);
}
