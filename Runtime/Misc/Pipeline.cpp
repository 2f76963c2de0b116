/*
 * Defines a component whose constructor only passes its creation mode on.
 */
#include "Runtime/Misc/Pipeline.h"

Pipeline::Pipeline(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

Pipeline::~Pipeline()
{
}

IMPLEMENT_CLASS(Pipeline, nullptr, nullptr)
