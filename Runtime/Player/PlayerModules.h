#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// The subsystems of the player, in their order: lower layers first, each
// phase's steps running in this order. A subsystem joins the player with one
// line here.
const RuntimeModuleList& GetPlayerModules();

// The modules whose steps the frame, level loads, the pause and the full
// tear-down take, and whose part the graphics start-up runs. Empty until the
// script runtime's start-up (the first step of TorvuInitApplication) makes it
// the player's list; a host that starts the engine in pieces (tests) runs
// only the core of the frame, or sets a list of its own.
const RuntimeModuleList& GetActivePlayerModules();
void SetActivePlayerModules(const RuntimeModuleList& modules);

// Runs the steps of the active modules at `phase`.
void RunActivePhase(PlayerPhase phase);
