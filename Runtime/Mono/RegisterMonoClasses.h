#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Mono.
ClassRegistrationList GetMonoClasses();

// Keeps every class of Runtime/Mono, and so its registration, in the link of a
// program using the static library.
void RegisterMonoClasses();
