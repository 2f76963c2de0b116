#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Input.
ClassRegistrationList GetInputClasses();

// Keeps every class of Runtime/Input, and so its registration, in the link of
// a program using the static library.
void RegisterInputClasses();
