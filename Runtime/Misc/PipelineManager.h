#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Level manager of context slot 22. It has no work of its own; scenes store
// one, and the level loader needs a manager of this class to fill the slot.
class PipelineManager : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(PipelineManager, LevelGameManager)
public:
    explicit PipelineManager(ObjectCreationMode mode);
    virtual ~PipelineManager();
};

PipelineManager* GetPipelineManager();
