/*
 * Defines a manager without behaviour of its own and its lookup in the manager context.
 */
#include "Runtime/Misc/PipelineManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

PipelineManager::PipelineManager(ObjectCreationMode mode)
    : LevelGameManager(mode)
{
}

PipelineManager::~PipelineManager()
{
}

PipelineManager* GetPipelineManager()
{
    // The cast isn't checked at run time, so the slot must hold a PipelineManager or null.
    return static_cast<PipelineManager*>(GetManagerFromContext(ManagerContext::kPipelineManager));
}

IMPLEMENT_CLASS(PipelineManager, nullptr, nullptr)
