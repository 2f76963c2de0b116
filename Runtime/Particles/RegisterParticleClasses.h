/*
 * Hands out the particle class list, or force-includes its classes.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetParticleClasses();
void RegisterParticleClasses();
