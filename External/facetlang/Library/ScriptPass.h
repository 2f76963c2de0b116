#pragma once

#include <string>

#include "External/facetlang/Library/Pass.h"

namespace Facetlang
{
// Scripts, materials and renderers live above this layer; the scripting side
// installs this service (Runtime/Export/ScriptPassHooks.h;
// Runtime/Utilities/Service.h). Script objects are named by instance ID, so
// one destroyed elsewhere is simply not found. Without the scripting side no
// script object can be made, so script passes are unsupported.
class ScriptPassScripts
{
public:
    virtual ~ScriptPassScripts() = default;
    // A new hidden script object of the script class of that name: its
    // instance ID, 0 (with the reason logged) when none can be made.
    virtual int CreateScriptObject(const std::string& /*scriptName*/) { return 0; }
    // Gives the object's managed instance its fields: the first the current
    // material, the second the current renderer when withRenderer is set and
    // the renderer is a mesh renderer (null otherwise). False when the object
    // is gone or has no managed instance.
    virtual bool SetupScriptFields(int /*scriptObject*/, bool /*withRenderer*/) { return false; }
    // Calls the method of that name without arguments: -1 when the script has
    // none, else 1 when it answered true and 0 otherwise.
    virtual int InvokeScriptMethod(int /*scriptObject*/, const char* /*method*/) { return -1; }
    virtual void DestroyScriptObject(int /*scriptObject*/) {}
};

// A pass whose behaviour a script supplies: "OnApply", "OnCleanup",
// "OnIsSupported" and the visibility callbacks, each answering a bool.
class ScriptPass : public Pass
{
public:
    explicit ScriptPass(const ShaderState& state);
    // Destroys the script object; a pending clean-up of this pass is dropped.
    ~ScriptPass() override;

    void SetScriptName(const std::string& name) { m_ScriptName = name; }
    const std::string& GetScriptName() const { return m_ScriptName; }
    // Instance ID of the script object; 0 until one was made.
    int GetScriptObject() const { return m_ScriptObject; }

    // Makes the script object on first use and fills its fields; false when
    // it cannot be made or has no managed instance.
    bool SetupScript(bool withRenderer);
    // False when the script cannot be set up; defaultResult when it has no
    // such method; otherwise the method's answer.
    bool CallScript(const char* method, bool defaultResult, bool withRenderer);

    // "OnApply"; "OnCleanup" runs as the pending clean-up function.
    bool ApplyPass() override;
    static void DoCleanup();
    // "OnIsSupported", true when the script has no such method.
    bool IsPassSupported() override;
    bool WantsVisibilityEvents() override { return true; }
    void BecameVisible() override;
    void BecameInvisible() override;
    // The same script name; the copy makes its own script object.
    Pass* Clone() const override;

protected:
    ScriptPass(const ScriptPass& other);

private:
    std::string m_ScriptName;
    int m_ScriptObject;
};
} // namespace Facetlang
