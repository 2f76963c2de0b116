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
// Written over Bullet; this header and the kit's sources are the only code
// that sees Bullet's types. Where Bullet's model differs, the kit keeps its
// own: an actor's frame is separate from its centre-of-mass frame, triggers
// are shapes that report overlaps and take no part in collisions or mass,
// and materials combine per contact by their combine modes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btBvhTriangleMeshShape;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleIndexVertexArray;
class btTypedConstraint;
struct btJointFeedback;

typedef uint8_t NxU8;
typedef uint32_t NxU32;
typedef uint16_t NxU16;
typedef uint16_t NxActorGroup;
typedef uint16_t NxCollisionGroup;
typedef uint16_t NxMaterialIndex;

// The version the kit answers to; NxCreatePhysicsSDK refuses any other.
const NxU32 NX_PHYSICS_SDK_VERSION = 0x02060000;

// ---------------------------------------------------------------------------
// Math

struct NxVec3
{
    float x, y, z;

    NxVec3()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
    {
    }
    NxVec3(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(float s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3& operator+=(const NxVec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    float dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float magnitudeSquared() const { return dot(*this); }
    float magnitude() const;
    bool isFinite() const;
};

// x, y, z, w with w the scalar part.
struct NxQuat
{
    float x, y, z, w;

    NxQuat()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
        , w(1.0F)
    {
    }
    NxQuat(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    bool isFinite() const;
};

// A rotation matrix, row-major: m[row][column].
struct NxMat33
{
    float m[3][3];

    NxMat33() { id(); }
    void id();
    void fromQuat(const NxQuat& q);
    void toQuat(NxQuat& q) const;
    // Reads the upper-left 3x3 of a column-major 4x4 matrix (16 floats).
    void setColumnMajorStride4(const float* columnMajor);
    void getColumnMajorStride4(float* columnMajor) const;
    NxVec3 operator*(const NxVec3& v) const;
    NxMat33 operator*(const NxMat33& o) const;
    NxMat33 transposed() const;
    bool isFinite() const;
};

// A rigid pose: rotation M, then translation t.
struct NxMat34
{
    NxMat33 M;
    NxVec3 t;

    NxMat34() {}
    NxMat34(const NxMat33& rotation, const NxVec3& translation)
        : M(rotation)
        , t(translation)
    {
    }
    void id()
    {
        M.id();
        t = NxVec3();
    }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
    NxMat34 operator*(const NxMat34& o) const { return NxMat34(M * o.M, M * o.t + t); }
    // The inverse of a rigid pose.
    NxMat34 inverseRT() const;
    bool isFinite() const { return M.isFinite() && t.isFinite(); }
};

struct NxBounds3
{
    NxVec3 min, max;

    // Empty: min at the largest float, max at its negative.
    void setEmpty();
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void include(const NxVec3& point);
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir; // unit length
};

struct NxSphere
{
    NxVec3 center;
    float radius = 0.0F;
};

struct NxCapsule
{
    NxVec3 p0, p1; // the segment between the cap centres
    float radius = 0.0F;
};

// ---------------------------------------------------------------------------
// Enumerations (the numbers are part of the kit's interface)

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

// ---------------------------------------------------------------------------
// Interfaces the kit's user implements

class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};

class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    // Answers 0 to go on.
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

class NxShape;
class NxActor;
class NxJoint;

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

// A byte stream the kit reads cooked meshes from and writes them to.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 value) = 0;
    virtual NxStream& storeWord(NxU16 value) = 0;
    virtual NxStream& storeDword(NxU32 value) = 0;
    virtual NxStream& storeFloat(float value) = 0;
    virtual NxStream& storeDouble(double value) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};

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

// ---------------------------------------------------------------------------
// Descriptions

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 flags = 0;
};

struct NxSceneDesc
{
    NxVec3 gravity;
    NxU32 flags = NX_SF_SIMULATE_SEPARATE_THREAD;
    float maxTimestep = 1.0F / 60.0F;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
};

struct NxMaterialDesc
{
    float dynamicFriction = 0.0F;
    float staticFriction = 0.0F;
    float restitution = 0.0F;
    // Frictions along the direction of anisotropy (with NX_MF_ANISOTROPIC).
    float dynamicFrictionV = 0.0F;
    float staticFrictionV = 0.0F;
    NxVec3 dirOfAnisotropy = NxVec3(1.0F, 0.0F, 0.0F);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    void setToDefault() { *this = NxMaterialDesc(); }
};

struct NxShapeDesc
{
    const NxShapeType type;
    NxMat34 localPose; // relative to the actor's frame
    NxU32 shapeFlags = 0;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    float density = 1.0F;
    void* userData = nullptr;

protected:
    explicit NxShapeDesc(NxShapeType t)
        : type(t)
    {
    }
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxVec3 dimensions; // half extents
    NxBoxShapeDesc()
        : NxShapeDesc(NX_SHAPE_BOX)
    {
    }
};

struct NxSphereShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    NxSphereShapeDesc()
        : NxShapeDesc(NX_SHAPE_SPHERE)
    {
    }
};

// Along the shape's local Y axis; height is the length of the segment
// between the cap centres.
struct NxCapsuleShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    float height = 1.0F;
    NxU32 flags = 0;
    NxCapsuleShapeDesc()
        : NxShapeDesc(NX_SHAPE_CAPSULE)
    {
    }
};

// The state of a body. A value of -1 for the sleep velocities or the maximum
// angular velocity stands for the SDK's parameter.
struct NxBodyDesc
{
    NxMat34 massLocalPose; // the centre-of-mass frame in the actor's frame
    NxVec3 massSpaceInertia;
    float mass = 0.0F;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    float wakeUpCounter = 0.4F;
    float linearDamping = 0.0F;
    float angularDamping = 0.05F;
    float maxAngularVelocity = -1.0F;
    float sleepLinearVelocity = -1.0F;
    float sleepAngularVelocity = -1.0F;
    NxU32 solverIterationCount = 4;
    NxU32 flags = 0; // NxBodyFlag
};

struct NxActorDesc
{
    std::vector<const NxShapeDesc*> shapes;
    const NxBodyDesc* body = nullptr; // none: a static actor
    NxMat34 globalPose;
    NxU32 flags = 0; // NxActorFlag
    NxActorGroup group = 0;
    void* userData = nullptr;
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

// ---------------------------------------------------------------------------
// Cooked meshes and mesh shape descriptions
// (section owner: meshes and cooking; PhysicsKitMesh.cpp)

// Flags of a triangle mesh description.
enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1,    // the triangles are wound the other way round
    NX_MF_16_BIT_INDICES = 2, // three 16-bit indices per triangle
    NX_MF_HARDWARE_MESH = 4   // no meaning to this kit
};

// Flags of a convex mesh description.
enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1,
    NX_CF_16_BIT_INDICES = 2,
    NX_CF_COMPUTE_CONVEX = 4 // the hull is computed from the points alone
};

// Flags of a mesh shape.
enum NxMeshShapeFlag
{
    // Kept and reported; contacts on meshes are Bullet's as they are (no
    // smoothing across inner edges).
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1,
    // Ray casts against the shape hit back faces too (else front faces
    // only). Contacts are two-sided either way.
    NX_MESH_DOUBLE_SIDED = 2
};

// The height-field vertical axis of a mesh that is not a height field.
const NxU32 NX_NOT_HEIGHTFIELD = 255;

// Geometry handed to cooking: points of pointStrideBytes each (three
// floats first), triangles of triangleStrideBytes each (three 32-bit
// indices, or 16-bit ones with the 16-bit flag).
struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0; // NxMeshFlags
    // Per-triangle materials, height fields and pmaps are not supported:
    // cooking refuses a description that asks for them.
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
    NxU32 heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    float heightFieldVerticalExtent = 0.0F;
    const void* pmap = nullptr;
    float convexEdgeThreshold = 0.001F;
};

// A convex mesh is the convex hull of its points. Without
// NX_CF_COMPUTE_CONVEX the triangles are taken to describe that hull; the
// kit computes the hull from the points either way.
struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0; // NxConvexFlags
};

// Cooking (between NxInitCooking and NxCloseCooking) writes a description
// into the stream in the kit's own format; NxPhysicsSDK::createTriangleMesh
// and createConvexMesh read it back. False (the cooking output stream told
// why) for a description that is not valid geometry: indices out of range,
// points that are not finite or beyond 1e18, no triangle with an area, a
// hull without volume. Nothing is written then.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);

class NxTriangleMesh;
class NxConvexMesh;

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0; // NxMeshShapeFlag
    NxU32 meshPagingMode = 0;
    NxTriangleMeshShapeDesc()
        : NxShapeDesc(NX_SHAPE_MESH)
    {
    }
};

struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0; // NxMeshShapeFlag
    NxConvexShapeDesc()
        : NxShapeDesc(NX_SHAPE_CONVEX)
    {
    }
};

// ---------------------------------------------------------------------------
// Wheel shape descriptions and the swept capsule
// (section owner: wheels; PhysicsKitWheel.cpp, PhysicsKitSweptCapsule.cpp)

// NxCapsuleShapeDesc::flags.
enum NxCapsuleShapeFlag
{
    // The capsule collides as a ray along its local +Y axis, from the end at
    // -height/2 to the end at +height/2 (its radius takes no part): contacts
    // sit where the ray enters the other shape, with that shape's surface
    // normal and the depth the ray's end has passed beneath the surface.
    NX_SWEPT_SHAPE = 1
};

// NxWheelShapeDesc::wheelFlags. Without them the tire functions take the
// slip ratio (longitudinal) and the slip angle in radians (lateral).
enum NxWheelShapeFlags
{
    NX_WF_INPUT_LAT_SLIPVELOCITY = 2, // lateral slip as the contact's sideways speed
    NX_WF_INPUT_LNG_SLIPVELOCITY = 4  // longitudinal slip as rim speed minus ground speed
};

// A tire force curve over the slip: a rise from 0 to the extremum, a fall
// (or rise) to the asymptote, then flat. Value x stiffnessFactor is the most
// force (N) the tire transmits at that slip; the wheel never applies more
// than what stops the slip within the step.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;

    void setToDefault() { *this = NxTireFunctionDesc(); }
    // All five values finite (any order of the slips is evaluated).
    bool isValid() const;
    // The curve at |slip| (without the stiffness factor).
    float hermiteEval(float slip) const;
};

// A wheel: a suspension ray from the shape's origin down its local -Y axis,
// radius + suspensionTravel long. The wheel rolls along the shape's +Z axis
// turned about +Y by the steer angle (radians); its axle is the turned X
// axis. The suspension's targetValue is the rest compression as a share of
// the travel (0: fully extended). Wheels take no part in mass and collide
// with nothing but through their ray.
struct NxWheelShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    float suspensionTravel = 1.0F;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0F;
    NxU32 wheelFlags = 0; // NxWheelShapeFlags
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F;
    NxWheelShapeDesc()
        : NxShapeDesc(NX_SHAPE_WHEEL)
    {
    }
};

// A wheel's ground contact of the last step (world frame).
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;       // out of the ground
    NxVec3 longitudalDirection; // rolling direction in the ground plane
    NxVec3 lateralDirection;    // contactNormal x longitudalDirection
    float contactForce = 0.0F;  // suspension force along the normal (N)
    float longitudalSlip = 0.0F;
    float lateralSlip = 0.0F;
    float longitudalImpulse = 0.0F;
    float lateralImpulse = 0.0F;
    NxMaterialIndex otherShapeMaterialIndex = 0;
    float contactPosition = 0.0F; // wheel centre's distance below the shape's origin
};

// ---------------------------------------------------------------------------
// Joint descriptions
// (section owner: joints; PhysicsKitJoints.cpp)

// The largest float: a maximum force or torque that never breaks a joint.
const float NX_MAX_REAL = 3.4028235e38F;

enum NxJointType
{
    NX_JOINT_PRISMATIC = 0,
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_CYLINDRICAL = 2,
    NX_JOINT_SPHERICAL = 3,
    NX_JOINT_POINT_ON_LINE = 4,
    NX_JOINT_POINT_IN_PLANE = 5,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_PULLEY = 7,
    NX_JOINT_FIXED = 8,
    NX_JOINT_D6 = 9
};

enum NxJointState
{
    NX_JS_UNBOUND = 0, // an actor it tied was released: no longer simulated
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2 // broke and was kept (the notify answered false)
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1, // the two jointed actors collide with each other
    NX_JF_VISUALIZATION = 2
};

enum NxJointProjectionMode
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1,
    NX_RJF_MOTOR_ENABLED = 2,
    NX_RJF_SPRING_ENABLED = 4
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1,
    NX_DJF_MIN_DISTANCE_ENABLED = 2,
    NX_DJF_SPRING_ENABLED = 4
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2
};

// Drive type bits of NxJointDriveDesc::driveType.
enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1,
    NX_D6JOINT_DRIVE_VELOCITY = 2
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1, // one spherical drive instead of swing and twist drives
    NX_D6JOINT_GEAR_ENABLED = 2
};

// What every joint description has. Frames are in each actor's frame (not
// its centre of mass), unscaled; for a missing actor (the world) they are
// world frames. The axis is the joint's primary axis (a revolute joint's
// rotation axis, a six-degree joint's twist axis), the normal is
// perpendicular to it (the six-degree joint's swing 1 axis).
struct NxJointDesc
{
    NxJointType type; // set by the kind's constructor
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {NxVec3(1.0F, 0.0F, 0.0F), NxVec3(1.0F, 0.0F, 0.0F)};
    NxVec3 localAxis[2] = {NxVec3(0.0F, 0.0F, 1.0F), NxVec3(0.0F, 0.0F, 1.0F)};
    NxVec3 localAnchor[2];
    // Above these the joint breaks (NX_MAX_REAL: never).
    float maxForce = NX_MAX_REAL;
    float maxTorque = NX_MAX_REAL;
    const char* name = nullptr; // not copied: must outlive the joint
    void* userData = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION; // NxJointFlag

    // The same world anchor or axis for both actors, from their poses now.
    void setGlobalAnchor(const NxVec3& worldAnchor);
    void setGlobalAxis(const NxVec3& worldAxis);
    // Finite frames, unit axes and normals perpendicular to them, at least
    // one dynamic actor, two different actors, maximum force and torque not
    // negative, and the kind's own rules.
    bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType t)
        : type(t)
    {
    }
};

// One stop of a revolute limit: the angle (radians), the restitution when
// it is hit, and its hardness (0..1).
struct NxJointLimitDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float hardness = 1.0F;
};

// Low stop, then high stop (low <= high), each value, restitution, hardness.
struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

// Drives a revolute joint towards velTarget (radians per second) with at
// most maxForce; with freeSpin it only accelerates, never brakes.
struct NxMotorDesc
{
    float velTarget = NX_MAX_REAL;
    float maxForce = 0.0F;
    NxU32 freeSpin = 0;

    NxMotorDesc() {}
    NxMotorDesc(float velTarget_, float maxForce_ = 0.0F, NxU32 freeSpin_ = 0)
        : velTarget(velTarget_)
        , maxForce(maxForce_)
        , freeSpin(freeSpin_)
    {
    }
};

// A revolute joint's spring pulls towards spring.targetValue (radians).
struct NxRevoluteJointDesc : NxJointDesc
{
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    float projectionDistance = 1.0F;
    float projectionAngle = 0.0872F;
    NxU32 flags = 0; // NxRevoluteJointFlag
    NxJointProjectionMode projectionMode = NX_JPM_NONE;

    NxRevoluteJointDesc()
        : NxJointDesc(NX_JOINT_REVOLUTE)
    {
    }
    void setToDefault() { *this = NxRevoluteJointDesc(); }
};

// A soft limit: the value (radians for angles, a distance for the linear
// limit), the restitution when hit, and a spring and damping that make the
// limit soft (spring 0: a hard limit).
struct NxJointLimitSoftDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float spring = 0.0F;
    float damping = 0.0F;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

// force = spring x (target position - position) + damping x (target
// velocity - velocity), with the terms the drive type enables, at most
// forceLimit.
struct NxJointDriveDesc
{
    NxU32 driveType = 0; // NxD6JointDriveType bits
    float spring = 0.0F;
    float damping = 0.0F;
    float forceLimit = NX_MAX_REAL;
};

// Six degrees of freedom. Joint space: x along the axis (twist), y along
// the normal (swing 1), z = axis x normal (swing 2). Angles are measured as
// Euler XYZ angles, so swing 1 reaches at most pi/2 either way; the linear
// limit holds each limited axis within +-value (not a sphere); soft limits
// keep their restitution but their spring and damping have no effect, and
// position drives have no force limit. Projection and gear are kept only.
struct NxD6JointDesc : NxJointDesc
{
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;

    NxJointLimitSoftDesc linearLimit; // distance from the anchor
    NxJointLimitSoftDesc swing1Limit; // radians, 0..pi
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit; // radians, -pi..pi, low <= high

    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive, slerpDrive;

    // Drive targets: actor 1's joint frame (its position, orientation and
    // their rates) in actor 0's joint frame.
    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;

    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    float projectionDistance = 0.1F;
    float projectionAngle = 0.0872F;
    float gearRatio = 1.0F;
    NxU32 flags = 0; // NxD6JointFlag

    NxD6JointDesc()
        : NxJointDesc(NX_JOINT_D6)
    {
    }
    void setToDefault() { *this = NxD6JointDesc(); }
};

// Keeps the distance between the two anchors within [minDistance,
// maxDistance] (the enabled ends), pulling back with the spring outside
// that range; spring.targetValue is not used.
struct NxDistanceJointDesc : NxJointDesc
{
    float maxDistance = 0.0F;
    float minDistance = 0.0F;
    NxSpringDesc spring;
    NxU32 flags = 0; // NxDistanceJointFlag

    NxDistanceJointDesc()
        : NxJointDesc(NX_JOINT_DISTANCE)
    {
    }
    void setToDefault() { *this = NxDistanceJointDesc(); }
};

// ---------------------------------------------------------------------------
// Query reports
// (section owner: queries; PhysicsKitQueries.cpp)
//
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

// ---------------------------------------------------------------------------
// Objects

class NxScene;
class NxPhysicsSDK;

class NxMaterial
{
public:
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    NxScene& getScene() const { return *m_Scene; }
    void loadFromDesc(const NxMaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }

    void setDynamicFriction(float value) { m_Desc.dynamicFriction = value; }
    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    void setStaticFriction(float value) { m_Desc.staticFriction = value; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    void setRestitution(float value) { m_Desc.restitution = value; }
    float getRestitution() const { return m_Desc.restitution; }
    void setDynamicFrictionV(float value) { m_Desc.dynamicFrictionV = value; }
    float getDynamicFrictionV() const { return m_Desc.dynamicFrictionV; }
    void setStaticFrictionV(float value) { m_Desc.staticFrictionV = value; }
    float getStaticFrictionV() const { return m_Desc.staticFrictionV; }
    void setDirOfAnisotropy(const NxVec3& dir) { m_Desc.dirOfAnisotropy = dir; }
    NxVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    void setFlags(NxU32 flags) { m_Desc.flags = flags; }
    NxU32 getFlags() const { return m_Desc.flags; }
    void setFrictionCombineMode(NxCombineMode mode) { m_Desc.frictionCombineMode = mode; }
    NxCombineMode getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    void setRestitutionCombineMode(NxCombineMode mode) { m_Desc.restitutionCombineMode = mode; }
    NxCombineMode getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

private:
    friend class NxScene;
    NxMaterial(NxScene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
        : m_Scene(&scene)
        , m_Index(index)
        , m_Desc(desc)
    {
    }

    NxScene* m_Scene;
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

class NxBoxShape;
class NxSphereShape;
class NxCapsuleShape;
class NxTriangleMeshShape;
class NxConvexShape;
class NxWheelShape;

class NxShape
{
public:
    virtual ~NxShape();

    NxActor& getActor() const { return *m_Actor; }
    NxShapeType getType() const { return m_Type; }
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }
    virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
    virtual NxConvexShape* isConvexMesh() { return nullptr; }
    virtual NxWheelShape* isWheel() { return nullptr; }

    // The pose in the actor's frame.
    void setLocalPose(const NxMat34& pose);
    NxMat34 getLocalPose() const { return m_LocalPose; }
    // The world pose; setting it changes the local pose, not the actor.
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;

    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const { return m_Group; }
    // Raises or clears the given flag bits. Changing the trigger bits turns
    // the shape into a trigger or back into a solid shape.
    void setFlag(NxU32 flag, bool value);
    bool getFlag(NxU32 flag) const { return (m_Flags & flag) != 0; }
    NxU32 getFlags() const { return m_Flags; }
    bool isTrigger() const { return (m_Flags & NX_TRIGGER_ENABLE) != 0; }
    void setMaterial(NxMaterialIndex index) { m_MaterialIndex = index; }
    NxMaterialIndex getMaterial() const { return m_MaterialIndex; }

    void getWorldBounds(NxBounds3& bounds) const;
    // The ray against this shape alone; fills the hit with the closest
    // impact within maxDistance.
    bool raycast(const NxRay& ray, float maxDistance, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const;
    // Whether the world sphere overlaps the shape's geometry (not just its
    // bounds); touching counts (PhysicsKitQueries.cpp).
    bool checkOverlapSphere(const NxSphere& worldSphere) const;

    // Volume, for mass from shapes (infinity when it exceeds a float).
    float getVolume() const;
    // Inertia tensor diagonal of the solid shape with unit density, in the
    // shape's frame (infinite components where they exceed a float).
    NxVec3 getUnitDensityInertia() const;
    // The same in double precision, which mass from shapes works in.
    virtual double getVolumeDouble() const = 0;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const = 0;
    // The frame of the solid's centre of mass and principal axes within the
    // shape's frame, which the inertia above is given in: the identity for
    // the primitives, the centroid and principal axes for meshes.
    virtual NxMat34 getMassLocalPose() const { return NxMat34(); }

    void* userData = nullptr;

    // Kit-internal: the Bullet shape, and the collision object that carries
    // a trigger shape on its own.
    btCollisionShape* getBulletShape() const { return m_Shape; }
    btCollisionObject* getTriggerObject() const { return m_TriggerObject; }
    // Kit-internal: tells this shape from any other made in the process,
    // including a later one at the same address.
    uint64_t getSerial() const { return m_Serial; }

protected:
    friend class NxActor;
    friend class NxScene;
    NxShape(NxActor& actor, const NxShapeDesc& desc, btCollisionShape* shape);
    // Puts a new Bullet shape (of new dimensions) in place of the old one and
    // lets the actor rebuild what depends on it. False when the actor would
    // outgrow what Bullet simulates: the old shape stays, the new one is
    // deleted and the output stream is told the refusal.
    bool replaceBulletShape(btCollisionShape* shape, const char* refusal);

    NxActor* m_Actor;
    uint64_t m_Serial;
    NxShapeType m_Type;
    btCollisionShape* m_Shape;                    // owned
    btCollisionObject* m_TriggerObject = nullptr; // owned; exactly while the shape is a trigger
    NxMat34 m_LocalPose;
    NxU32 m_Flags;
    NxCollisionGroup m_Group;
    NxMaterialIndex m_MaterialIndex;
};

class NxBoxShape : public NxShape
{
public:
    virtual NxBoxShape* isBox() override { return this; }
    void setDimensions(const NxVec3& halfExtents);
    NxVec3 getDimensions() const { return m_Dimensions; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc);
    NxVec3 m_Dimensions;
};

class NxSphereShape : public NxShape
{
public:
    virtual NxSphereShape* isSphere() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc);
    float m_Radius;
};

class NxCapsuleShape : public NxShape
{
public:
    virtual NxCapsuleShape* isCapsule() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    void setHeight(float height);
    float getHeight() const { return m_Height; }
    // NxCapsuleShapeFlag bits of the description.
    NxU32 getCapsuleFlags() const { return m_CapsuleFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc);
    float m_Radius;
    float m_Height;
    NxU32 m_CapsuleFlags;
};

// See NxWheelShapeDesc. Setters refuse (told to the output stream) values
// that are not finite or, for sizes and the inverse mass, negative.
class NxWheelShape : public NxShape
{
public:
    virtual ~NxWheelShape();
    virtual NxWheelShape* isWheel() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const { return m_SuspensionTravel; }
    void setSuspension(const NxSpringDesc& spring);
    NxSpringDesc getSuspension() const { return m_Suspension; }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLongitudalTireForceFunction() const { return m_Longitudal; }
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLateralTireForceFunction() const { return m_Lateral; }
    // 0: a wheel that torques cannot turn.
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const { return m_InverseWheelMass; }
    void setWheelFlags(NxU32 flags) { m_WheelFlags = flags; }
    NxU32 getWheelFlags() const { return m_WheelFlags; }
    void setMotorTorque(float torque);
    float getMotorTorque() const { return m_MotorTorque; }
    // The most torque the brake holds the wheel with. A negative torque
    // (scripts pass them) brakes with none and is no error; one that is not
    // finite is refused.
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_BrakeTorque; }
    void setSteerAngle(float angle);
    float getSteerAngle() const { return m_SteerAngle; }
    // Radians per second about the axle; positive rolls forward.
    void setAxleSpeed(float speed);
    float getAxleSpeed() const { return m_AxleSpeed; }
    // The shape the wheel stood on in the last step (its record filled), or
    // null (the record untouched).
    NxShape* getContact(NxWheelContactData& contact) const;
    virtual double getVolumeDouble() const override { return 0.0; }
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

    // Kit-internal: the suspension and tire impulses of one sub-step, given
    // to the actor's body before Bullet steps it; and forgetting a released
    // shape the wheel stands on (which wakes the wheel's actor).
    void beforeStep(float dt);
    void forgetContactWith(const NxShape& shape);

private:
    friend class NxActor;
    NxWheelShape(NxActor& actor, const NxWheelShapeDesc& desc);
    // The moment of inertia's inverse about the axle.
    float inverseInertia() const;
    // Motor and brake alone (no ground).
    void spinFree(float dt);
    // Whether what the sleeping body's wheel now finds below it differs
    // from what it stood on when it fell asleep.
    bool groundChangedWhileAsleep(const NxShape* shape, float distance, const NxVec3& point);

    float m_Radius;
    float m_SuspensionTravel;
    NxSpringDesc m_Suspension;
    NxTireFunctionDesc m_Longitudal;
    NxTireFunctionDesc m_Lateral;
    float m_InverseWheelMass;
    NxU32 m_WheelFlags;
    float m_MotorTorque;
    float m_BrakeTorque;
    float m_SteerAngle;
    float m_AxleSpeed = 0.0F;
    NxShape* m_ContactShape = nullptr;
    NxWheelContactData m_Contact;
    // The ray's length to the ground at the first step the body slept.
    bool m_HasSleepDistance = false;
    float m_SleepDistance = 0.0F;
};

// The mass distribution of a closed solid of unit density in its mesh's
// frame: volume, centroid, principal moments and the axes they are about.
struct NxMeshMass
{
    double volume = 0.0;
    NxVec3 centroid;
    double principalInertia[3] = {0.0, 0.0, 0.0};
    NxMat33 principalAxes;
};

// A cooked triangle mesh: points and triangles (flipped already when cooked
// with NX_MF_FLIPNORMALS), in the order cooking was given them, so a
// triangle's index is the face index ray hits report. Made and released by
// the SDK; shapes hold references, and a mesh released while shapes still
// use it goes with the last of them.
class NxTriangleMesh
{
public:
    NxU32 getNbVertices() const { return static_cast<NxU32>(m_Points.size() / 3); }
    NxVec3 getVertex(NxU32 index) const;
    NxU32 getNbTriangles() const { return static_cast<NxU32>(m_Triangles.size() / 3); }
    // Three indices per triangle.
    const NxU32* getTriangles() const { return m_Triangles.data(); }
    // The corners of a triangle; false for an index out of range.
    bool getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const;
    // The shapes using the mesh.
    NxU32 getReferenceCount() const { return m_ReferenceCount; }
    // Of a closed mesh; an open one (no enclosed volume) gets its box's.
    const NxMeshMass& getMass() const { return m_Mass; }
    // Cooked with NX_MF_FLIPNORMALS. Hits' u, v still refer to the corners in
    // the order cooking was given them (corner 1 weighted by u, 2 by v).
    bool isFlipped() const { return m_Flipped; }

    // Kit-internal: Bullet's view of the arrays, and a shape that owns the
    // bounding-volume tree every mesh shape of this mesh shares.
    btTriangleIndexVertexArray* getBulletMeshInterface() const { return m_MeshInterface; }
    btBvhTriangleMeshShape* getBulletTreeShape() const { return m_TreeShape; }

private:
    friend class NxPhysicsSDK;
    friend class NxTriangleMeshShape;
    NxTriangleMesh(std::vector<float>& points, std::vector<NxU32>& triangles, bool flipped);
    ~NxTriangleMesh();
    NxTriangleMesh(const NxTriangleMesh&) = delete;
    NxTriangleMesh& operator=(const NxTriangleMesh&) = delete;
    void addReference() { ++m_ReferenceCount; }
    // Frees a released mesh with its last shape.
    void removeReference();

    std::vector<float> m_Points;    // three per vertex
    std::vector<NxU32> m_Triangles; // three per triangle
    NxMeshMass m_Mass;
    btTriangleIndexVertexArray* m_MeshInterface = nullptr; // owned
    btBvhTriangleMeshShape* m_TreeShape = nullptr;         // owned, with the tree
    NxU32 m_ReferenceCount = 0;
    bool m_Released = false;
    bool m_Flipped = false;
};

// A cooked convex mesh: the hull's points and its faces as triangles, wound
// outwards. Ownership as for triangle meshes.
class NxConvexMesh
{
public:
    NxU32 getNbVertices() const { return static_cast<NxU32>(m_Points.size() / 3); }
    NxVec3 getVertex(NxU32 index) const;
    NxU32 getNbTriangles() const { return static_cast<NxU32>(m_Triangles.size() / 3); }
    const NxU32* getTriangles() const { return m_Triangles.data(); }
    bool getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const;
    NxU32 getReferenceCount() const { return m_ReferenceCount; }
    const NxMeshMass& getMass() const { return m_Mass; }

    // Kit-internal: the hull Bullet collides with, shrunk by its margin
    // (Bullet grows convex hulls by the margin again), and that margin.
    const std::vector<float>& getBulletPoints() const { return m_BulletPoints; }
    float getBulletMargin() const { return m_BulletMargin; }

private:
    friend class NxPhysicsSDK;
    friend class NxConvexShape;
    NxConvexMesh(std::vector<float>& points, std::vector<NxU32>& triangles);
    ~NxConvexMesh() = default;
    NxConvexMesh(const NxConvexMesh&) = delete;
    NxConvexMesh& operator=(const NxConvexMesh&) = delete;
    void addReference() { ++m_ReferenceCount; }
    void removeReference();

    std::vector<float> m_Points;
    std::vector<NxU32> m_Triangles;
    std::vector<float> m_BulletPoints;
    float m_BulletMargin = 0.0F;
    NxMeshMass m_Mass;
    NxU32 m_ReferenceCount = 0;
    bool m_Released = false;
};

// A triangle mesh in the actor's frame. A triangle's front is the side
// (p1 - p0) x (p2 - p0) points to. Ray hits name the triangle (face index)
// and the barycentric u, v of the impact: point = (1 - u - v) * p0 +
// u * p1 + v * p2 with p0..p2 the triangle's corners. It collides with
// convex shapes; two mesh shapes do not collide with each other.
class NxTriangleMeshShape : public NxShape
{
public:
    virtual ~NxTriangleMeshShape();
    virtual NxTriangleMeshShape* isTriangleMesh() override { return this; }
    NxTriangleMesh& getTriangleMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;
    virtual NxMat34 getMassLocalPose() const override;

private:
    friend class NxActor;
    NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc);
    NxTriangleMesh* m_Mesh;
    NxU32 m_MeshFlags;
};

// The convex hull of a convex mesh in the actor's frame.
class NxConvexShape : public NxShape
{
public:
    virtual ~NxConvexShape();
    virtual NxConvexShape* isConvexMesh() override { return this; }
    NxConvexMesh& getConvexMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;
    virtual NxMat34 getMassLocalPose() const override;

private:
    friend class NxActor;
    NxConvexShape(NxActor& actor, const NxConvexShapeDesc& desc);
    NxConvexMesh* m_Mesh;
    NxU32 m_MeshFlags;
};

class NxActor
{
public:
    NxScene& getScene() const { return *m_Scene; }
    bool isDynamic() const { return m_Dynamic; }
    void* userData = nullptr;

    // The actor's frame (not its centre-of-mass frame).
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    void setGlobalPosition(const NxVec3& position);
    NxVec3 getGlobalPosition() const;
    void setGlobalOrientation(const NxMat33& orientation);
    void setGlobalOrientationQuat(const NxQuat& orientation);
    NxMat33 getGlobalOrientation() const;
    NxQuat getGlobalOrientationQuat() const;

    // Kinematic targets: the next step sweeps the actor there.
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientation(const NxMat33& orientation);
    void moveGlobalOrientationQuat(const NxQuat& orientation);

    // Null when the description is refused (non-finite or negative
    // dimensions, a non-finite pose); the output stream is told why.
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);
    NxU32 getNbShapes() const { return static_cast<NxU32>(m_Shapes.size()); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }

    void setGroup(NxActorGroup group) { m_Group = group; }
    NxActorGroup getGroup() const { return m_Group; }
    void raiseActorFlag(NxU32 flag);
    void clearActorFlag(NxU32 flag);
    bool readActorFlag(NxU32 flag) const { return (m_ActorFlags & flag) != 0; }

    // Body operations: on a static actor they do nothing and getters answer 0.
    void raiseBodyFlag(NxU32 flag);
    void clearBodyFlag(NxU32 flag);
    bool readBodyFlag(NxU32 flag) const { return (m_BodyFlags & flag) != 0; }

    // Mass, centre of mass and inertia from the shapes that are not
    // triggers: with a density above 0 from that density, else spread so
    // that the total is totalMass. False (nothing changed) without such shapes.
    bool updateMassFromShapes(float density, float totalMass);
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setCMassOffsetLocalPose(const NxMat34& pose);
    void setCMassOffsetLocalPosition(const NxVec3& position);
    void setCMassOffsetLocalOrientation(const NxMat33& orientation);
    NxVec3 getCMassLocalPosition() const { return m_CMassLocalPose.t; }
    NxMat33 getCMassLocalOrientation() const { return m_CMassLocalPose.M; }
    NxVec3 getCMassGlobalPosition() const;
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const { return m_MassSpaceInertia; }

    void setLinearDamping(float damping) { m_LinearDamping = damping; }
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float damping) { m_AngularDamping = damping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setLinearVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getAngularVelocity() const;
    void setMaxAngularVelocity(float maximum) { m_MaxAngularVelocity = maximum; }
    // The actor's own value, or the SDK's when it has none.
    float getMaxAngularVelocity() const;
    NxVec3 getPointVelocity(const NxVec3& worldPoint) const;
    NxVec3 getLocalPointVelocity(const NxVec3& localPoint) const;
    void setSolverIterationCount(NxU32 count) { m_SolverIterationCount = count; }
    NxU32 getSolverIterationCount() const { return m_SolverIterationCount; }
    // -1 for the SDK's parameter.
    void setSleepLinearVelocity(float threshold);
    float getSleepLinearVelocity() const;
    void setSleepAngularVelocity(float threshold);
    float getSleepAngularVelocity() const;

    bool isSleeping() const;
    void putToSleep();
    void wakeUp(float wakeCounterValue = 0.4F);

    void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE, bool wakeup = true);

    // The whole body state, for a body that moves to another scene.
    bool saveBodyToDesc(NxBodyDesc& desc) const;

    // Kit-internal.
    btRigidBody* getBulletBody() const { return m_Body; }
    // Tells this actor from any other made in the process, including a later
    // one at the same address.
    uint64_t getSerial() const { return m_Serial; }
    // Drops every broadphase pair of the body and of the trigger objects and
    // lets the broadphase find them again, so that the overlap filter judges
    // them anew (after a change of anything the filter reads).
    void refreshBroadphase();

private:
    friend class NxScene;
    friend class NxShape;
    friend class NxTriangleMeshShape;
    friend class NxConvexShape;
    NxActor(NxScene& scene, const NxActorDesc& desc);
    ~NxActor();
    // Rebuilds the compound of solid shapes (child poses relative to the
    // centre-of-mass frame) and the trigger objects.
    void rebuildCollision();
    // Places the trigger objects at the actor's current pose.
    void syncTriggerObjects();
    // Applies the accumulated forces over a sub-step of dt (of a simulate
    // call of totalDt), the damping, the kinematic target's share
    // (fraction: how far along the simulate call the sub-step ends), and
    // afterwards the angular-speed cap; the scene calls them around each
    // sub-step, and endSimulate once after the last.
    void beginSimulate();
    // Whether a force or torque may be applied now: a dynamic, non-kinematic
    // actor, a finite value (else reported), and an awake body (woken first
    // when wakeup is asked for).
    bool acceptsForce(const NxVec3& value, bool wakeup, const char* notFiniteMessage);
    void beforeStep(float dt, float totalDt, float fraction);
    void afterStep(float dt);
    void endSimulate();
    // Shapes: refusal of a bad description (told to the output stream), the
    // shape for a description, a solid shape's new local pose, and the
    // collision object of a trigger shape.
    static bool checkShapeDesc(const NxShapeDesc& desc);
    NxShape* makeShape(const NxShapeDesc& desc);
    void shapeMoved(NxShape& shape);
    void attachTriggerObject(NxShape& shape);
    void detachTriggerObject(NxShape& shape);
    // Drops the contact algorithms of the body's pairs (after its shapes
    // changed), waking the bodies on both sides so the next step rebuilds
    // the contacts.
    void resetContactAlgorithms();
    // Whether Bullet simulates the body and trigger objects at their size:
    // it stops non-static objects whose box spans 1e6 or more.
    bool fitsBulletLimits() const;
    // The body's box after a change; restores a body Bullet had stopped.
    void updateBodyAabb();
    // Puts the body (the centre-of-mass frame) where the actor pose says,
    // as a teleport.
    void placeBody(const NxMat34& actorPose);
    // The body's mass properties as Bullet should see them.
    void applyMassProps();
    void applyGravityFlag();
    void applyFrozenRotation();
    // Puts the body into the scene's world again (after a kinematic switch).
    void reinsertBody();

    NxScene* m_Scene;
    uint64_t m_Serial;
    bool m_Dynamic;
    btRigidBody* m_Body = nullptr;         // owned; static actors have one of mass 0
    btCompoundShape* m_Compound = nullptr; // owned
    std::vector<NxShape*> m_Shapes;        // owned, in creation order
    NxActorGroup m_Group;
    NxU32 m_ActorFlags;
    NxU32 m_BodyFlags = 0;
    NxMat34 m_CMassLocalPose;
    NxVec3 m_MassSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
    float m_Mass = 0.0F;
    float m_LinearDamping = 0.0F;
    float m_AngularDamping = 0.05F;
    float m_MaxAngularVelocity = -1.0F;
    float m_SleepLinearVelocity = -1.0F;
    float m_SleepAngularVelocity = -1.0F;
    NxU32 m_SolverIterationCount = 4;
    // Forces and torques to spread over the next step (world axes).
    NxVec3 m_PendingForce;
    NxVec3 m_PendingTorque;
    // Impulses to spread over the next simulate call (world axes).
    NxVec3 m_PendingSmoothImpulse;
    NxVec3 m_PendingSmoothAngularImpulse;
    bool m_HasKinematicTarget = false;
    NxMat34 m_KinematicTarget;
    NxMat34 m_KinematicStart; // the pose when the sweep began
};

class NxRevoluteJoint;
class NxD6Joint;
class NxDistanceJoint;

// A joint between two actors, or between an actor and the world. Made and
// released by the scene. Breakable joints (maximum force or torque below
// NX_MAX_REAL) are checked after every sub-step; one that breaks stops
// acting at once, and the next fetchResults tells the scene's
// NxUserNotify::onJointBreak, with the force (or, about the anchor, the
// torque) that broke it: answering true releases it there (the reference
// is dead afterwards), false keeps it in NX_JS_BROKEN. Releasing
// an actor leaves its joints NX_JS_UNBOUND (no longer acting, still to be
// released by their owner); loadFromDesc with live actors binds them again.
class NxJoint
{
public:
    NxScene& getScene() const { return *m_Scene; }
    NxJointType getType() const { return m_Type; }
    virtual NxRevoluteJoint* isRevoluteJoint() { return nullptr; }
    virtual NxD6Joint* isD6Joint() { return nullptr; }
    virtual NxDistanceJoint* isDistanceJoint() { return nullptr; }

    NxJointState getState() const { return m_State; }
    // Negative or NaN values are refused (told to the output stream);
    // NX_MAX_REAL or +infinity never break.
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    void getActors(NxActor** actor0, NxActor** actor1) const;
    // The anchor and axis of actor 0's frame (the world's when none), in
    // world space.
    NxVec3 getGlobalAnchor() const;
    NxVec3 getGlobalAxis() const;
    void setName(const char* name) { m_Name = name; }
    const char* getName() const { return m_Name; }

    void* userData = nullptr;

    // Kit-internal.
    btTypedConstraint* getBulletConstraint() const { return m_Constraint; }

protected:
    friend class NxScene;
    NxJoint(NxScene& scene, NxJointType type);
    virtual ~NxJoint();
    // The description's common part into the joint, and back.
    void loadCommon(const NxJointDesc& desc);
    void saveCommon(NxJointDesc& desc) const;
    // A kind's loadFromDesc: refuses (reported under `operation`) a
    // description that is invalid or names an actor outside the joint's
    // scene; after the kind stored its part, acceptDesc takes the common
    // part and rebuilds.
    bool refuseDesc(const char* operation, const NxJointDesc& desc) const;
    void acceptDesc(const NxJointDesc& desc);
    // Makes the Bullet constraint anew from the current settings (after
    // actors or frames changed) and puts it into the world; none when an
    // actor is gone or when not simulating.
    void rebuild();
    void removeConstraint();
    // The kind's Bullet constraint for the current actors and frames
    // (frames already in the bodies' centre-of-mass frames), and the
    // kind's settings applied to it (also after a settings-only change).
    virtual btTypedConstraint* makeConstraint(btRigidBody& body0, btRigidBody& body1, const NxMat34& frame0,
                                              const NxMat34& frame1) = 0;
    virtual void applySettings() = 0;
    // Before each sub-step of dt (settings that follow the motion).
    virtual void beforeStep(float dt) { (void)dt; }
    // Checks the forces of the last sub-step of dt against the limits.
    // True when the joint broke; breakingImpulse is then the force (or
    // torque) that broke it.
    bool checkBreak(float dt, float& breakingImpulse) const;
    // An actor of this joint is going: stop acting (NX_JS_UNBOUND).
    void actorReleased(NxActor& actor);
    // The actor's centre of mass moved: its frames in Bullet move too.
    void actorMassFrameChanged(NxActor& actor);
    // The frame of index i in its body's centre-of-mass frame (the world
    // frame for a missing actor).
    NxMat34 bodyFrame(int index) const;

    NxScene* m_Scene;
    NxJointType m_Type;
    NxJointState m_State = NX_JS_SIMULATING;
    NxActor* m_Actors[2] = {nullptr, nullptr};
    NxVec3 m_LocalNormal[2];
    NxVec3 m_LocalAxis[2];
    NxVec3 m_LocalAnchor[2];
    float m_MaxForce = NX_MAX_REAL;
    float m_MaxTorque = NX_MAX_REAL;
    const char* m_Name = nullptr;
    NxU32 m_JointFlags = NX_JF_VISUALIZATION;
    btTypedConstraint* m_Constraint = nullptr; // owned
    btJointFeedback* m_Feedback = nullptr;     // owned, with the constraint
    bool m_InWorld = false;
};

// Rotation about the axis through the anchor. The angle is actor 0's
// rotation about the axis relative to actor 1 (or the world), 0 where the
// two frames agree, in radians within -pi..pi; limits, motor and spring act
// on it. Hardness and projection are kept but have no effect (hard stops
// with restitution; no projection).
class NxRevoluteJoint : public NxJoint
{
public:
    virtual NxRevoluteJoint* isRevoluteJoint() override { return this; }
    // False (nothing changed, told to the output stream) for a refused
    // description; otherwise everything, actors and frames included, is
    // applied to the live joint.
    bool loadFromDesc(const NxRevoluteJointDesc& desc);
    void saveToDesc(NxRevoluteJointDesc& desc) const;

    // The limit pair must have low <= high within -pi..pi.
    void setLimits(const NxJointLimitPairDesc& pair);
    bool getLimits(NxJointLimitPairDesc& pair) const;
    void setMotor(const NxMotorDesc& motor);
    bool getMotor(NxMotorDesc& motor) const;
    void setSpring(const NxSpringDesc& spring);
    bool getSpring(NxSpringDesc& spring) const;
    void setFlags(NxU32 flags);
    NxU32 getFlags() const { return m_Desc.flags; }
    void setProjectionMode(NxJointProjectionMode mode) { m_Desc.projectionMode = mode; }
    NxJointProjectionMode getProjectionMode() const { return m_Desc.projectionMode; }
    // Radians, and radians per second (actor 0 relative to actor 1).
    float getAngle() const;
    float getVelocity() const;

private:
    friend class NxScene;
    NxRevoluteJoint(NxScene& scene, const NxRevoluteJointDesc& desc);
    virtual btTypedConstraint* makeConstraint(btRigidBody& body0, btRigidBody& body1, const NxMat34& frame0,
                                              const NxMat34& frame1) override;
    virtual void applySettings() override;
    virtual void beforeStep(float dt) override;
    NxRevoluteJointDesc m_Desc; // the kind's settings (common fields live in NxJoint)
};

// Six degrees of freedom, each locked, limited or free, with drives.
class NxD6Joint : public NxJoint
{
public:
    virtual NxD6Joint* isD6Joint() override { return this; }
    bool loadFromDesc(const NxD6JointDesc& desc);
    void saveToDesc(NxD6JointDesc& desc) const;

    // Drive targets (joint space of actor 0's frame).
    void setDrivePosition(const NxVec3& position);
    void setDriveOrientation(const NxQuat& orientation);
    void setDriveLinearVelocity(const NxVec3& velocity);
    void setDriveAngularVelocity(const NxVec3& velocity);

private:
    friend class NxScene;
    NxD6Joint(NxScene& scene, const NxD6JointDesc& desc);
    virtual btTypedConstraint* makeConstraint(btRigidBody& body0, btRigidBody& body1, const NxMat34& frame0,
                                              const NxMat34& frame1) override;
    virtual void applySettings() override;
    // Stores a drive target unless it is not finite (then reports under
    // `operation`).
    template<class T>
    void setDriveTarget(T NxD6JointDesc::*target, const T& value, const char* operation, const char* refusal);
    NxD6JointDesc m_Desc;
};

class NxDistanceJoint : public NxJoint
{
public:
    virtual NxDistanceJoint* isDistanceJoint() override { return this; }
    // Refuses negative distances, spring or damper.
    bool loadFromDesc(const NxDistanceJointDesc& desc);
    void saveToDesc(NxDistanceJointDesc& desc) const;

private:
    friend class NxScene;
    NxDistanceJoint(NxScene& scene, const NxDistanceJointDesc& desc);
    virtual btTypedConstraint* makeConstraint(btRigidBody& body0, btRigidBody& body1, const NxMat34& frame0,
                                              const NxMat34& frame1) override;
    virtual void applySettings() override;
    NxDistanceJointDesc m_Desc;
};

class NxScene
{
public:
    NxPhysicsSDK& getPhysicsSDK() const { return *m_Sdk; }

    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const { gravity = m_Gravity; }
    void setTiming(float maxTimestep = 1.0F / 60.0F, NxU32 maxIter = 8, NxTimeStepMethod method = NX_TIMESTEP_FIXED);

    // Null when the description is refused; the output stream is told why.
    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    // Grows with every released actor and shape: code that keeps addresses
    // across user callbacks sees when one may have been reused.
    NxU32 getReleaseCount() const { return m_ReleaseCount; }
    NxU32 getNbActors() const { return static_cast<NxU32>(m_Actors.size()); }
    NxActor** getActors() { return m_Actors.data(); }
    NxU32 getNbStaticShapes() const;
    NxU32 getNbDynamicShapes() const;
    NxU32 getNbJoints() const { return m_JointCount; }
    // Null when the description is refused (an unsupported kind among
    // NX_JOINT_REVOLUTE, NX_JOINT_DISTANCE, NX_JOINT_D6; an invalid
    // description); the output stream is told why.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);
    NxJoint** getJoints() { return m_Joints.data(); }

    // Index 0 exists from the start and can be loaded but not released.
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) const;
    NxU32 getNbMaterials() const;

    // Contact report flags of actor group pairs (groups 0 to 31).
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags);
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const;
    // Whether shapes of two collision groups (0 to 31) collide; all do at first.
    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable);
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const;
    // NX_IGNORE_PAIR keeps two shapes apart; 0 lets them collide again.
    void setShapePairFlags(NxShape& shapeA, NxShape& shapeB, NxU32 flags);
    NxU32 getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const;

    void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserNotify(NxUserNotify* notify) { m_UserNotify = notify; }
    NxUserNotify* getUserNotify() const { return m_UserNotify; }

    // Advances the scene by exactly dt (in sub-steps of at most the timing's
    // maximum, never more than its iteration count), recording the step's
    // trigger and contact events.
    void simulate(float dt);
    bool flushStream() { return true; }
    // Delivers the recorded events to the report objects, then answers true.
    bool fetchResults(NxU32 status, bool block, NxU32* errorState = nullptr);

    // Queries (PhysicsKitQueries.cpp; the rules are in "Query reports").
    // The closest hit within maxDist: its shape, with hit filled (hit is
    // left alone on a miss).
    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit,
                                 NxU32 groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL,
                                 NxU32 hintFlags = 0xFFFFFFFF) const;
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, NxU32 groups = 0xFFFFFFFF,
                         float maxDist = NX_MAX_REAL) const;
    // One hit per shape the ray hits within maxDist, to the report; answers
    // the number of hits reported.
    NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType,
                           NxU32 groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL, NxU32 hintFlags = 0xFFFFFFFF) const;
    // Whether any shape's geometry overlaps the sphere or the capsule.
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType = NX_ALL_SHAPES,
                            NxU32 activeGroups = 0xFFFFFFFF) const;
    bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType = NX_ALL_SHAPES,
                             NxU32 activeGroups = 0xFFFFFFFF) const;
    // The shapes that overlap the sphere: by their world bounds, or with
    // accurateCollision by their geometry. The first nbShapes go into
    // shapes (when given); all of them go to the callback (when given) in
    // batches. Answers how many were found (up to where the callback
    // stopped the query).
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 nbShapes, NxShape** shapes,
                              NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups = 0xFFFFFFFF,
                              bool accurateCollision = false) const;

    // Kit-internal.
    btDiscreteDynamicsWorld* getBulletWorld() const { return m_World; }
    bool shapesMayCollide(const NxShape& a, const NxShape& b) const;

private:
    friend class NxPhysicsSDK;
    friend class NxActor;
    friend class NxShape;
    NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
    ~NxScene();

    // Reports: the pair states after a step, compared with the last step's.
    struct TouchState
    {
        bool touching = false;
    };
    void recordContacts(float dt);
    void recordTriggers();
    void forgetActor(NxActor& actor);
    void forgetShape(NxShape& shape);
    // Wakes the simulated bodies of every broadphase pair of the object (on
    // both sides): a sleeping body is not tested against static or sleeping
    // actors, so a contact dropped or lost under it would never come back.
    // With clean, also frees the pairs' contact algorithms.
    void wakePairsOf(btCollisionObject* object, bool clean);

    NxPhysicsSDK* m_Sdk;
    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btOverlapFilterCallback* m_FilterCallback = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;

    std::vector<NxActor*> m_Actors; // owned
    NxU32 m_ReleaseCount = 0;
    std::vector<NxMaterial*> m_Materials; // owned; released slots are null
    NxVec3 m_Gravity;
    float m_MaxTimestep;
    NxU32 m_MaxIter;
    // The joints (owned), their count, and the joints that broke in the
    // last simulate, told by fetchResults.
    std::vector<NxJoint*> m_Joints;
    NxU32 m_JointCount = 0;
    struct RecordedJointBreak
    {
        NxJoint* joint; // null once released
        float impulse;
    };
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    // Before and after each sub-step of dt (PhysicsKitJoints.cpp).
    void prepareJoints(float dt);
    void checkJointBreaks(float dt);
    void deliverJointBreaks();
    // An actor is going, or its centre of mass moved: its joints follow.
    void detachJointsOf(NxActor& actor);
    void jointsFollowMassFrame(NxActor& actor);
    void releaseAllJoints();

    NxU32 m_ActorGroupPairFlags[32][32];
    bool m_GroupCollision[32][32];
    std::set<std::pair<const NxShape*, const NxShape*>> m_IgnoredPairs; // ordered by address

    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_UserNotify = nullptr;

    // Actor pairs touching after the last step (sorted by address, each
    // pair's actors ordered by address), and trigger/other shape pairs
    // overlapping after the last step.
    std::vector<std::pair<NxActor*, NxActor*>> m_TouchingPairs;
    std::set<std::pair<NxShape*, NxShape*>> m_OverlappingTriggerPairs;
    // recordContacts' working lists, kept so that a step does not allocate
    // them anew (PhysicsKitContacts.cpp), and the trigger manifolds it
    // found for recordTriggers (valid while no pair was cleaned since).
    struct TouchingManifold
    {
        std::pair<NxActor*, NxActor*> actors;
        int manifold;
    };
    struct ReportedTouch
    {
        size_t first; // range in m_TouchingManifolds
        size_t end;
        NxU32 events;
    };
    std::vector<TouchingManifold> m_TouchingManifolds;
    std::vector<std::pair<NxActor*, NxActor*>> m_NowTouching;
    std::vector<ReportedTouch> m_ReportedTouches;
    std::vector<int> m_TriggerManifolds;
    bool m_TriggerManifoldsValid = false;

    // Recorded by simulate, delivered by fetchResults.
    struct RecordedContact
    {
        NxContactPair pair;
        NxU32 events;
    };
    struct RecordedTrigger
    {
        NxShape* trigger;
        NxShape* other;
        NxU32 status;
    };
    std::vector<RecordedContact> m_RecordedContacts;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    // The duration of the last sub-step (the one whose impulses the contact
    // manifolds hold).
    float m_LastStepTime = 0.0F;
    // While fetchResults delivers: released actors and shapes blank their
    // recorded events instead of erasing them (the delivery walks them).
    bool m_Delivering = false;
};

class NxPhysicsSDK
{
public:
    // False for an unknown parameter.
    bool setParameter(NxParameter parameter, float value);
    float getParameter(NxParameter parameter) const;

    // Null when the description is refused.
    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);
    NxU32 getNbScenes() const { return static_cast<NxU32>(m_Scenes.size()); }

    // Meshes from a stream written by cooking; null (the output stream
    // told why) when the stream is not a whole, valid cooked mesh. Counts
    // read from the stream size nothing before the data behind them was read.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    // A mesh still used by shapes is freed with the last of them; it is no
    // longer the SDK's either way and must not be given to new shapes.
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    void releaseConvexMesh(NxConvexMesh& mesh);
    // Meshes created and not yet released.
    NxU32 getNbTriangleMeshes() const { return static_cast<NxU32>(m_TriangleMeshes.size()); }
    NxU32 getNbConvexMeshes() const { return static_cast<NxU32>(m_ConvexMeshes.size()); }

    // Releases the scenes that are left, the meshes, and the SDK itself.
    void release();

    NxUserOutputStream* getOutputStream() const { return m_OutputStream; }

private:
    friend NxPhysicsSDK* NxCreatePhysicsSDK(NxU32, NxUserAllocator*, NxUserOutputStream*, const NxPhysicsSDKDesc&,
                                            NxErrorCode*);
    explicit NxPhysicsSDK(NxUserOutputStream* outputStream);
    ~NxPhysicsSDK();

    NxUserOutputStream* m_OutputStream;
    float m_Parameters[NX_PARAMS_NUM_VALUES];
    std::vector<NxScene*> m_Scenes;                // owned
    std::vector<NxTriangleMesh*> m_TriangleMeshes; // owned until released
    std::vector<NxConvexMesh*> m_ConvexMeshes;     // owned until released
};

// The SDK, or null (with *errorCode set when given) for another version or
// when one exists already. Bullet's allocations go through the allocator.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(), NxErrorCode* errorCode = nullptr);

// Mesh cooking's start and end. Cooking tells its refusals to the output
// stream given here; false without one. The allocator is not needed (the
// kit's own containers are used).
bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream);
void NxCloseCooking();

// ---------------------------------------------------------------------------
// Kit-internal: what the kit's sources share with each other.
//
// How the Bullet objects lead back to the kit's objects:
// - An actor's btRigidBody: getUserPointer() is the NxActor*, getUserIndex()
//   is 0. Every actor has one (static actors one of mass 0). Its collision
//   shape is always a btCompoundShape (user pointer null) whose children are
//   the actor's solid shapes; each child btCollisionShape's getUserPointer()
//   is its NxShape*. The child transforms are relative to the body's frame,
//   which is the centre-of-mass frame, not the actor's frame. Bodies carry
//   CF_CUSTOM_MATERIAL_CALLBACK, so gContactAddedCallback sees their points.
//   Kinematic bodies have mass 0 in Bullet (getMass() keeps the kit's), and
//   rest (ISLAND_SLEEPING) after standing still for a while; moves wake them.
// - A trigger shape is not in the compound: it has a btCollisionObject of its
//   own (NxShape::getTriggerObject()) with CF_NO_CONTACT_RESPONSE,
//   getUserPointer() the owning NxActor*, getUserIndex() 1, and its
//   collision shape (the NxShape's Bullet shape) with getUserPointer() the
//   NxShape*. Trigger objects are kept at the actor's pose after every
//   sub-step and every pose change, and never sleep.
// So: obj->getUserIndex() == 1 tells a trigger object from an actor body,
// and obj->getUserPointer() is always the NxActor*.
// - Mesh shapes are ordinary compound children (or trigger objects' shapes)
//   like the primitives. A triangle mesh shape's Bullet shape is a
//   btBvhTriangleMeshShape (TRIANGLE_MESH_SHAPE_PROXYTYPE) over its mesh's
//   arrays, sharing the mesh's tree; Bullet's triangle index for it (a ray
//   result's LocalShapeInfo::m_triangleIndex, part 0) is the kit's face
//   index. NxFindMeshShapeOfHit finds the shape (the compound child index
//   is not in the result) and NxMeshShapeHitDetails turns the triangle
//   index and the impact into the hit's face index and u, v. Ray casts on
//   mesh shapes hit front faces only (unless NX_MESH_DOUBLE_SIDED): Bullet
//   rays do that with btTriangleRaycastCallback::kF_FilterBackfaces. A convex shape's Bullet shape is a
//   btConvexHullShape. In contact callbacks, a triangle's wrapper is a
//   child of the mesh shape's wrapper (m_parent), and the contact
//   callback puts the compound child index back into the manifold point's
//   index (part -1) in place of the triangle index.

// Mesh shapes: world bounds at a pose, the ray against the shape alone
// (face index and u, v of the nearest triangle hit; a convex shape reports
// face 0 and u, v 0), and the details of a hit that Bullet found on a
// triangle (faceIndex: Bullet's triangle index) filled into the hit record.
void NxMeshShapeWorldBounds(const NxShape& shape, const NxMat34& pose, NxBounds3& bounds);
bool NxRaycastMeshShape(const NxShape& shape, const NxRay& ray, float maxDistance, NxRaycastHit& hit);
void NxMeshShapeHitDetails(const NxShape& shape, NxU32 faceIndex, const NxVec3& worldImpact, NxRaycastHit& hit);
// Bullet's ray result for a mesh child of a compound names the triangle
// (m_localShapeInfo: part 0 or more, the triangle index) but not the child:
// the solid triangle mesh shape of the actor whose triangle of that index
// holds the impact (null when none does).
NxShape* NxFindMeshShapeOfHit(const NxActor& actor, NxU32 faceIndex, const NxVec3& worldImpact);

// The scene's broadphase filter (PhysicsKitContacts.cpp); the scene owns it.
btOverlapFilterCallback* NxCreateOverlapFilter(NxScene& scene);
// Installs the global contact and child-shape-pair callbacks; every scene
// calls it when it is made.
void NxInstallContactCallbacks();
// Combines two materials' values (friction or restitution) by the combine
// mode of higher priority: average < min < multiply < max.
float NxCombineMaterialValues(float a, float b, NxCombineMode modeA, NxCombineMode modeB);
// The contact callback's friction directions (anisotropy) need the world's
// solver mode to hold SOLVER_USE_2_FRICTION_DIRECTIONS and
// SOLVER_ENABLE_FRICTION_DIRECTION_CACHING.
// recordContacts(dt) takes dt as the length of the last sub-step: the
// impulses it reads are that sub-step's.

// Tells the SDK's output stream (when there is an SDK and a stream).
void NxReportError(NxErrorCode code, const char* message, const char* file, int line);

// Swept capsules (PhysicsKitSweptCapsule.cpp): the Bullet shape of a kit
// capsule (a btCapsuleShape; with NX_SWEPT_SHAPE one of the shape type
// CUSTOM_CONVEX_SHAPE_TYPE, which the kit keeps for it), and the ray
// contact algorithm every scene registers in its dispatcher for that type
// against every other non-compound type.
btCollisionShape* NxMakeCapsuleBulletShape(float radius, float height, NxU32 capsuleFlags);
void NxRegisterSweptCapsuleAlgorithm(btCollisionDispatcher& dispatcher);
// Wheels (PhysicsKitWheel.cpp): a released shape is dropped from the
// contacts of the scene's wheels (getContact never returns it).
void NxForgetWheelContacts(NxScene& scene, const NxShape& shape);
