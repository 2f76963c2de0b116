#pragma once

// True while the world plays; the player never clears it. Tests clear it to
// see how the managers behave in a stopped world.
extern bool gIsWorldPlaying;

bool IsWorldPlaying();
