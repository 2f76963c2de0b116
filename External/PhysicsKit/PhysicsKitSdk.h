#pragma once

// The SDK: the kit's global parameters, its scenes and cooked meshes, and the
// interfaces its user gives it.

#include "External/PhysicsKit/PhysicsKitOwnedList.h"
#include "External/PhysicsKit/PhysicsKitStream.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <vector>

class NxConvexMesh;
class NxScene;
class NxTriangleMesh;
struct NxSceneDesc;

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

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 flags = 0;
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
    NxOwnedList<NxScene> m_Scenes;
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
