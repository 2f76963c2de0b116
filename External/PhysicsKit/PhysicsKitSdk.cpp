/*
 * Creates and destroys the one SDK object, keeps its global parameters and owns its scenes.
 * NxCreatePhysicsSDK refuses a wrong version or a second SDK before it changes anything, then
 * hooks Bullet's allocator and publishes the object in gSdk; release goes back in the opposite
 * order. The rest of the kit can report errors and read parameters through two free functions that
 * also work while no SDK exists. The globals carry no lock, so creation and release must not
 * overlap with each other or with use of the SDK.
 */
#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// One SDK at a time: Bullet's allocation hooks are process-wide.
NxPhysicsSDK* gSdk = nullptr;
// Null means that no hooks are installed and release has none to remove. The user keeps ownership
// and must keep the allocator alive until release returns.
NxUserAllocator* gBulletAllocator = nullptr;

// Bullet's hook is a plain function without a context argument, so the allocator has to be reached
// through the global.
void* BulletAllocate(size_t size)
{
    return gBulletAllocator->malloc(size);
}

void BulletFree(void* memory)
{
    gBulletAllocator->free(memory);
}

// Indexed by NxParameter, so the entries must keep the enum's order. The sleep velocities are
// stored squared: 0.15 becomes 0.0225.
const float kDefaultParameters[NX_PARAMS_NUM_VALUES] = {
    0.6F,          // NX_PENALTY_FORCE
    0.025F,        // NX_SKIN_WIDTH
    0.15F * 0.15F, // NX_DEFAULT_SLEEP_LIN_VEL_SQUARED
    0.14F * 0.14F, // NX_DEFAULT_SLEEP_ANG_VEL_SQUARED
    -2.0F,         // NX_BOUNCE_THRESHOLD
    1.0F,          // NX_DYN_FRICT_SCALING
    1.0F,          // NX_STA_FRICT_SCALING
    7.0F,          // NX_MAX_ANGULAR_VELOCITY
};

// An enum can carry any cast integer, negative ones included; this keeps such values from indexing
// outside the parameter arrays.
bool IsKnownParameter(NxParameter parameter)
{
    const int index = static_cast<int>(parameter);
    return index >= 0 && index < NX_PARAMS_NUM_VALUES;
}
} // namespace

uint64_t NxNextSerial()
{
    // Counting starts at 1, so 0 is never handed out, and the atomic increment gives concurrent
    // callers different numbers.
    static std::atomic<uint64_t> next{1};
    return next++;
}

void NxReportError(NxErrorCode code, const char* message, const char* file, int line)
{
    // The message is dropped without an SDK or a stream. That includes the teardown in release,
    // which clears gSdk before the destructor runs.
    if (gSdk != nullptr && gSdk->getOutputStream() != nullptr)
    {
        gSdk->getOutputStream()->reportError(code, message, file, line);
    }
}

float NxGetSdkParameter(NxParameter parameter)
{
    if (gSdk != nullptr)
    {
        return gSdk->getParameter(parameter);
    }
    // Before creation and during release callers read the defaults, not what the user had set.
    return IsKnownParameter(parameter) ? kDefaultParameters[parameter] : 0.0F;
}

NxPhysicsSDK::NxPhysicsSDK(NxUserOutputStream* outputStream)
    : m_OutputStream(outputStream)
{
    std::copy(kDefaultParameters, kDefaultParameters + NX_PARAMS_NUM_VALUES, m_Parameters);
}

NxPhysicsSDK::~NxPhysicsSDK()
{
    // Must come before the meshes: destroying the scenes destroys the shapes that may still use
    // them.
    m_Scenes.clear();
    // No shape is left to use them.
    while (!m_TriangleMeshes.empty())
    {
        // The loop ends because releasing a mesh also takes it off the list.
        releaseTriangleMesh(*m_TriangleMeshes.back());
    }
    while (!m_ConvexMeshes.empty())
    {
        releaseConvexMesh(*m_ConvexMeshes.back());
    }
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, float value)
{
    if (!IsKnownParameter(parameter))
    {
        if (m_OutputStream != nullptr)
        {
            m_OutputStream->reportError(NXE_INVALID_PARAMETER, "setParameter: unknown parameter", __FILE__, __LINE__);
        }
        return false;
    }
    // Only NaN and infinity are refused, and the old value then stays. Negative values must pass,
    // as the bounce threshold is one.
    if (!std::isfinite(value))
    {
        if (m_OutputStream != nullptr)
        {
            m_OutputStream->reportError(NXE_INVALID_PARAMETER, "setParameter: the value is not finite", __FILE__,
                                        __LINE__);
        }
        return false;
    }
    m_Parameters[parameter] = value;
    return true;
}

float NxPhysicsSDK::getParameter(NxParameter parameter) const
{
    return IsKnownParameter(parameter) ? m_Parameters[parameter] : 0.0F;
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    if (!desc.gravity.isFinite() || !std::isfinite(desc.maxTimestep) || desc.maxTimestep <= 0.0F || desc.maxIter == 0)
    {
        if (m_OutputStream != nullptr)
        {
            m_OutputStream->reportError(NXE_INVALID_PARAMETER,
                                        "createScene: the gravity must be finite, the maximum time step above 0 and "
                                        "the iteration count at least 1",
                                        __FILE__, __LINE__);
        }
        return nullptr;
    }
    NxScene* scene = new NxScene(*this, desc);
    m_Scenes.add(NxOwned<NxScene>(scene));
    return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    // Taking the scene off the list passes its ownership to this local, which destroys it on
    // return; a scene that is not in the list gives null.
    NxOwned<NxScene> released = m_Scenes.take(scene);
    if (released == nullptr)
    {
        if (m_OutputStream != nullptr)
        {
            m_OutputStream->reportError(NXE_INVALID_OPERATION, "releaseScene: the scene is not one of this SDK's",
                                        __FILE__, __LINE__);
        }
        return;
    }
}

void NxPhysicsSDK::release()
{
    // Nothing may reach the SDK through the global while it goes.
    gSdk = nullptr;
    // No member may be touched after this; what follows uses globals only.
    delete this;
    // Everything Bullet allocated through the user's allocator is gone now.
    if (gBulletAllocator != nullptr)
    {
        btAlignedAllocSetCustom(nullptr, nullptr);
        gBulletAllocator = nullptr;
    }
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc, NxErrorCode* errorCode)
{
    (void)desc; // the hardware values mean nothing to this kit
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
    {
        if (outputStream != nullptr)
        {
            outputStream->reportError(NXE_INVALID_PARAMETER,
                                      "NxCreatePhysicsSDK: the kit answers to version 0x02060000 only", __FILE__,
                                      __LINE__);
        }
        if (errorCode != nullptr)
        {
            *errorCode = NXE_INVALID_PARAMETER;
        }
        return nullptr;
    }
    if (gSdk != nullptr)
    {
        if (outputStream != nullptr)
        {
            outputStream->reportError(NXE_INVALID_OPERATION,
                                      "NxCreatePhysicsSDK: an SDK exists already; release it first", __FILE__,
                                      __LINE__);
        }
        if (errorCode != nullptr)
        {
            *errorCode = NXE_INVALID_OPERATION;
        }
        return nullptr;
    }
    if (allocator != nullptr)
    {
        // Set before the hooks go in, because BulletAllocate uses the pointer unchecked.
        gBulletAllocator = allocator;
        btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    }
    // Bullet counts the time a slow body has been slow up to this; the kit's
    // wake counter is what is left of it.
    gDeactivationTime = kNxDefaultWakeCounter;
    gSdk = new NxPhysicsSDK(outputStream);
    if (errorCode != nullptr)
    {
        *errorCode = NXE_NO_ERROR;
    }
    return gSdk;
}
