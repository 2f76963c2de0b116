#pragma once

#include <string>

#include "Runtime/BaseClasses/EditorExtension.h"

// Base of the assets that carry their own name.
class NamedObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit NamedObject(ObjectCreationMode mode);
    virtual ~NamedObject();

    virtual const char* GetName() const override { return m_Name.c_str(); }
    // Leaves the object unmarked when the name does not change.
    virtual void SetName(const char* name) override;

protected:
    // Serialized fields.
    std::string m_Name;
};
