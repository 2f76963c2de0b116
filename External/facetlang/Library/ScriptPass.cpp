/*
 * Forwards pass events to methods of a script object, reached by instance ID through the
 * ScriptPassScripts service. CallScript is the common path: it makes the object on first use,
 * refills its fields, then invokes the method by name. ApplyPass also queues a clean-up, with one
 * pending pass at a time.
 */
#include "External/facetlang/Library/ScriptPass.h"

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Utilities/Service.h"

namespace Facetlang
{
namespace
{
// The pass whose "OnCleanup" is pending.
ScriptPass* s_CleanupPass = nullptr;
} // namespace

ScriptPass::ScriptPass(const ShaderState& state)
    : Pass(state)
    , m_ScriptObject(0)
{
}

ScriptPass::ScriptPass(const ScriptPass& other)
    : Pass(other)
    , m_ScriptName(other.m_ScriptName)
    , m_ScriptObject(0)
{
}

ScriptPass::~ScriptPass()
{
    if (s_CleanupPass == this)
    {
        s_CleanupPass = nullptr;
        // Other code may have taken over the hook since, so it is cleared only while it still
        // points here.
        if (g_CleanupFunction == &ScriptPass::DoCleanup)
            g_CleanupFunction = nullptr;
    }
    if (m_ScriptObject != 0)
    {
        GetService<ScriptPassScripts>().DestroyScriptObject(m_ScriptObject);
    }
}

bool ScriptPass::SetupScript(bool withRenderer)
{
    if (m_ScriptObject == 0)
    {
        m_ScriptObject = GetService<ScriptPassScripts>().CreateScriptObject(m_ScriptName);
        // The ID stays 0 after a failure, so the next call tries again.
        if (m_ScriptObject == 0)
            return false;
    }
    return GetService<ScriptPassScripts>().SetupScriptFields(m_ScriptObject, withRenderer);
}

bool ScriptPass::CallScript(const char* method, bool defaultResult, bool withRenderer)
{
    if (!SetupScript(withRenderer))
        return false;
    const int result = GetService<ScriptPassScripts>().InvokeScriptMethod(m_ScriptObject, method);
    if (result < 0)
        return defaultResult;
    return result != 0;
}

bool ScriptPass::ApplyPass()
{
    // Queued before the script runs, so "OnCleanup" is due even when "OnApply" answers false.
    g_CleanupFunction = &ScriptPass::DoCleanup;
    s_CleanupPass = this;
    return CallScript("OnApply", false, true);
}

void ScriptPass::DoCleanup()
{
    ScriptPass* pass = s_CleanupPass;
    // Cleared before the call, so a pass applied from within "OnCleanup" stays pending.
    s_CleanupPass = nullptr;
    if (pass != nullptr)
        pass->CallScript("OnCleanup", false, true);
}

bool ScriptPass::IsPassSupported()
{
    return CallScript("OnIsSupported", true, false);
}

void ScriptPass::BecameVisible()
{
    CallScript("OnBecameVisible", false, true);
}

void ScriptPass::BecameInvisible()
{
    CallScript("OnBecameInvisible", false, true);
}

Pass* ScriptPass::Clone() const
{
    return new ScriptPass(*this);
}
} // namespace Facetlang
