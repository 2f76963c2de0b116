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
#include "Runtime/Utilities/Hooks.h"

namespace
{
void IntermediateMeshDeleted(IntermediateRenderer* renderer)
{
    renderer->OnMeshDeleted();
}

Renderer* AsRenderer(Torvu::Component& component)
{
    return component.IsDerivedFrom(ClassID(Renderer)) ? static_cast<Renderer*>(&component) : nullptr;
}

// A renderer has bounds while it is on an active game object and visible.
Renderer* RendererWithBounds(Torvu::Component& component)
{
    Renderer* renderer = AsRenderer(component);
    return renderer != nullptr && renderer->IsActive() && renderer->GetVisible() ? renderer : nullptr;
}

bool GetRendererLocalAABB(Torvu::Component& component, AABB& out)
{
    Renderer* renderer = RendererWithBounds(component);
    if (renderer == nullptr)
        return false;
    renderer->GetLocalAABB(out);
    return true;
}

bool GetRendererWorldAABB(Torvu::Component& component, AABB& out)
{
    Renderer* renderer = RendererWithBounds(component);
    if (renderer == nullptr)
        return false;
    renderer->GetWorldAABB(out);
    return true;
}

bool SceneUsesMaterial(const Torvu::Material& material)
{
    Torvu::Scene* scene = Torvu::GetScenePtr();
    return scene != nullptr && scene->CheckForMaterialUsed(material);
}

void FlushAllCulling()
{
    Torvu::Culler::FlushAll();
}

const MeshRendererHooks kMeshRendererHooks = {
    &IntermediateMeshDeleted,
    &GetRendererLocalAABB,
    &GetRendererWorldAABB,
};

MaterialRenderHooks MakeMaterialRenderHooks()
{
    MaterialRenderHooks hooks;
    hooks.sceneUsesMaterial = &SceneUsesMaterial;
    hooks.flushAllCulling = &FlushAllCulling;
    hooks.setRender2TextureRequired = &ImageFilters::SetRender2TextureRequired;
    return hooks;
}

const MaterialRenderHooks kMaterialRenderHooks = MakeMaterialRenderHooks();
} // namespace

void InstallRendererHooks()
{
    InstallHooks(&kMeshRendererHooks);
    InstallHooks(&kMaterialRenderHooks);
}
