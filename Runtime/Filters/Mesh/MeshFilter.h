#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

// What a mesh filter hands to the other components of its game object with
// kMeshFromFilter; the mesh renderer and the mesh particle emitter take it.
struct MeshFromFilter
{
    PPtr<Mesh> mesh;
    // Taken only by a component that shows another mesh (the filter's awake,
    // a component added later); otherwise every receiver sets it.
    bool onlyWhenChanged = false;
};

// Sent to the filter's game object with a MeshFromFilter*. Its name sorts
// after every other engine message, so the IDs of the others stay as they were.
extern MessageIdentifier kMeshFromFilter; // "UpdateMeshFromFilter"

// Gives a game object its mesh: holds the reference and passes it on to the
// game object's mesh renderer and mesh particle emitter, now and whenever
// either is added later (kMeshFromFilter).
class MeshFilter : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshFilter(ObjectCreationMode mode);
    virtual ~MeshFilter();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The filter must be attached to a game object.
    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetInstantiatedMesh(Mesh* mesh);
    // This filter's own copy of its mesh, made on first use.
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

private:
    void DidAddComponent(Torvu::Component* component);
    void SendMeshToComponents(bool onlyWhenChanged);

    PPtr<Mesh> m_Mesh; // "m_Mesh"
};
