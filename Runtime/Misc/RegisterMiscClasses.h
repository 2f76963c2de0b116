#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Misc.
ClassRegistrationList GetMiscClasses();

// Keeps every class of Runtime/Misc, and so its registration, in the link of a
// program using the static library.
void RegisterMiscClasses();
