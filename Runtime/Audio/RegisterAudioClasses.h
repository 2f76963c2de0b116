/*
 * Offers the audio class table and the call that force-includes it.
 */
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"

ClassRegistrationList GetAudioClasses();
void RegisterAudioClasses();
