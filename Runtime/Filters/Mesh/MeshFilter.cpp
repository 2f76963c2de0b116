#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/Hooks.h"

MeshFilter::MeshFilter(ObjectCreationMode mode)
    : Super(mode)
{
}

MeshFilter::~MeshFilter()
{
}

void MeshFilter::InitializeClass()
{
    // Files written before the mesh class got its present name.
    SafeBinaryRead::RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    REGISTER_MESSAGE(MeshFilter, Torvu::kDidAddComponent, DidAddComponent, Torvu::Component*);
}

void MeshFilter::CleanupClass()
{
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::DidAddComponent(Torvu::Component*)
{
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    Torvu::GameObject* go = GetGameObjectPtr();
    if (const MeshRendererHooks* hooks = GetInstalledHooks<MeshRendererHooks>())
    {
        Torvu::Component* renderer = go ? go->QueryComponentImplementation(ClassID(MeshRenderer)) : nullptr;
        if (renderer != nullptr && hooks->setRendererMesh != nullptr)
            hooks->setRendererMesh(*renderer, m_Mesh.GetInstanceID());
    }
    if (const MeshParticleEmitterHooks* hooks = GetInstalledHooks<MeshParticleEmitterHooks>())
    {
        Torvu::Component* emitter = go ? go->QueryComponentImplementation(ClassID(MeshParticleEmitter)) : nullptr;
        if (emitter != nullptr && hooks->setEmitterMesh != nullptr)
            hooks->setEmitterMesh(*emitter, m_Mesh.GetInstanceID());
    }
    SetDirty();
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    const int instanceID = instance != nullptr ? instance->GetInstanceID() : 0;
    if (instanceID != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(instanceID));
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    const int meshID = m_Mesh.GetInstanceID();
    const MeshRendererHooks* hooks = GetInstalledHooks<MeshRendererHooks>();
    if (hooks != nullptr)
    {
        Torvu::Component* renderer = go->QueryComponentImplementation(ClassID(MeshRenderer));
        if (renderer != nullptr && hooks->getRendererMesh != nullptr && hooks->setRendererMesh != nullptr &&
            hooks->getRendererMesh(*renderer) != meshID)
            hooks->setRendererMesh(*renderer, meshID);
    }
    const MeshParticleEmitterHooks* emitterHooks = GetInstalledHooks<MeshParticleEmitterHooks>();
    if (emitterHooks != nullptr)
    {
        Torvu::Component* emitter = go->QueryComponentImplementation(ClassID(MeshParticleEmitter));
        if (emitter != nullptr && emitterHooks->getEmitterMesh != nullptr && emitterHooks->setEmitterMesh != nullptr &&
            emitterHooks->getEmitterMesh(*emitter) != meshID)
            emitterHooks->setEmitterMesh(*emitter, meshID);
    }
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // 2050: the stored meta flags of this field.
    transfer.Transfer(m_Mesh, "m_Mesh", kDontRemapReferenceMask | 0x800);
}

IMPLEMENT_CLASS(MeshFilter, &MeshFilter::InitializeClass, &MeshFilter::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
