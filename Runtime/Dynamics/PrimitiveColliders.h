#pragma once

class Collider;

namespace Torvu
{
class GameObject;
}

// The collider of a primitive made by GameObject.CreatePrimitive, by the
// primitive's type number (0 sphere, 1 capsule, 2 cylinder, 3 cube, 4 plane):
// a SphereCollider, a CapsuleCollider for the capsule and the cylinder, a
// BoxCollider for the cube, a MeshCollider (of the primitive's mesh) for the
// plane. Returns the new collider, or null when none was added.
Collider* AddPrimitiveCollider(Torvu::GameObject& go, int primitiveType);
