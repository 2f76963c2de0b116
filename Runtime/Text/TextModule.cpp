/*
 * Builds, on the first call, the one module record that gives the player the text classes and the
 * two steps that trim or empty the layout cache.
 */
#include "Runtime/Text/TextModule.h"

#include "Runtime/Text/RegisterTextClasses.h"
#include "Runtime/Text/TextMeshGenerator2.h"

const RuntimeModule& GetTextModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Text";
        module.classes = &GetTextClasses;
        module.steps = {
            {PlayerPhase::kFrameCollect, &TextMeshGenerator2::GarbageCollect},
            {PlayerPhase::kReleaseTextMeshes, &TextMeshGenerator2::Flush},
        };
        return module;
    }();
    return kModule;
}
