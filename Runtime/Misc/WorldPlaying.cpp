/*
 * Holds the process-wide playing flag, which starts out true.
 */
#include "Runtime/Misc/WorldPlaying.h"

bool gIsWorldPlaying = true;

bool IsWorldPlaying()
{
    return gIsWorldPlaying;
}
