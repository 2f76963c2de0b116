/*
 * Keeps one mesh reference and announces it to the other components of the game object by message,
 * without knowing who receives it. Setting a mesh sends it unconditionally, while loading and
 * added components send it with onlyWhenChanged set. Instancing goes through the same setter, so
 * receivers follow the filter to its private copy.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/SafeBinaryRead.h"

MessageIdentifier kMeshFromFilter("UpdateMeshFromFilter", MessageIdentifier::kNoOptions,
                                  GetTypeIdentity<MeshFromFilter*>());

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
    // The base class is awakened first, then the loaded mesh is announced.
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::DidAddComponent(Torvu::Component*)
{
    // The added component is not looked at: the message goes to the whole game object.
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before sending, because the notice is filled from m_Mesh.
    m_Mesh = mesh;
    SendMeshToComponents(false);
    SetDirty();
}

void MeshFilter::SendMeshToComponents(bool onlyWhenChanged)
{
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshFromFilter notice;
    notice.mesh = m_Mesh;
    notice.onlyWhenChanged = onlyWhenChanged;
    go->SendMessage(kMeshFromFilter, &notice);
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    // Null becomes instance ID 0, the empty reference.
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    const int instanceID = instance != nullptr ? instance->GetInstanceID() : 0;
    // A mesh this filter already owns comes back unchanged, so repeated calls send no message and
    // do not mark the filter dirty.
    if (instanceID != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(instanceID));
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    SendMeshToComponents(true);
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
