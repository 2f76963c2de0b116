/*
 * Two test components that record what a mesh and a mesh filter tell them. MeshUserProbe links
 * m_Node into a mesh's object users through Use, and its message handlers append one string for
 * each call. MeshRendererProbe holds the instance ID of the mesh it last took and counts how often
 * it took one. The handlers are bound to their messages in InitializeClass, which IMPLEMENT_CLASS
 * receives for each class.
 */
#include "Tests/Filters/Mesh/MeshUserProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"

MeshUserProbe::MeshUserProbe(ObjectCreationMode mode)
    : Super(mode)
    , m_Node(this)
{
}

MeshUserProbe::~MeshUserProbe()
{
}

void MeshUserProbe::InitializeClass()
{
    REGISTER_MESSAGE_VOID(MeshUserProbe, kDidModifyMesh, DidModifyMesh);
    REGISTER_MESSAGE_VOID(MeshUserProbe, kDidModifyBounds, DidModifyBounds);
    REGISTER_MESSAGE_VOID(MeshUserProbe, kDidDeleteMesh, DidDeleteMesh);
}

void MeshUserProbe::Use(Mesh& mesh)
{
    mesh.GetObjectUsers().push_back(m_Node);
}

void MeshUserProbe::DidModifyMesh()
{
    m_Messages.push_back("OnDidModifyMesh");
}

void MeshUserProbe::DidModifyBounds()
{
    m_Messages.push_back("OnDidModifyMeshBounds");
}

void MeshUserProbe::DidDeleteMesh()
{
    m_Messages.push_back("OnDidModifyMeshDelete");
    if (m_Shared != nullptr)
        m_Shared->push_back("OnDidModifyMeshDelete");
    // Takes the node out of the deleted mesh's user list, so the probe stays linked to nothing
    // that is going away.
    m_Node.RemoveFromList();
}

MeshRendererProbe::MeshRendererProbe(ObjectCreationMode mode)
    : Super(mode)
{
}

MeshRendererProbe::~MeshRendererProbe()
{
}

void MeshRendererProbe::InitializeClass()
{
    REGISTER_MESSAGE(MeshRendererProbe, kMeshFromFilter, TakeMeshFromFilter, MeshFromFilter*);
}

void MeshRendererProbe::TakeMeshFromFilter(MeshFromFilter* notice)
{
    // A notice with onlyWhenChanged set is dropped before the count when it carries the mesh
    // already held; without the flag the same mesh counts again.
    if (notice->onlyWhenChanged && notice->mesh.GetInstanceID() == m_MeshID)
        return;
    m_MeshID = notice->mesh.GetInstanceID();
    m_SetCount++;
}

IMPLEMENT_CLASS(MeshUserProbe, &MeshUserProbe::InitializeClass, nullptr)
IMPLEMENT_CLASS(MeshRendererProbe, &MeshRendererProbe::InitializeClass, nullptr)

void ForceIncludeTestMeshUsers()
{
    ForceIncludeClass_MeshUserProbe();
    ForceIncludeClass_MeshRendererProbe();
}
