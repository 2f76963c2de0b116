#pragma once

#include "Runtime/BaseClasses/Component.h"

// Abstract base of the components that filter what their game object shows.
class Filter : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Filter, Torvu::Component)
public:
    explicit Filter(ObjectCreationMode mode);
    virtual ~Filter();
};
