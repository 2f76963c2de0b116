#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// The thin base of every asset and component.
class EditorExtension : public Object
{
    REGISTER_DERIVED_CLASS(EditorExtension, Object)
public:
    explicit EditorExtension(ObjectCreationMode mode);
    virtual ~EditorExtension();

    virtual bool IsDataTemplate() const { return false; }
};
