#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/MissingInstall.h"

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

namespace
{
// A mesh renderer or mesh particle emitter exists only where its layer is
// linked and registered; its table missing then means the host skipped that
// layer's install, and the component would never get its mesh.
const MeshRendererHooks* RendererHooks()
{
    const MeshRendererHooks* hooks = GetInstalledHooks<MeshRendererHooks>();
    if (hooks != nullptr && hooks->getRendererMesh != nullptr && hooks->setRendererMesh != nullptr)
        return hooks;
    ReportMissingInstall("InstallRendererHooks", "mesh renderers get no mesh from their mesh filter");
    return nullptr;
}

const MeshParticleEmitterHooks* EmitterHooks()
{
    const MeshParticleEmitterHooks* hooks = GetInstalledHooks<MeshParticleEmitterHooks>();
    if (hooks != nullptr && hooks->getEmitterMesh != nullptr && hooks->setEmitterMesh != nullptr)
        return hooks;
    ReportMissingInstall("InstallMeshParticleEmitterHooks",
                         "mesh particle emitters get no mesh from their mesh filter");
    return nullptr;
}
} // namespace

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    Torvu::GameObject* go = GetGameObjectPtr();
    Torvu::Component* renderer = go ? go->QueryComponentImplementation(ClassID(MeshRenderer)) : nullptr;
    if (renderer != nullptr)
    {
        if (const MeshRendererHooks* hooks = RendererHooks())
            hooks->setRendererMesh(*renderer, m_Mesh.GetInstanceID());
    }
    Torvu::Component* emitter = go ? go->QueryComponentImplementation(ClassID(MeshParticleEmitter)) : nullptr;
    if (emitter != nullptr)
    {
        if (const MeshParticleEmitterHooks* hooks = EmitterHooks())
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
    if (Torvu::Component* renderer = go->QueryComponentImplementation(ClassID(MeshRenderer)))
    {
        const MeshRendererHooks* hooks = RendererHooks();
        if (hooks != nullptr && hooks->getRendererMesh(*renderer) != meshID)
            hooks->setRendererMesh(*renderer, meshID);
    }
    if (Torvu::Component* emitter = go->QueryComponentImplementation(ClassID(MeshParticleEmitter)))
    {
        const MeshParticleEmitterHooks* hooks = EmitterHooks();
        if (hooks != nullptr && hooks->getEmitterMesh(*emitter) != meshID)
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
