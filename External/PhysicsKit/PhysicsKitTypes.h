#pragma once

// The kit's integer types, its version, and the enumerations shared by its
// objects (the numbers are part of the kit's interface).

#include <cstddef>
#include <cstdint>

typedef uint8_t NxU8;
typedef uint32_t NxU32;
typedef uint16_t NxU16;
typedef uint16_t NxActorGroup;
typedef uint16_t NxCollisionGroup;
typedef uint16_t NxMaterialIndex;

// The version the kit answers to; NxCreatePhysicsSDK refuses any other.
const NxU32 NX_PHYSICS_SDK_VERSION = 0x02060000;

// The largest float: no limit (a query's distance, a force that never breaks
// a joint).
const float NX_MAX_REAL = 3.4028235e38F;

enum NxParameter
{
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,                    // minimum penetration kept between touching shapes
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2, // squared linear speed under which bodies may sleep
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3, // squared angular speed under which bodies may sleep
    NX_BOUNCE_THRESHOLD = 4,              // negative: relative speeds below its magnitude do not bounce
    NX_DYN_FRICT_SCALING = 5,             // multiplies the combined dynamic friction of every contact
    NX_STA_FRICT_SCALING = 6,             // multiplies the combined static friction of every contact
    NX_MAX_ANGULAR_VELOCITY = 7,          // default cap of bodies' angular speed
    NX_PARAMS_NUM_VALUES = 8
};

enum NxSceneFlags
{
    NX_SF_SIMULATE_SEPARATE_THREAD = 4 // not supported: the kit never runs a thread
};

// Both methods step alike: equal sub-steps of at most the maximum time step
// that add up to exactly the time simulate is given (the physics manager
// does its own fixed stepping).
enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,
    NX_TIMESTEP_VARIABLE = 1
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1
};

enum NxShapeType
{
    NX_SHAPE_BOX = 1,
    NX_SHAPE_SPHERE = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6
};

enum NxShapesType
{
    NX_STATIC_SHAPES = 1,
    NX_DYNAMIC_SHAPES = 2,
    NX_ALL_SHAPES = 3
};

// Shape flags. The three trigger bits always travel together here.
enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1,
    NX_TRIGGER_ON_LEAVE = 2,
    NX_TRIGGER_ON_STAY = 4,
    NX_TRIGGER_ENABLE = 7
};

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1,
    NX_BF_FROZEN_ROT_X = 16,
    NX_BF_FROZEN_ROT_Y = 32,
    NX_BF_FROZEN_ROT_Z = 64,
    NX_BF_FROZEN_ROT = 112,
    NX_BF_KINEMATIC = 128
};

enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1,
    NX_AF_FORCE_CONE_FRICTION = 32
};

// Contact report flags of actor group pairs, and the events of a report.
enum NxContactPairFlag
{
    NX_NOTIFY_ON_START_TOUCH = 2,
    NX_NOTIFY_ON_END_TOUCH = 4,
    NX_NOTIFY_ON_TOUCH = 8
};

enum NxShapePairFlag
{
    NX_IGNORE_PAIR = 1
};

enum NxForceMode
{
    NX_FORCE = 0,                  // mass x distance / time^2, over the next step
    NX_IMPULSE = 1,                // mass x distance / time, at once
    NX_VELOCITY_CHANGE = 2,        // distance / time, at once
    NX_SMOOTH_IMPULSE = 3,         // an impulse spread over the next step
    NX_SMOOTH_VELOCITY_CHANGE = 4, // a velocity change spread over the next step
    NX_ACCELERATION = 5            // distance / time^2, over the next step
};

enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1,
    NX_MF_DISABLE_FRICTION = 16
};

// Error codes given to NxUserOutputStream::reportError.
enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_DB_WARNING = 206
};

// A spring and damper pulling towards a target value (a wheel's suspension,
// a joint's spring).
struct NxSpringDesc
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetValue = 0.0F;

    NxSpringDesc() {}
    NxSpringDesc(float spring_, float damper_ = 0.0F, float targetValue_ = 0.0F)
        : spring(spring_)
        , damper(damper_)
        , targetValue(targetValue_)
    {
    }
    void setToDefault() { *this = NxSpringDesc(); }
};
