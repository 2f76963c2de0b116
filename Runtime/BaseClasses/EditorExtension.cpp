/*
 * Forwards the creation mode to Object and adds no state.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

EditorExtension::EditorExtension(ObjectCreationMode mode)
    : Object(mode)
{
}

EditorExtension::~EditorExtension()
{
}

IMPLEMENT_CLASS(EditorExtension, nullptr, nullptr)
