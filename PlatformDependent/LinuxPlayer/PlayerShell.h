#pragma once

// The Linux player: what the phone's application object, delegate and view
// did. Registers the classes, starts the engine on the bundle folder, then
// drives it from a 1/60 s deadline loop on one thread, feeding it touches and
// tilt from the window's devices or a replay file, until the window closes,
// a signal arrives or the requested frame count is reached.
//
// Returns the process's exit status; a failed engine start-up exits with 1
// from inside it.
int RunPlayerShell(int argc, char** argv);
