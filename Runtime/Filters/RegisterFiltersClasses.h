#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

// The classes of Runtime/Filters.
ClassRegistrationList GetFiltersClasses();

// Keeps every class of Runtime/Filters, and so its registration, in the link
// of a program using the static library.
void RegisterFiltersClasses();
