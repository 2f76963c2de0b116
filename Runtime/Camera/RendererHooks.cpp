/*
 * Connects the mesh and material layers to the renderers and the scene. Two adapters implement
 * service interfaces: one passes mesh deletion on to intermediate renderers and answers bounds
 * queries about components, the other answers material-use queries and forwards culling and
 * image-filter requests. InstallRendererHooks registers both.
 */
#include "Runtime/Camera/RendererHooks.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Shaders/MaterialHooks.h"
#include "Runtime/Utilities/Service.h"

namespace
{
Renderer* AsRenderer(Torvu::Component& component)
{
    // The class check has to come first: static_cast itself verifies nothing.
    return component.IsDerivedFrom(ClassID(Renderer)) ? static_cast<Renderer*>(&component) : nullptr;
}

// A renderer has bounds while it is on an active game object and visible.
Renderer* RendererWithBounds(Torvu::Component& component)
{
    Renderer* renderer = AsRenderer(component);
    // The enabled flag is not consulted, so a disabled renderer still reports bounds although it
    // stays out of the scene index.
    return renderer != nullptr && renderer->IsActive() && renderer->GetVisible() ? renderer : nullptr;
}

class RendererMeshUsers final : public MeshRenderers
{
public:
    void IntermediateMeshDeleted(IntermediateRenderer& renderer) override { renderer.OnMeshDeleted(); }

    bool GetRendererLocalAABB(Torvu::Component& component, AABB& out) override
    {
        // On false, out is left untouched.
        Renderer* renderer = RendererWithBounds(component);
        if (renderer == nullptr)
            return false;
        renderer->GetLocalAABB(out);
        return true;
    }

    bool GetRendererWorldAABB(Torvu::Component& component, AABB& out) override
    {
        Renderer* renderer = RendererWithBounds(component);
        if (renderer == nullptr)
            return false;
        renderer->GetWorldAABB(out);
        return true;
    }
};

// Has static lifetime because the service is installed by address.
RendererMeshUsers gRendererMeshUsers;

class SceneMaterialRendering final : public MaterialRendering
{
public:
    bool SceneUsesMaterial(const Torvu::Material& material) override
    {
        Torvu::Scene* scene = Torvu::GetScenePtr();
        // Without a scene the answer is that nothing uses the material.
        return scene != nullptr && scene->CheckForMaterialUsed(material);
    }
    void FlushAllCulling() override { Torvu::Culler::FlushAll(); }
    void SetRender2TextureRequired(bool required) override { ImageFilters::SetRender2TextureRequired(required); }
};

SceneMaterialRendering gSceneMaterialRendering;

} // namespace

void InstallRendererHooks()
{
    InstallService<MeshRenderers>(&gRendererMeshUsers);
    InstallService<MaterialRendering>(&gSceneMaterialRendering);
}
