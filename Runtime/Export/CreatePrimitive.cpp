#include "Runtime/Export/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Utilities/Hooks.h"

namespace
{
struct Primitive
{
    const char* name;
    const char* mesh;
};

const Primitive kPrimitives[] = {
    {"Sphere", "New-Sphere.mb"}, {"Capsule", "New-Capsule.mb"}, {"Cylinder", "New-Cylinder.mb"},
    {"Cube", "Cube.mb"},         {"Plane", "New-Plane.mb"},
};
} // namespace

Torvu::GameObject* CreatePrimitive(int type)
{
    if (type < kPrimitiveSphere || type > kPrimitivePlane)
        return nullptr;
    const Primitive& primitive = kPrimitives[type];
    Torvu::GameObject& go = CreateGameObject(primitive.name, "Transform", "MeshFilter", nullptr);
    Mesh* mesh = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), primitive.mesh, 0));
    if (MeshFilter* filter = go.QueryComponent<MeshFilter>())
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    if (const PrimitiveHooks* hooks = GetInstalledHooks<PrimitiveHooks>())
    {
        if (hooks->addRenderer != nullptr)
            hooks->addRenderer(go);
        if (hooks->addCollider != nullptr)
            hooks->addCollider(go, static_cast<PrimitiveType>(type));
    }
    return &go;
}
