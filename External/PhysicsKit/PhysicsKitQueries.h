#pragma once

// Ray hits and the reports of scene queries.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

class NxShape;

struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID = 0;
    float distance = 0.0F;
    float u = 0.0F;
    float v = 0.0F;
    NxMaterialIndex materialIndex = 0;
};

// Scene queries look at every shape of the scene's actors, triggers
// included. A shape takes part when bit (its group) of the active-groups
// mask is set and its actor is of a kind the shapes type names (static:
// no body; dynamic: a body, kinematic or not). The kit's shapes carry no
// extended groups mask, so the queries take none. Rays need a finite
// origin and direction (made unit length here) and a maximum distance of
// 0 or more; spheres and capsules a finite centre or segment and a finite
// radius of 0 or more. Anything else finds nothing, quietly.
//
// Hits are each shape's own NxShape::raycast (a ray that starts inside a
// solid shape does not hit it; triangle meshes give faceID and (u, v));
// the kit fills every field of a hit whatever the hint flags ask for.
// Overlaps are exact against the geometry: boxes, spheres, capsules,
// convex hulls and the triangles of meshes; wheel shapes are rays and
// overlap nothing. Touching counts as overlapping.

// What a ray hit should carry (the kit fills everything anyway).
enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1,
    NX_RAYCAST_IMPACT = 2,
    NX_RAYCAST_NORMAL = 4,
    NX_RAYCAST_FACE_INDEX = 8,
    NX_RAYCAST_DISTANCE = 16,
    NX_RAYCAST_UV = 32,
    NX_RAYCAST_FACE_NORMAL = 64,
    NX_RAYCAST_MATERIAL = 128
};

// Receives the hits of raycastAllShapes one by one, in the kit's order
// (not sorted by distance); answering false stops the query.
class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

// Receives the results of an overlap query in batches; answering false
// stops the query.
template<class T>
class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() {}
    virtual bool onEvent(NxU32 nbEntities, T* entities) = 0;
};
