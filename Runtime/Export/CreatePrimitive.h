#pragma once

namespace Torvu
{
class GameObject;
}

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4
};

// What a primitive gets beyond its mesh, from the layers that own renderers
// and colliders. Without the table (object models made without this library's
// start-up) a primitive has a transform and a mesh filter only.
struct PrimitiveHooks
{
    // A mesh renderer drawing with the built-in "Default-Diffuse.mat".
    void (*addRenderer)(Torvu::GameObject& go);
    // The primitive's collider: a sphere collider for the sphere, capsule
    // colliders for the capsule and the cylinder, a box collider for the
    // cube, a mesh collider for the plane.
    void (*addCollider)(Torvu::GameObject& go, PrimitiveType type);
};

// Installs both entries: the renderer (from the rendering components) and the
// collider (from the physics components); called by
// InstallInternalCallRegistration.
void InstallPrimitiveHooks();

// A new active game object named after the primitive, with the primitive's
// mesh of the built-in resources; null for a type outside the five.
Torvu::GameObject* CreatePrimitive(int type);
