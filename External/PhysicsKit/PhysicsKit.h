#pragma once

// The physics kit: the rigid-body world the physics components drive. It
// offers an SDK object with global parameters, scenes that are stepped only
// when asked, actors (static, or dynamic with a body) carrying box, sphere
// and capsule shapes, materials addressed by index, filtering by actor and
// shape groups, and report interfaces through which a step tells its
// triggers and contacts. Everything runs on the calling thread: there is no
// simulation thread, and simulate() advances the scene by exactly the time
// it is given.
//
// Written over Bullet, which only the kit's sources see (through
// PhysicsKitInternal.h). Where Bullet's model differs, the kit keeps its
// own: an actor's frame is separate from its centre-of-mass frame, triggers
// are shapes that report overlaps and take no part in collisions or mass,
// and materials combine per contact by their combine modes.

// Everything the kit offers; each concept also has a header of its own.

#include "External/PhysicsKit/PhysicsKitActor.h"
#include "External/PhysicsKit/PhysicsKitContacts.h"
#include "External/PhysicsKit/PhysicsKitJoints.h"
#include "External/PhysicsKit/PhysicsKitMaterial.h"
#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitMesh.h"
#include "External/PhysicsKit/PhysicsKitQueries.h"
#include "External/PhysicsKit/PhysicsKitScene.h"
#include "External/PhysicsKit/PhysicsKitSdk.h"
#include "External/PhysicsKit/PhysicsKitShape.h"
#include "External/PhysicsKit/PhysicsKitStream.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"
#include "External/PhysicsKit/PhysicsKitWheel.h"
