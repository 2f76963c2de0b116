/*
 * Gives access to the camera class table and registers its classes.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetCameraClasses();
void RegisterCameraClasses();
