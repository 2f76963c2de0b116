/*
 * Gives access to the dynamics class table and its registration.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetDynamicsClasses();
void RegisterDynamicsClasses();
