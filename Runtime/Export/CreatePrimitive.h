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

// A new active game object named after the primitive, with the primitive's
// mesh of the built-in resources, a mesh renderer drawing with the built-in
// "Default-Diffuse.mat" and the primitive's collider (a sphere collider for
// the sphere, capsule colliders for the capsule and the cylinder, a box
// collider for the cube, a mesh collider for the plane); null for a type
// outside the five.
Torvu::GameObject* CreatePrimitive(int type);
