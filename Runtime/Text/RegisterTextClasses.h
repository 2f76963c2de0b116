/*
 * Declares access to the text class table and its registration.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetTextClasses();
void RegisterTextClasses();
