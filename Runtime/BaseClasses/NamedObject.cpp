/*
 * Stores an object's name, marks the object dirty only when the text changes, and serializes the
 * name after the base class's fields.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"

NamedObject::NamedObject(ObjectCreationMode mode)
    : EditorExtension(mode)
{
}

NamedObject::~NamedObject()
{
}

void NamedObject::SetName(const char* name)
{
    // A std::string must not be compared with or assigned from null.
    if (name == nullptr)
        name = "";
    if (m_Name == name)
        return;
    m_Name = name;
    SetDirty();
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}

IMPLEMENT_ABSTRACT_CLASS(NamedObject, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
