/*
 * Builds a game object from a shape number: the number picks a name and mesh from a table, the
 * object is created with a transform and mesh filter, and the renderer and collider are added
 * last.
 */
#include "Runtime/Export/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
struct Primitive
{
    const char* name;
    const char* mesh;
};

// Indexed directly by PrimitiveType, so the rows must keep the order of its values: 3 has to be
// the cube.
const Primitive kPrimitives[] = {
    {"Sphere", "New-Sphere.mb"}, {"Capsule", "New-Capsule.mb"}, {"Cylinder", "New-Cylinder.mb"},
    {"Cube", "Cube.mb"},         {"Plane", "New-Plane.mb"},
};
void AddPrimitiveRenderer(Torvu::GameObject& go)
{
    Torvu::Component* component = AddComponent(go, ClassID(MeshRenderer), nullptr, nullptr);
    // Without a renderer the object is still kept and goes on to get its collider.
    if (component == nullptr)
        return;
    Torvu::Material* material = static_cast<Torvu::Material*>(
        GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat", 15));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(component);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Torvu::Material>(material), 0);
}

} // namespace

Torvu::GameObject* CreatePrimitive(int type)
{
    // Guards the table index below: -1 and 5 return null before any object is created.
    if (type < kPrimitiveSphere || type > kPrimitivePlane)
        return nullptr;
    const Primitive& primitive = kPrimitives[type];
    Torvu::GameObject& go = CreateGameObject(primitive.name, "Transform", "MeshFilter", nullptr);
    Mesh* mesh = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), primitive.mesh, 0));
    if (MeshFilter* filter = go.QueryComponent<MeshFilter>())
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    AddPrimitiveRenderer(go);
    AddPrimitiveCollider(go, type);
    return &go;
}
