#pragma once

// The reports a step tells its triggers, contacts, broken joints and sleeping
// bodies through, and the contact pairs they carry.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <vector>

class NxActor;
class NxJoint;
class NxShape;

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    // status: NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE or NX_TRIGGER_ON_STAY.
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) = 0;
};

// The points of one pair of touching actors, grouped by the pair of shapes
// that touch and, within a shape pair, into patches of one normal each. The
// normal points from the first shape's actor towards the second's.
struct NxContactPatch
{
    NxVec3 normal;
    std::vector<NxVec3> points;
};

struct NxContactShapePair
{
    NxShape* shapes[2];
    std::vector<NxContactPatch> patches;
};

struct NxContactPair
{
    NxActor* actors[2];
    // Over the whole pair: the normal impulses and friction impulses the
    // solver applied in the step, divided by the step's time; both as the
    // force actor 0 exerts on actor 1.
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    // Empty for an end-of-touch event.
    std::vector<NxContactShapePair> stream;
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    // events: NX_NOTIFY_ON_START_TOUCH, NX_NOTIFY_ON_END_TOUCH, NX_NOTIFY_ON_TOUCH
    // as the actor groups of the pair ask for them.
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    // True: the kit releases the joint itself.
    virtual bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, NxU32 count) = 0;
    virtual void onSleep(NxActor** actors, NxU32 count) = 0;
};
