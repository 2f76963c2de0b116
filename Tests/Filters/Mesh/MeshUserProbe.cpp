#include "Tests/Filters/Mesh/MeshUserProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Utilities/Hooks.h"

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
    m_Node.RemoveFromList();
}

MeshRendererProbe::MeshRendererProbe(ObjectCreationMode mode)
    : Super(mode)
{
}

MeshRendererProbe::~MeshRendererProbe()
{
}

namespace
{
int GetRendererMesh(Torvu::Component& renderer)
{
    return static_cast<MeshRendererProbe&>(renderer).m_MeshID;
}

void SetRendererMesh(Torvu::Component& renderer, int meshID)
{
    MeshRendererProbe& probe = static_cast<MeshRendererProbe&>(renderer);
    probe.m_MeshID = meshID;
    probe.m_SetCount++;
}

const MeshRendererHooks kProbeHooks = {nullptr, &GetRendererMesh, &SetRendererMesh, nullptr, nullptr};
} // namespace

ScopedRendererProbeHooks::ScopedRendererProbeHooks()
    : m_Previous(InstallHooks(&kProbeHooks))
{
}

ScopedRendererProbeHooks::~ScopedRendererProbeHooks()
{
    InstallHooks(static_cast<const MeshRendererHooks*>(m_Previous));
}

IMPLEMENT_CLASS(MeshUserProbe, &MeshUserProbe::InitializeClass, nullptr)
IMPLEMENT_CLASS(MeshRendererProbe, nullptr, nullptr)

void ForceIncludeTestMeshUsers()
{
    ForceIncludeClass_MeshUserProbe();
    ForceIncludeClass_MeshRendererProbe();
}
