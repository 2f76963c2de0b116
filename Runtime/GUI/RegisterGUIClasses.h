/*
 * Declares access to the GUI class list and its registration.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetGUIClasses();
void RegisterGUIClasses();
