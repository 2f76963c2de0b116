// The physics manager's start-up, scenes and settings: the kit's SDK and
// its two scenes, the scene-wide settings and their stored form, materials
// at scene level, the scene rebuild between levels and collision filtering.
// The fixed step and the messages are in PhysicsManagerStep.cpp.

#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The kit's allocations go to the C heap.
class NovodexAllocator : public NxUserAllocator
{
public:
    // Debug and plain allocations share one heap, because free cannot tell which of the two calls
    // made a block.
    virtual void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
    virtual void* malloc(size_t size) override { return std::malloc(size); }
    virtual void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    virtual void free(void* memory) override { std::free(memory); }
};

// The kit's own output becomes engine log lines.
class ErrorStream : public NxUserOutputStream
{
public:
    // Codes other than NXE_DB_WARNING are all logged as errors, whatever their severity, with the
    // kit's own file and line as the place.
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) override
    {
        // The kit's debug warnings are noise.
        if (code == NXE_DB_WARNING)
            return;
        DebugStringToFile(message, 0, file, line, kError);
    }

    virtual int reportAssertViolation(const char* message, const char* file, int line) override
    {
        DebugStringToFile(message, 0, file, line, kAssert);
        return 0;
    }

    virtual void print(const char* message) override { DebugStringToFile(message, 0, __FILE__, kPrintLine, kWarning); }

private:
    // The kit's prints carry no place of their own: they are logged with
    // this file and a fixed line number.
    static const int kPrintLine = 102;
};

// Null before InitializeClass and after CleanupClass. The reference getters below dereference
// these pointers unchecked.
NxPhysicsSDK* gPhysicsSDK = nullptr;
// RecreateScene replaces this scene, so a reference from GetDynamicsScene must not be kept across
// a rebuild.
NxScene* gPhysicsScene = nullptr;
// Made once and kept through scene rebuilds, so actors parked here survive them.
NxScene* gInactivePhysicsScene = nullptr;
// The SDK and the cooking library are handed the addresses of this object and the error stream, so
// both must outlive them.
NovodexAllocator gAllocator;
ErrorStream gErrorStream;

const Vector3f kDefaultGravity(0.0F, -9.81F, 0.0F);
const float kDefaultMinPenetrationForPenalty = 0.01F;
const int kDefaultSolverIterationCount = 6;
const int kMinSolverIterationCount = 1;
const int kMaxSolverIterationCount = 100;
// Used for static and dynamic friction alike while no default material is set.
const float kDefaultMaterialFriction = 0.6F;

// Contact notification flags each actor group asks for: none; start and
// end of touch; start, end and every step while touching.
const NxU32 kActorGroupContactFlags[3] = {0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH,
                                          NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH};
// Shapes of this group never collide with each other.
const NxCollisionGroup kSelfIgnoringShapeGroup = 3;

int ClampSolverIterationCount(int count)
{
    // Out-of-range counts move to the nearest limit instead of being refused: 0 becomes 1, 250
    // becomes 100, 6 stays 6.
    if (count < kMinSolverIterationCount)
        return kMinSolverIterationCount;
    if (count > kMaxSolverIterationCount)
        return kMaxSolverIterationCount;
    return count;
}

// Nothing of the physics can work without the kit, and every physics
// component assumes the scenes exist: stop in an orderly way.
[[noreturn]] void FailPhysicsStartup(const char* message)
{
    // Callers use their pointers straight after a failed check would have brought them here, so
    // this function must never return.
    DebugStringToFile(message, 0, __FILE__, __LINE__, kFatal);
    std::exit(1);
}

// Builds the active scene from nothing, at start-up and again in RecreateScene. It sets only
// defaults; the manager's own gravity and default material are put back by its AwakeFromLoad.
void CreateDynamicsScene()
{
    NxSceneDesc desc;
    desc.flags &= ~static_cast<NxU32>(NX_SF_SIMULATE_SEPARATE_THREAD);
    // Only the first call finds this null. A rebuild releases just the active scene and must not
    // make a second inactive one.
    if (gInactivePhysicsScene == nullptr)
        gInactivePhysicsScene = gPhysicsSDK->createScene(desc);
    gPhysicsScene = gPhysicsSDK->createScene(desc);
    if (gPhysicsScene == nullptr || gInactivePhysicsScene == nullptr)
        FailPhysicsStartup("Couldn't load physics");

    // A placeholder until a manager applies its stored gravity.
    gPhysicsScene->setGravity(Vec3ToNx(kDefaultGravity));
    // Each simulate call advances exactly the time it is given.
    gPhysicsScene->setTiming(1.0F, 8, NX_TIMESTEP_VARIABLE);

    // A pair reports whatever either of its groups asks for: groups 0 and 0 report nothing, 0 and
    // 1 the start and end of touch, 1 and 2 also every step of touching. The OR gives (i, j) and
    // (j, i) the same flags, so the order in which pairs are set does not matter.
    for (NxActorGroup i = 0; i < 3; i++)
    {
        for (NxActorGroup j = 0; j < 3; j++)
            gPhysicsScene->setActorGroupPairFlags(i, j, kActorGroupContactFlags[i] | kActorGroupContactFlags[j]);
    }
    // Shape groups are numbered apart from the actor groups above, so 3 is not a fourth actor
    // group.
    gPhysicsScene->setGroupCollisionFlag(kSelfIgnoringShapeGroup, kSelfIgnoringShapeGroup, false);

    // Materials 1 and 2 (2 without friction, for wheels).
    NxMaterialDesc materialDesc;
    // These two must be the first materials made in a new scene, since their indices follow from
    // the order of creation. Index 0 is the scene's own default material.
    gPhysicsScene->createMaterial(materialDesc);
    materialDesc.flags |= NX_MF_DISABLE_FRICTION;
    gPhysicsScene->createMaterial(materialDesc);
}
} // namespace

NxPhysicsSDK& GetDynamicsSDK()
{
    return *gPhysicsSDK;
}

NxScene& GetDynamicsScene()
{
    return *gPhysicsScene;
}

NxScene& GetInactiveDynamicsScene()
{
    return *gInactivePhysicsScene;
}

bool IsDynamicsAvailable()
{
    // The inactive scene needs no test: it is made together with the active one, and start-up
    // exits if either is missing.
    return gPhysicsSDK != nullptr && gPhysicsScene != nullptr;
}

PhysicsManager* GetPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

IMPLEMENT_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, &PhysicsManager::CleanupClass)

void PhysicsManager::InitializeClass()
{
    // Lets data stored under the misspelled name be read as the name TransferKitParameters uses.
    SafeBinaryRead::RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    if (gPhysicsSDK != nullptr)
        return;

    NxPhysicsSDKDesc desc;
    gPhysicsSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &gAllocator, &gErrorStream, desc);
    if (gPhysicsSDK == nullptr)
        FailPhysicsStartup("Couldn't load physics");
    if (!NxInitCooking(&gAllocator, &gErrorStream))
        DebugStringToFile("Couldn't load physics ", 0, __FILE__, __LINE__, kFatal);
    // The scenes must exist before the hooks go in, because the hooked raycasts query the active
    // scene.
    CreateDynamicsScene();
    InstallPhysicsQueryHooks(true);
}

void PhysicsManager::CleanupClass()
{
    if (gPhysicsSDK == nullptr)
        return;
    // Tear-down runs against the order of start-up: first the hooks that query the scene, then the
    // report objects, which are fetched through the scene and so must go before it is released.
    InstallPhysicsQueryHooks(false);
    CleanupReports();
    gPhysicsSDK->releaseScene(*gPhysicsScene);
    gPhysicsScene = nullptr;
    gPhysicsSDK->releaseScene(*gInactivePhysicsScene);
    gInactivePhysicsScene = nullptr;
    NxCloseCooking();
    // Meshes outlive the SDK, but their shared kit meshes go with it: a
    // later SDK must never be handed one of them.
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(ClassID(Mesh), &meshes);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->ForgetKitMeshes();
    gPhysicsSDK->release();
    // Makes IsDynamicsAvailable false and lets a later InitializeClass start afresh.
    gPhysicsSDK = nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

PhysicsManager::PhysicsManager(ObjectCreationMode mode)
    : Super(mode)
    , m_Gravity(kDefaultGravity)
    , m_CachedDefaultMaterial(0)
    , m_SolverIterationCount(kDefaultSolverIterationCount)
{
    // Needs InitializeClass to have run. The parameter belongs to the process-wide SDK, so
    // constructing any manager sets it for all of them.
    GetDynamicsSDK().setParameter(NX_SKIN_WIDTH, kDefaultMinPenetrationForPenalty);
    // No default material is referenced yet, so this gives the scene's default material the
    // built-in friction.
    SetupDefaultMaterial();
    CreateReports();

    // Collects the classes whose transform-changed handlers are switched off while the step and
    // the smoothing write poses to transforms. Without that, the physics' own moves would come
    // back to colliders and bodies as outside changes. Rigidbody is added by hand because it is no
    // Collider.
    std::vector<int> colliderClasses;
    Object::FindAllDerivedClasses(ClassID(Collider), colliderClasses, false);
    m_TransformMessageClasses.assign(colliderClasses.begin(), colliderClasses.end());
    m_TransformMessageClasses.push_back(ClassID(Rigidbody));
}

PhysicsManager::~PhysicsManager()
{
    // No body may keep a link into the dead manager.
    for (int depth = 0; depth < kMaxDepth; depth++)
        m_DepthBodies[depth].clear();
    m_InterpolatedBodies.clear();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Only the field changes here; the scene keeps its gravity until AwakeFromLoad or SetGravity
    // passes on a value. The skin width below reaches the kit at once.
    m_Gravity = kDefaultGravity;
    m_SolverIterationCount = kDefaultSolverIterationCount;
    GetDynamicsSDK().setParameter(NX_SKIN_WIDTH, kDefaultMinPenetrationForPenalty);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer reads gravity into the field only, so this is where a loaded value reaches the
    // scene.
    GetDynamicsScene().setGravity(Vec3ToNx(m_Gravity));
    // The material work waits until the physics manager's slot is filled; gravity is applied
    // either way.
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) != nullptr)
    {
        SetupDefaultMaterial();
        CleanupUnloadableMaterials();
    }
}

// ---------------------------------------------------------------------------
// Settings

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // The field is what gets saved and what a rebuilt scene is given again; the scene's copy is
    // what the simulation uses. Both must change together.
    m_Gravity = gravity;
    GetDynamicsScene().setGravity(Vec3ToNx(gravity));
    SetDirty();
}

// Two of the kit's parameters are kept squared and one negated; settings,
// scripts and files see plain values.
float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return GetDynamicsSDK().getParameter(NX_SKIN_WIDTH);
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    // The value lives in the SDK and not in a scene, so RecreateScene leaves it as it is.
    GetDynamicsSDK().setParameter(NX_SKIN_WIDTH, value);
    SetDirty();
}

float PhysicsManager::GetSleepVelocity() const
{
    return std::sqrt(GetDynamicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
}

void PhysicsManager::SetSleepVelocity(float value)
{
    // 0.15 is kept as 0.0225 and read back as 0.15. The square drops the sign, so -0.15 also reads
    // back as 0.15.
    GetDynamicsSDK().setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, value * value);
    SetDirty();
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return std::sqrt(GetDynamicsSDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    GetDynamicsSDK().setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, value * value);
    SetDirty();
}

float PhysicsManager::GetBounceThreshold() const
{
    return -GetDynamicsSDK().getParameter(NX_BOUNCE_THRESHOLD);
}

void PhysicsManager::SetBounceThreshold(float value)
{
    // A plain threshold of 2 is kept as -2, and the getter negates it back to 2.
    GetDynamicsSDK().setParameter(NX_BOUNCE_THRESHOLD, -value);
    SetDirty();
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return GetDynamicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    GetDynamicsSDK().setParameter(NX_MAX_ANGULAR_VELOCITY, value);
    SetDirty();
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = ClampSolverIterationCount(count);
    SetDirty();
}

// ---------------------------------------------------------------------------
// Stored form

// The five kit parameters are no fields: written from the kit, read straight
// into it.
template<class TransferFunction>
void PhysicsManager::TransferKitParameters(TransferFunction& transfer)
{
    // The local starts with the kit's value in plain form, which is what gets written. On reading,
    // the setter turns the local back into the kit's form: a stored 2 ends up as -2 in the kit.
    // The four blocks below work the same way.
    float bounceThreshold = GetBounceThreshold();
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    if (transfer.IsReading())
        SetBounceThreshold(bounceThreshold);

    float sleepVelocity = GetSleepVelocity();
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    if (transfer.IsReading())
        SetSleepVelocity(sleepVelocity);

    float sleepAngularVelocity = GetSleepAngularVelocity();
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    if (transfer.IsReading())
        SetSleepAngularVelocity(sleepAngularVelocity);

    float maxAngularVelocity = GetMaxAngularVelocity();
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    if (transfer.IsReading())
        SetMaxAngularVelocity(maxAngularVelocity);

    float minPenetrationForPenalty = GetMinPenetrationForPenalty();
    transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    if (transfer.IsReading())
        SetMinPenetrationForPenalty(minPenetrationForPenalty);
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    if (transfer.IsReading())
        SetDirty();
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (transfer.IsReading())
        SetDirty();
    // When reading, these take effect in the kit immediately, while gravity and the default
    // material wait for AwakeFromLoad.
    TransferKitParameters(transfer);
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    // Reading fills the field directly, past the clamp; sending it through the setter brings a
    // stored 0 up to 1.
    if (transfer.IsReading())
        SetSolverIterationCount(m_SolverIterationCount);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

// ---------------------------------------------------------------------------
// Materials

void PhysicsManager::SetDefaultMaterialReference(PPtr<PhysicMaterial> material)
{
    // Must come before SetupDefaultMaterial, which resolves this reference.
    m_DefaultMaterial = material;
    SetupDefaultMaterial();
    SetDirty();
}

// The cast also gives null if the ID belongs to an object of another type.
PhysicMaterial* PhysicsManager::GetDefaultMaterial() const
{
    // By instance ID: a destroyed default material must not be mistaken
    // for whatever is later made at its address.
    return dynamic_cast<PhysicMaterial*>(Object::IDToPointer(m_CachedDefaultMaterial));
}

// Resolves the reference, remembers its instance ID for GetDefaultMaterial and writes the values
// into the active scene's default material. That material belongs to the scene, so this has to run
// again after every rebuild.
void PhysicsManager::SetupDefaultMaterial()
{
    PhysicMaterial* material = m_DefaultMaterial;
    m_CachedDefaultMaterial = material != nullptr ? material->GetInstanceID() : 0;
    if (material != nullptr)
    {
        material->CopyMaterialToDefault();
        return;
    }
    // Apart from the two frictions, the description keeps the kit's defaults, so nothing of an
    // earlier default material lingers in what is loaded.
    NxMaterialDesc desc;
    desc.dynamicFriction = kDefaultMaterialFriction;
    desc.staticFriction = kDefaultMaterialFriction;
    if (NxMaterial* defaultMaterial = GetDynamicsScene().getMaterialFromIndex(0))
        defaultMaterial->loadFromDesc(desc);
}

void PhysicsManager::RegisterMaterial(PhysicMaterial& material)
{
    // Registering a material twice changes nothing: insert reports false for a duplicate and the
    // manager is not marked dirty.
    if (m_Materials.insert(PPtr<PhysicMaterial>(&material)).second)
        SetDirty();
}

void PhysicsManager::CleanupUnloadableMaterials()
{
    for (std::set<PPtr<PhysicMaterial>>::iterator i = m_Materials.begin(); i != m_Materials.end();)
    {
        if (!IsObjectAvailable(i->GetInstanceID()))
        {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // steps forward itself only when an entry stays.
            i = m_Materials.erase(i);
            SetDirty();
        }
        else
        {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------
// Scene rebuild

void PhysicsManager::RecreateScene()
{
    NxScene& oldScene = GetDynamicsScene();
    // Components still point at these kit objects, and releasing the scene would destroy them. If
    // anything is left the rebuild is skipped without a message, and the old scene stays in use.
    if (oldScene.getNbActors() != 0 || oldScene.getNbStaticShapes() != 0 || oldScene.getNbJoints() != 0)
        return;

    std::vector<Object*> objects;
    // Takes every PhysicMaterial found, not just the registered ones. The descriptions run
    // parallel to this list by index, so the list must stay unchanged until the second loop has
    // used it.
    Object::FindObjectsOfType(ClassID(PhysicMaterial), &objects);
    std::vector<NxMaterialDesc> descs(objects.size());
    for (size_t i = 0; i < objects.size(); i++)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*objects[i]);
        if (NxMaterial* nxMaterial = material.GetNxMaterial())
        {
            // The values must be saved before the release, as the kit material is gone afterwards.
            nxMaterial->saveToDesc(descs[i]);
            oldScene.releaseMaterial(*nxMaterial);
        }
        // No component may point into the old scene while it is being replaced.
        material.SetNxMaterial(nullptr);
    }

    // The old scene's report objects go with it.
    CleanupReports();
    gPhysicsSDK->releaseScene(oldScene);
    // GetDynamicsScene must not be called between here and the end of CreateDynamicsScene. That is
    // why the reports are removed before this point and installed again after it.
    gPhysicsScene = nullptr;
    CreateDynamicsScene();
    CreateReports();

    for (size_t i = 0; i < objects.size(); i++)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*objects[i]);
        // Runs after CreateDynamicsScene, so built-in materials 1 and 2 already hold their
        // indices. An object that had no kit material gets one from a default description.
        material.SetNxMaterial(GetDynamicsScene().createMaterial(descs[i]));
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // The new scene has the default gravity and an untouched default material; this applies the
    // manager's own. It comes last so that the materials have their kit objects again.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------
// Collision filtering

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    // A collider has a shape only while it is activated, so a pair cannot be set up in advance for
    // an inactive one.
    NxShape* shapeA = a.GetShape();
    NxShape* shapeB = b.GetShape();
    if (shapeA == nullptr || shapeB == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // Passing 0 clears all flags of the pair, not just the ignore flag.
    GetDynamicsScene().setShapePairFlags(*shapeA, *shapeB, ignore ? NX_IGNORE_PAIR : 0);
}
