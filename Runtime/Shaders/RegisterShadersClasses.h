#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Shaders.
ClassRegistrationList GetShadersClasses();

// Keeps every class of Runtime/Shaders, and so its registration, in the link
// of a program using the static library.
void RegisterShadersClasses();
