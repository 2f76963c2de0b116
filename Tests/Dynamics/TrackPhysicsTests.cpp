// A generated downhill track under the physics layer: a sphere like the
// board's, dropped onto the valley and left to slide down without steering,
// stays on the track the whole way (its valley walls turn it back) and never
// sinks through the mesh collider.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tools/DataBuilder/LevelGenerator.h"

namespace
{
// The physics step of the game.
const float kStep = 0.02F;

// Made through the class registry and destroyed with the test.
class AssetScope
{
public:
    ~AssetScope()
    {
        for (int id : m_IDs)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
    }
    template<class T>
    T& Make(int classID)
    {
        T* made = static_cast<T*>(Object::Produce(classID));
        m_IDs.push_back(made->GetInstanceID());
        return *made;
    }

private:
    std::vector<int> m_IDs;
};

Mesh& MakeTrackMesh(AssetScope& assets, const Track& track)
{
    TrackGeometry geometry;
    track.MakeGeometry(geometry);
    Mesh& mesh = assets.Make<Mesh>(ClassID(Mesh));
    mesh.SetVertices(geometry.positions.data(), static_cast<unsigned>(geometry.positions.size()));
    mesh.SetNormals(geometry.normals.data(), static_cast<int>(geometry.normals.size()));
    const std::vector<std::uint32_t> triangles(geometry.triangles.begin(), geometry.triangles.end());
    mesh.SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    return mesh;
}
} // namespace

TEST(TrackPhysics, ASphereDroppedOnTheValleyStaysOnTheTrackAllTheWayDown)
{
    // The tutorial level's track.
    TrackSettings settings;
    settings.seed = 1;
    settings.slope = 12.0F;
    settings.roughness = 0.2F;
    settings.bank = 5.0F;
    settings.kickerCount = 3;
    settings.kickerHeight = 0.8F;
    const Track track(settings);
    const TrackLayout& layout = track.Layout();

    AssetScope assets;
    PhysicsObjectScope scope;
    Mesh& mesh = MakeTrackMesh(assets, track);
    Torvu::GameObject& ground = scope.Make("Piste", {ClassID(MeshCollider)});
    ComponentOf<MeshCollider>(ground).SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    // The board's frictionless material.
    PhysicMaterial& slippery = assets.Make<PhysicMaterial>(ClassID(PhysicMaterial));
    slippery.Reset();
    slippery.AwakeFromLoad(kDefaultAwakeFromLoad);
    slippery.SetDynamicFriction(0.0F);
    slippery.SetStaticFriction(0.0F);
    slippery.SetFrictionCombine(1);

    struct Case
    {
        const char* what;
        float x;
        // Sideways speed at the drop, metres per second.
        float sideways;
    };
    const Case cases[] = {
        {"in the middle", 0.0F, 0.0F},
        {"on the left wall", -8.0F, 0.0F},
        {"on the right wall, thrown outwards", 8.0F, 6.0F},
        {"in the middle, thrown to the left", 0.0F, -8.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float z = layout.start.z;
        const Vector3f drop(c.x, track.SurfaceHeight(c.x, z) + 1.0F, z);
        Torvu::GameObject& board = scope.Make("Boarder", {ClassID(Rigidbody), ClassID(SphereCollider)}, drop);
        Rigidbody& body = ComponentOf<Rigidbody>(board);
        body.SetMass(1.0F);
        body.SetDrag(0.15F);
        body.SetAngularDrag(5.0F);
        body.SetFreezeRotation(true);
        body.SetVelocity(Vector3f(c.sideways, 0.0F, 0.0F));
        SphereCollider& sphere = ComponentOf<SphereCollider>(board);
        sphere.SetRadius(0.4F);
        sphere.SetMaterial(PPtr<PhysicMaterial>(slippery.GetInstanceID()));

        // Down to the repeated last stretch, where the loop trigger would
        // take the board back up; at most two minutes.
        float widest = 0.0F;
        int steps = 0;
        Vector3f at = drop;
        for (; steps < 6000 && at.z < layout.lastStretchStart; steps++)
        {
            StepPhysics(1, kStep);
            at = body.GetPosition();
            widest = std::max(widest, std::fabs(at.x));
            // Never below the surface it rides on, nor beside the mesh.
            ASSERT_GT(at.y, track.SurfaceHeight(at.x, at.z) - 0.1F) << "sank at step " << steps << ", z " << at.z;
            ASSERT_LT(std::fabs(at.x), track.HalfWidth()) << "left the track at step " << steps << ", z " << at.z;
        }
        EXPECT_GE(at.z, layout.lastStretchStart) << "stopped at z " << at.z << " after " << steps << " steps";
        // The valley's walls kept it off the rims.
        EXPECT_LT(widest, 0.5F * settings.width + 0.5F * settings.rim);
        DestroyPhysicsObject(board);
    }
}
