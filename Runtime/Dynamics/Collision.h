#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;

// One contact point of a reported pair: the colliders of the two touching
// shapes as the kit named them, the world point and the normal of the patch
// the point belongs to.
struct ContactPoint
{
    Collider* collider[2];
    Vector3f point;
    Vector3f normal;
};

// One touching pair of actors reported by a step. The physics manager keeps
// the records of a step by value and passes their addresses to the collision
// messages; an address is valid only while those messages are delivered.
// Side 0 and side 1 are the kit's two actors; `flipped` tells the receiver
// which side it is (false: side 0).
struct Collision
{
    uint32_t events = 0; // 2 start of touch, 4 end of touch, 8 touching
    bool flipped = false;
    Rigidbody* rigidbodies[2] = {nullptr, nullptr}; // none for a static actor
    Collider* colliders[2] = {nullptr, nullptr};    // the collider of each actor's first shape
    Vector3f impactForceSum = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f frictionForceSum = Vector3f(0.0F, 0.0F, 0.0F);
    // Linear velocity of side 0 minus that of side 1; a static side counts as zero.
    Vector3f relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    std::vector<ContactPoint> contacts;
};

// The hit of a ray against a collider. Scripts receive this layout as their
// RaycastHit value, so it stays exactly as it is: the collider slot holds the
// native collider until the bindings replace it with the managed object.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    float barycentricU;
    float barycentricV;
    Collider* collider;
};
