#pragma once

#include "Runtime/BaseClasses/Component.h"

// A component kept only so that stored scenes that carry one still load; it
// does nothing at run time.
class Pipeline : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Pipeline, Torvu::Component)
public:
    explicit Pipeline(ObjectCreationMode mode);
    virtual ~Pipeline();
};
