/*
 * Declares the effects class list and the call that registers it.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetEffectsClasses();
void RegisterEffectsClasses();
