#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

// A component that uses a mesh the way renderers and colliders do: it links
// itself into the mesh's users and records the messages it gets.
class MeshUserProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(MeshUserProbe, Torvu::Component, 232)
public:
    explicit MeshUserProbe(ObjectCreationMode mode);
    virtual ~MeshUserProbe();

    static void InitializeClass();

    void Use(Mesh& mesh);
    void DidModifyMesh();
    void DidModifyBounds();
    void DidDeleteMesh();

    std::vector<std::string> m_Messages;
    // Where a deleted mesh's message is recorded once this probe is gone.
    std::vector<std::string>* m_Shared = nullptr;
    ListNode<Object> m_Node;
};

struct MeshFromFilter;

// Stands in for the mesh renderer (class 23): takes the mesh filter's mesh as
// the renderer does (kMeshFromFilter) and remembers it.
class MeshRendererProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(MeshRendererProbe, Torvu::Component, 23)
public:
    explicit MeshRendererProbe(ObjectCreationMode mode);
    virtual ~MeshRendererProbe();

    static void InitializeClass();
    void TakeMeshFromFilter(MeshFromFilter* notice);

    int m_MeshID = 0;
    int m_SetCount = 0;
};
