#pragma once

// SIGTERM and SIGINT for the player. While the player starts (the runtime,
// the first level) nothing can be wound down half-way, and a start-up that
// waits on something would otherwise never notice the request: the signal
// then ends the process at once, as it ends any program that does not handle
// it. Once the frame loop runs, the first signal only asks the loop to stop
// cleanly; a second one ends the process at once.
//
//     InstallTerminationHandlers();   // before start-up
//     ... start-up ...
//     BeginHandlingTermination();     // the loop checks IsTerminationRequested()
void InstallTerminationHandlers();
void BeginHandlingTermination();
bool IsTerminationRequested();
