#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

// A named asset holding a text and the path it was made from.
class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextAsset(ObjectCreationMode mode);
    virtual ~TextAsset();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override {}

    // Replaces the text and marks the asset changed; always true.
    virtual bool SetScript(const std::string& text);
    // The empty string: a plain text names no script class.
    virtual std::string GetScriptClassName() const;

    // Replaces the text without marking the asset (for assets that derive
    // their own state from it).
    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    const std::string& GetScript() const { return m_Script; }

    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

protected:
    std::string m_PathName;
    std::string m_Script;
};
