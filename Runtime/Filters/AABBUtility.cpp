/*
 * Finds a game object's box by asking its sources in turn and stopping at the first that answers.
 * The local and world queries share the two helpers below; they differ in the MeshRenderers member
 * they pass and in the mesh fallback, where the world query also needs a Transform to carry the
 * box into world space.
 */
#include "Runtime/Filters/AABBUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/Service.h"

namespace
{
typedef bool (MeshRenderers::*RendererBounds)(Torvu::Component&, AABB&);

bool RendererAABB(Torvu::GameObject& go, RendererBounds bounds, AABB& result)
{
    Torvu::Component* renderer = go.QueryComponentImplementation(ClassID(Renderer));
    // The null test must come first, because the call dereferences the renderer.
    return renderer != nullptr && (GetService<MeshRenderers>().*bounds)(*renderer, result);
}

Mesh* FilterMesh(Torvu::GameObject& go)
{
    MeshFilter* filter = static_cast<MeshFilter*>(go.QueryComponentImplementation(ClassID(MeshFilter)));
    return filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
}
} // namespace

bool CalculateLocalAABB(Torvu::GameObject& go, AABB* result)
{
    if (RendererAABB(go, &MeshRenderers::GetRendererLocalAABB, *result))
        return true;
    if (Mesh* mesh = FilterMesh(go))
    {
        *result = mesh->GetBounds();
        return true;
    }
    *result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return false;
}

bool CalculateWorldAABB(Torvu::GameObject& go, AABB* result)
{
    if (RendererAABB(go, &MeshRenderers::GetRendererWorldAABB, *result))
        return true;
    Mesh* mesh = FilterMesh(go);
    Transform* transform = go.QueryComponent<Transform>();
    // A mesh without a transform is not enough: the result is then the zero box.
    if (mesh != nullptr && transform != nullptr)
    {
        Matrix4x4f matrix;
        const TransformType type = transform->CalculateTransformMatrix(matrix);
        TransformAABB(mesh->GetBounds(), matrix, type, *result);
        return true;
    }
    *result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return false;
}

AABB CalculateWorldAABB(Torvu::GameObject& go)
{
    AABB result;
    // The bool is dropped, so callers cannot tell the zero fallback from a real empty box.
    CalculateWorldAABB(go, &result);
    return result;
}
