/*
 * Walks modules, then their steps, in list order, and calls the steps whose phase matches.
 */
#include "Runtime/BaseClasses/RuntimeModule.h"

void RunPlayerPhase(const RuntimeModuleList& modules, PlayerPhase phase)
{
    for (const RuntimeModule* module : modules)
    {
        for (const PlayerStep& step : module->steps)
        {
            if (step.phase == phase)
                step.run();
        }
    }
}
