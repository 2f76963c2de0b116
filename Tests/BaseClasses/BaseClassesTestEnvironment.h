#pragma once

// The start-up that every object-model test relies on runs once per test
// process, before the first test: classes register, message IDs are assigned,
// the manager context binds its slots, the built-in tags and layers are
// registered, classes initialise (registering their message handlers) and the
// message tables are frozen.
//
// Test-only classes use spare class IDs: 200 to 219 here.

// Runs the class initialise callbacks again and freezes the message tables
// anew, with `extraRegistrations` (may be null) run in between, so a test can
// add handlers of its own.
void RebuildMessageHandlers(void (*extraRegistrations)());
