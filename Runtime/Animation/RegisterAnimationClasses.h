/*
 * Gives access to the animation class list and its registration.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetAnimationClasses();
void RegisterAnimationClasses();
