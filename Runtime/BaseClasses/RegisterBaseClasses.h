#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/BaseClasses.
ClassRegistrationList GetBaseClassesClasses();

// Keeps every class of Runtime/BaseClasses, and so its registration, in the
// link of a program using the static library.
void RegisterBaseClassesClasses();
