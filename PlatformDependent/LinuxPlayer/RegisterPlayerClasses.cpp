/*
 * Turns the class tables of the player's modules into one printed, ordered registration pass. The
 * tables are collected in module order, the entries that belong to a group are sorted out of them,
 * and registration walks that sorted list before it goes over the full tables again.
 */
#include "PlatformDependent/LinuxPlayer/RegisterPlayerClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Runtime/Player/PlayerModules.h"

std::vector<ClassRegistrationList> GetPlayerClassLists()
{
    std::vector<ClassRegistrationList> lists;
    for (const RuntimeModule* module : GetPlayerModules())
    {
        // A module may have no class table; its function pointer is then null and it adds nothing
        // to the result.
        if (module->classes != nullptr)
            lists.push_back(module->classes());
    }
    return lists;
}

std::vector<const ClassRegistration*> GetPlayerGroupClasses()
{
    std::vector<const ClassRegistration*> printed;
    for (const ClassRegistrationList& list : GetPlayerClassLists())
    {
        for (const ClassRegistration& entry : list)
        {
            // The entry's address outlives the list it is read from, so the tables must stay in
            // place after the lists are gone.
            if (entry.playerGroup != PlayerClassGroup::kNone)
                printed.push_back(&entry);
        }
    }
    // Stable, so entries with equal group and place keep module order, then table order.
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
