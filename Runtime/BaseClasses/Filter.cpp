/*
 * Forwards the creation mode to Component and adds no state.
 */
#include "Runtime/BaseClasses/Filter.h"

Filter::Filter(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

Filter::~Filter()
{
}

IMPLEMENT_ABSTRACT_CLASS(Filter, nullptr, nullptr)
