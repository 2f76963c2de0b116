#include "Runtime/BaseClasses/NamedObject.h"

NamedObject::NamedObject(ObjectCreationMode mode)
    : EditorExtension(mode)
{
}

NamedObject::~NamedObject()
{
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_Name == name)
        return;
    m_Name = name;
    SetDirty();
}

IMPLEMENT_ABSTRACT_CLASS(NamedObject, nullptr, nullptr)
