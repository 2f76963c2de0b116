#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Graphics.
ClassRegistrationList GetGraphicsClasses();

// Keeps every class of Runtime/Graphics, and so its registration, in the link
// of a program using the static library.
void RegisterGraphicsClasses();
