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
    if (const MeshRendererHooks* hooks = GetInstalledHooks<MeshRendererHooks>())
    {
        Torvu::GameObject* go = GetGameObjectPtr();
        Torvu::Component* renderer = go ? go->QueryComponentImplementation(ClassID(MeshRenderer)) : nullptr;
        if (renderer != nullptr && hooks->setRendererMesh != nullptr)
            hooks->setRendererMesh(*renderer, m_Mesh.GetInstanceID());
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
    const MeshRendererHooks* hooks = GetInstalledHooks<MeshRendererHooks>();
    if (go == nullptr || hooks == nullptr)
        return;
    const int meshID = m_Mesh.GetInstanceID();
    if (Torvu::Component* renderer = go->QueryComponentImplementation(ClassID(MeshRenderer)))
    {
        if (hooks->getRendererMesh != nullptr && hooks->setRendererMesh != nullptr &&
            hooks->getRendererMesh(*renderer) != meshID)
            hooks->setRendererMesh(*renderer, meshID);
    }
    if (Torvu::Component* emitter = go->QueryComponentImplementation(ClassID(MeshParticleEmitter)))
    {
        if (hooks->getEmitterMesh != nullptr && hooks->setEmitterMesh != nullptr &&
            hooks->getEmitterMesh(*emitter) != meshID)
            hooks->setEmitterMesh(*emitter, meshID);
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
