#pragma once

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"

// The class tables of the player's modules, in the list's order.
std::vector<ClassRegistrationList> GetPlayerClassLists();

// The classes the player prints, group by group in the player's order and by
// place within a group. Classes whose subsystem is not part of this build are
// absent.
std::vector<const ClassRegistration*> GetPlayerGroupClasses();

// Prints "Torvu runtime class registered %d" for each class of the groups,
// then keeps every class of every folder linked, the ones no group names
// (game objects, transforms, the time and input managers, ...) included.
void RegisterAllPlayerClasses();
