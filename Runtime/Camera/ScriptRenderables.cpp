#include "Runtime/Camera/ScriptRenderables.h"

#include <map>
#include <memory>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
class ScriptRenderable : public Renderable
{
public:
    explicit ScriptRenderable(MonoBehaviour& behaviour)
        : m_Behaviour(behaviour)
    {
    }

    // The script may remove itself (and so free this adapter) from inside the
    // call: nothing of the adapter is touched after it.
    void RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag) override
    {
        m_Behaviour.RenderRenderable(queue, replacementShader, replacementTag);
    }
    void PreCull() override { m_Behaviour.PreCull(); }

private:
    // Valid while the adapter lives: a destroyed behaviour takes its adapter
    // with it.
    MonoBehaviour& m_Behaviour;
};

// By instance ID, which is never reused, unlike an address.
std::map<int, std::unique_ptr<ScriptRenderable>>& Adapters()
{
    static std::map<int, std::unique_ptr<ScriptRenderable>> adapters;
    return adapters;
}
} // namespace

void AddScriptCameraRenderable(MonoBehaviour& behaviour, int queue)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    std::unique_ptr<ScriptRenderable>& adapter = Adapters()[behaviour.GetInstanceID()];
    if (adapter == nullptr)
        adapter.reset(new ScriptRenderable(behaviour));
    manager->AddCameraRenderable(adapter.get(), queue);
}

void RemoveScriptCameraRenderable(MonoBehaviour& behaviour)
{
    std::map<int, std::unique_ptr<ScriptRenderable>>& adapters = Adapters();
    std::map<int, std::unique_ptr<ScriptRenderable>>::iterator found = adapters.find(behaviour.GetInstanceID());
    if (found == adapters.end())
        return;
    std::unique_ptr<ScriptRenderable> adapter = std::move(found->second);
    adapters.erase(found);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(adapter.get());
}

void ScriptCameraRenderableDestroyed(MonoBehaviour& behaviour)
{
    RemoveScriptCameraRenderable(behaviour);
}

int GetScriptCameraRenderableCount()
{
    return static_cast<int>(Adapters().size());
}
