#pragma once

#include <cstddef>

#include "Runtime/BaseClasses/ObjectModelStartup.h"

// Each Runtime folder with classes keeps one table of them. Calling the
// force-include functions keeps every class's source file, and with it the
// class's registration, in the link; the player prints its registered classes
// in groups computed from the same tables. A class joins its folder with one
// line in that folder's table.

// The groups the player prints, in its order.
enum class PlayerClassGroup
{
    kNone, // the player prints nothing for the class
    kAnimation,
    kAudio,
    kManager,
    kDynamics,
    kRendering,
    kAux,
    kParticle,
    kGUI,
};

struct ClassRegistration
{
    ForceIncludeFunction* forceInclude;
    const char* className;
    PlayerClassGroup playerGroup;
    // The class's place in the player's group. The places are fixed across
    // folders, with gaps for classes this build does not have.
    int placeInGroup;
};

struct ClassRegistrationList
{
    const ClassRegistration* entries;
    size_t count;

    const ClassRegistration* begin() const { return entries; }
    const ClassRegistration* end() const { return entries + count; }
};

template<size_t N>
ClassRegistrationList MakeClassRegistrationList(const ClassRegistration (&entries)[N])
{
    return ClassRegistrationList{entries, N};
}

void ForceIncludeClasses(const ClassRegistrationList& classes);
