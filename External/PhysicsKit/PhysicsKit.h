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
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;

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
    NX_SHAPE_CAPSULE = 3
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

class NxShape
{
public:
    virtual ~NxShape();

    NxActor& getActor() const { return *m_Actor; }
    NxShapeType getType() const { return m_Type; }
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }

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

    // Volume, for mass from shapes (infinity when it exceeds a float).
    float getVolume() const;
    // Inertia tensor diagonal of the solid shape with unit density, in the
    // shape's frame (infinite components where they exceed a float).
    NxVec3 getUnitDensityInertia() const;
    // The same in double precision, which mass from shapes works in.
    virtual double getVolumeDouble() const = 0;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const = 0;

    void* userData = nullptr;

    // Kit-internal: the Bullet shape, and the collision object that carries
    // a trigger shape on its own.
    btCollisionShape* getBulletShape() const { return m_Shape; }
    btCollisionObject* getTriggerObject() const { return m_TriggerObject; }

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
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc);
    float m_Radius;
    float m_Height;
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
    // Drops every broadphase pair of the body and of the trigger objects and
    // lets the broadphase find them again, so that the overlap filter judges
    // them anew (after a change of anything the filter reads).
    void refreshBroadphase();

private:
    friend class NxScene;
    friend class NxShape;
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
    NxU32 getNbActors() const { return static_cast<NxU32>(m_Actors.size()); }
    NxActor** getActors() { return m_Actors.data(); }
    NxU32 getNbStaticShapes() const;
    NxU32 getNbDynamicShapes() const;
    NxU32 getNbJoints() const { return m_JointCount; }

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

    std::vector<NxActor*> m_Actors;       // owned
    std::vector<NxMaterial*> m_Materials; // owned; released slots are null
    NxVec3 m_Gravity;
    float m_MaxTimestep;
    NxU32 m_MaxIter;
    // Joints come with the joint components; until then a scene has none.
    NxU32 m_JointCount = 0;

    NxU32 m_ActorGroupPairFlags[32][32];
    bool m_GroupCollision[32][32];
    std::set<std::pair<const NxShape*, const NxShape*>> m_IgnoredPairs; // ordered by address

    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_UserNotify = nullptr;

    // Actor pairs touching after the last step (ordered by address), and
    // trigger/other shape pairs overlapping after the last step.
    std::set<std::pair<NxActor*, NxActor*>> m_TouchingPairs;
    std::set<std::pair<NxShape*, NxShape*>> m_OverlappingTriggerPairs;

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

    // Releases the scenes that are left and the SDK itself.
    void release();

    NxUserOutputStream* getOutputStream() const { return m_OutputStream; }

private:
    friend NxPhysicsSDK* NxCreatePhysicsSDK(NxU32, NxUserAllocator*, NxUserOutputStream*, const NxPhysicsSDKDesc&,
                                            NxErrorCode*);
    explicit NxPhysicsSDK(NxUserOutputStream* outputStream);
    ~NxPhysicsSDK();

    NxUserOutputStream* m_OutputStream;
    float m_Parameters[NX_PARAMS_NUM_VALUES];
    std::vector<NxScene*> m_Scenes; // owned
};

// The SDK, or null (with *errorCode set when given) for another version or
// when one exists already. Bullet's allocations go through the allocator.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(), NxErrorCode* errorCode = nullptr);

// Mesh cooking's start and end. Nothing is cooked yet (mesh colliders will
// keep the stream then), so it only checks its arguments: false without an
// output stream.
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
