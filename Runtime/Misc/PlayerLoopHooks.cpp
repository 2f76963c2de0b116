/*
 * Hands every caller one shared hook table, built on first use, so static initialisation order
 * doesn't matter.
 */
#include "Runtime/Misc/PlayerLoopHooks.h"

PlayerLoopHooks& GetPlayerLoopHooks()
{
    static PlayerLoopHooks hooks;
    return hooks;
}
