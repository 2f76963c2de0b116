/*
 * Drives real MeshRenderers through a scene and a culler and checks when they join, move, leave
 * and hear messages. The RendererTest fixture builds a mesh and an object; a renderer is first
 * queued, Renderer::UpdateAllRenderers turns the queue into scene nodes, and a later cull gives
 * visible nodes a slot and sends the visibility messages. Probe components write what they hear to
 * their own list or to the shared gHeard, which lets a test compare the order across several
 * objects. Two plain tests use a renderer without a game object, and the last ones take the scene
 * away to check what a renderer keeps meanwhile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/SubShader.h"
#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

// Test classes of the renderer tests use the spare class IDs 350, 351 and 353.

// What several objects of one test heard, in the order they heard it.
static std::vector<std::string> gHeard;

// Records the visibility messages its game object receives; a test may hook
// an action onto either.
class VisibilityProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(VisibilityProbe, Torvu::Component, 350)
public:
    explicit VisibilityProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~VisibilityProbe() {}

    static void InitializeClass()
    {
        // Ties the message to the member function, so the probe is reached through its game
        // object's message dispatch and not by a direct call from the tests.
        REGISTER_MESSAGE_VOID(VisibilityProbe, Torvu::kBecameVisible, BecameVisible);
        REGISTER_MESSAGE_VOID(VisibilityProbe, Torvu::kBecameInvisible, BecameInvisible);
    }

    void BecameVisible()
    {
        // Recorded before the hook runs, so whatever the hook sets off is logged after the event
        // that caused it.
        events.push_back("visible");
        if (onVisible)
            onVisible();
    }
    void BecameInvisible()
    {
        events.push_back("invisible");
        if (onInvisible)
            onInvisible();
    }

    std::vector<std::string> events;
    // Both hooks start empty and are tested before the call, since calling an empty std::function
    // throws std::bad_function_call.
    std::function<void()> onVisible;
    std::function<void()> onInvisible;
};

// The second argument is the function that registers the message handlers; LayerRenderer below has
// none of its own and passes null there.
IMPLEMENT_CLASS(VisibilityProbe, &VisibilityProbe::InitializeClass, nullptr)

// A renderer whose layer the test chooses, beyond what a game object allows.
class LayerRenderer : public MeshRenderer
{
    REGISTER_DERIVED_CLASS_WITH_ID(LayerRenderer, MeshRenderer, 351)
public:
    explicit LayerRenderer(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~LayerRenderer() {}
    // Lets the mask test feed in values such as 32, 40 or -1, and answers even though that test
    // gives the renderer no game object.
    virtual int GetLayer() const override { return layer; }
    int layer = 0;
};

IMPLEMENT_CLASS(LayerRenderer, nullptr, nullptr)

// Handles OnWillRenderObject and reports it (supported-message bit 16) unless
// the test changes `supported`; each call goes to gHeard under `name`.
class WillRenderProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(WillRenderProbe, Torvu::Component, 353)
public:
    explicit WillRenderProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~WillRenderProbe() {}

    static void InitializeClass() { REGISTER_MESSAGE_VOID(WillRenderProbe, kOnWillRenderObject, WillRenderObject); }
    // The game object collects this answer, so a test that changes `supported` after adding the
    // probe must also call SetSupportedMessagesDirty on the object to have it asked again.
    virtual int CalculateSupportedMessages() override { return supported; }

    void WillRenderObject()
    {
        // Logged ahead of the hook: when the hook disables another renderer, that one's
        // "invisible" entry follows this one in gHeard.
        gHeard.push_back(name + " will render");
        if (onWillRender)
            onWillRender();
    }

    int supported = Torvu::kHasOnWillRenderObject;
    std::string name;
    std::function<void()> onWillRender;
};

IMPLEMENT_CLASS(WillRenderProbe, &WillRenderProbe::InitializeClass, nullptr)

namespace
{
// Everything on the unit cube of clip space, seen by an identity camera.
const Matrix4x4f& IdentityClip()
{
    // Built once, on first use, and shared by reference. With an identity matrix world positions
    // are clip positions, so an object moved to x = 10 falls outside the -1 to 1 range and is
    // culled.
    static Matrix4x4f identity = Matrix4x4f().SetIdentity();
    return identity;
}

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test that destroys a material in use depends on these hooks: through them the
        // material finds out about the scene and the cullers.
        InstallRendererHooks();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        FillGrid(*m_Mesh, 1);
        // Node bounds are later compared with the mesh's own, so these must be right before a
        // renderer reads them. The grid spans 0 to 1 in x, which puts its centre at 0.5.
        m_Mesh->RecalculateBounds();
        m_Object = MakeObject("renderer");
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();
        m_Probe = m_Object->QueryComponent<VisibilityProbe>();
        // Until this runs the renderer is only queued; the tests count on finding its node already
        // in the scene.
        Renderer::UpdateAllRenderers();
    }

    void TearDown() override
    {
        // The culler gives up its slots while the renderers behind them still exist. Both this
        // flush and the destruction of the watched objects can add "invisible" entries, which is
        // why gHeard is cleared after them.
        m_Culler.Flush();
        for (Torvu::GameObject* go : m_Watched)
            DestroyGameObject(*go);
        gHeard.clear();
        DestroyGameObject(*m_Object);
        // Goes after the objects, because their MeshFilters refer to this mesh by instance ID.
        DestroyObject(m_Mesh);
        // The update queue is global; running it once more keeps renderers of this test from being
        // carried into the next.
        Renderer::UpdateAllRenderers();
    }

    // The new renderer is only queued, so the caller runs UpdateAllRenderers before expecting a
    // node. TearDown does not know the object unless it is put in m_Watched; otherwise the test
    // destroys it itself.
    Torvu::GameObject* MakeObject(const char* name)
    {
        Torvu::GameObject& go = MakeGameObject(name, "MeshFilter", "MeshRenderer", "VisibilityProbe");
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        return &go;
    }

    Transform& GetTransform(Torvu::GameObject& go) { return *go.QueryComponent<Transform>(); }

    // A renderer on the fixture's mesh whose game object handles
    // OnWillRenderObject (when `answers`) and reports becoming invisible;
    // both go to gHeard under `name`.
    struct Watched
    {
        Torvu::GameObject* object;
        MeshRenderer* renderer;
        WillRenderProbe* willRender;
    };
    Watched MakeWatched(const std::string& name, bool answers = true)
    {
        Torvu::GameObject* go = MakeObject(name.c_str());
        // From here on TearDown destroys the object, so a test must not do it as well.
        m_Watched.push_back(go);
        WillRenderProbe* probe = static_cast<WillRenderProbe*>(AddComponent(*go, "WillRenderProbe", nullptr));
        probe->name = name;
        if (!answers)
        {
            // The probe was added with its default answer, so the changed one counts only once the
            // object is told to gather its supported messages again.
            probe->supported = 0;
            go->SetSupportedMessagesDirty();
        }
        // Captures `name` by copy, because the hook runs long after the argument is gone.
        go->QueryComponent<VisibilityProbe>()->onInvisible = [name] { gHeard.push_back(name + " invisible"); };
        return {go, go->QueryComponent<MeshRenderer>(), probe};
    }

    // Who is expected to hear OnWillRenderObject after the last cull: the
    // watched renderers that answer it, in the order of the visible list.
    std::vector<std::string> WillRenderInListOrder(const std::vector<Watched>& watched) const
    {
        // Walks the visible list on the outside and `watched` on the inside, so the names come out
        // in the culler's order, which follows slot addresses and may differ from run to run. A
        // slot without a node belongs to a renderer that has left the scene and is passed over
        // before its renderer is read.
        std::vector<std::string> names;
        for (SceneSlot* slot : m_Visible)
            for (const Watched& w : watched)
                if (slot->node != nullptr && slot->node->renderer == w.renderer && slot->willRenderObject != 0)
                    names.push_back(w.willRender->name + " will render");
        return names;
    }

    void Cull()
    {
        // The mask has all 32 bits set and the distances are all zero, so the tests rely on the
        // clip matrix alone to put an object out of view.
        float distances[32] = {};
        // The list is output only. A renderer that went out of view still gets its release message
        // after this clear, so the culler remembers its previous set on its own.
        m_Visible.clear();
        m_Culler.Cull(Vector3f(0, 0, 0), IdentityClip(), ~0u, distances, nullptr, &m_Visible, false);
    }

    Mesh* m_Mesh = nullptr;
    Torvu::GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    VisibilityProbe* m_Probe = nullptr;
    // Objects made by MakeWatched, which TearDown destroys.
    std::vector<Torvu::GameObject*> m_Watched;
    // Declared first: ~Culler flushes, which empties this list.
    Torvu::Culler::SlotList m_Visible;
    Torvu::Culler m_Culler;
};

TEST_F(RendererTest, ActiveEnabledRendererJoinsTheSceneAtTheNextUpdate)
{
    ASSERT_NE(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    EXPECT_EQ(m_Renderer, m_Renderer->GetSceneNode()->renderer);
    // The object sits at the origin without scale or rotation, so the node's world bounds have the
    // same centre as the mesh's.
    EXPECT_EQ(m_Mesh->GetBounds().GetCenter(), m_Renderer->GetSceneNode()->bounds.GetCenter());
}

TEST_F(RendererTest, DisablingAVisibleRendererSendsBecameInvisible)
{
    Cull();
    ASSERT_TRUE(m_Renderer->IsVisibleInScene());
    ASSERT_EQ(std::vector<std::string>({"visible"}), m_Probe->events);

    // Leaving takes effect inside this call: the node is gone and the message sent before any
    // update or cull, although the culler still holds the slot.
    m_Renderer->SetEnabled(false);
    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    EXPECT_EQ(std::vector<std::string>({"visible", "invisible"}), m_Probe->events);

    // The culler lets go of the orphaned slot without a second message.
    Cull();
    EXPECT_TRUE(m_Visible.empty());
    EXPECT_EQ(2u, m_Probe->events.size());

    m_Renderer->SetEnabled(true);
    // Coming back is deferred, unlike leaving: the renderer is queued here, gets its node in the
    // update and is reported visible by the cull after that.
    EXPECT_TRUE(m_Renderer->IsInUpdateQueue());
    Renderer::UpdateAllRenderers();
    Cull();
    EXPECT_EQ(std::vector<std::string>({"visible", "invisible", "visible"}), m_Probe->events);
}

TEST_F(RendererTest, DeactivatingTheGameObjectRemovesAVisibleRenderer)
{
    Cull();
    // Same path as disabling: removal and message are immediate, and nothing is left in the queue.
    m_Object->Deactivate();
    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    EXPECT_EQ(std::vector<std::string>({"visible", "invisible"}), m_Probe->events);
    m_Object->Activate();
}

TEST_F(RendererTest, RendererEnabledOnAnInactiveObjectStaysOutUntilActivation)
{
    m_Object->Deactivate();
    // Goes through the enable path while the object is inactive. Being enabled is not enough to be
    // queued, so the update that follows must not create a node.
    m_Renderer->SetEnabled(false);
    m_Renderer->SetEnabled(true);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode());

    m_Object->Activate();
    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode()) << "activation only queues";
    EXPECT_TRUE(m_Renderer->IsInUpdateQueue());
    Renderer::UpdateAllRenderers();
    EXPECT_NE(nullptr, m_Renderer->GetSceneNode());
}

TEST_F(RendererTest, TransformChangeOnADisabledRendererOnlyMarksBoundsDirty)
{
    m_Renderer->SetEnabled(false);
    // There is no node to update, so the move is kept as a dirty mark and does not queue the
    // renderer. The later update clears the mark when it builds the node.
    GetTransform(*m_Object).SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_TRUE(m_Renderer->IsBoundsDirty());
    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());

    m_Renderer->SetEnabled(true);
    Renderer::UpdateAllRenderers();
    ASSERT_NE(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FALSE(m_Renderer->IsBoundsDirty());
    // Position 10 plus the mesh centre's 0.5.
    EXPECT_FLOAT_EQ(10.5f, m_Renderer->GetSceneNode()->bounds.GetCenter().x);
}

TEST_F(RendererTest, TransformChangeOnAnEnabledRendererReplacesTheNodeAtOnce)
{
    GetTransform(*m_Object).SetLocalPosition(Vector3f(0, 5, 0));
    // No update was run since the move. A renderer in the scene, outside a cull, takes the new
    // bounds directly and so ends up neither dirty nor queued.
    EXPECT_FALSE(m_Renderer->IsBoundsDirty());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    EXPECT_FLOAT_EQ(5.0f + m_Mesh->GetBounds().GetCenter().y, m_Renderer->GetSceneNode()->bounds.GetCenter().y);
}

TEST_F(RendererTest, BoundsChangeDuringACullWaitsForTheNextUpdate)
{
    // Runs from within Cull, when the scene cannot rearrange its nodes under the culler.
    m_Probe->onVisible = [this] { GetTransform(*m_Object).SetLocalPosition(Vector3f(0, 3, 0)); };
    Cull();
    ASSERT_EQ(1u, m_Probe->events.size());
    // Stays dirty and queued even though the node already shows the new bounds below, because the
    // node still has to be put in its proper place.
    EXPECT_TRUE(m_Renderer->IsBoundsDirty());
    EXPECT_TRUE(m_Renderer->IsInUpdateQueue());
    // The scene took the new bounds but left the node where it was.
    EXPECT_FLOAT_EQ(3.0f + m_Mesh->GetBounds().GetCenter().y, m_Renderer->GetSceneNode()->bounds.GetCenter().y);

    // Taken off first, so that a further visible message cannot move the object again and make it
    // dirty once more.
    m_Probe->onVisible = nullptr;
    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(m_Renderer->IsBoundsDirty());
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    EXPECT_NE(nullptr, m_Renderer->GetSceneNode());
}

TEST_F(RendererTest, UpdateSurvivesARendererWhoseMessageDestroysTheNextInLine)
{
    Torvu::GameObject* other = MakeObject("other");
    MeshRenderer* otherRenderer = other->QueryComponent<MeshRenderer>();
    Renderer::UpdateAllRenderers();
    Cull();
    ASSERT_TRUE(m_Renderer->IsVisibleInScene());

    // The batch is [this, other]; this one leaves the scene during the update
    // and its script destroys the other renderer.
    m_Probe->onInvisible = [other] { DestroyGameObject(*other); };
    // Queued in the opposite order of the batch: the renderer queued last is the first to be
    // updated.
    otherRenderer->UpdateManagerState(true);
    m_Renderer->UpdateManagerState(true);
    // Flips the bit without the work Deactivate does, so the renderer stays in the scene and in
    // the queue and the update itself finds it inactive. With Deactivate it would have left, and
    // sent its message, before the update began.
    m_Object->SetActiveBitInternal(false);
    Renderer::UpdateAllRenderers();
    m_Object->SetActiveBitInternal(true);

    EXPECT_EQ(nullptr, m_Renderer->GetSceneNode());
    EXPECT_EQ(std::vector<std::string>({"visible", "invisible"}), m_Probe->events);
    // The update must neither touch the destroyed renderer nor leave it in the queue. The hook
    // already destroyed `other`, so the test does not do so again.
    EXPECT_TRUE(gRenderersToUpdate.empty());
}

TEST_F(RendererTest, LayerChangeReachesTheNodeOrWaitsWhileDisabled)
{
    // With a node present the layer is written straight through to it, with no update in between.
    m_Object->SetLayer(9);
    EXPECT_EQ(9, m_Renderer->GetSceneNode()->layer);
    EXPECT_FALSE(m_Renderer->IsLayerDirty());

    m_Renderer->SetEnabled(false);
    // While disabled there is no node to write to, so the change waits as a dirty mark until the
    // update creates one with layer 12.
    m_Object->SetLayer(12);
    EXPECT_TRUE(m_Renderer->IsLayerDirty());
    m_Renderer->SetEnabled(true);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(12, m_Renderer->GetSceneNode()->layer);
    EXPECT_FALSE(m_Renderer->IsLayerDirty());
}

TEST(RendererLayer, LayerMaskIsZeroFromLayerThirtyTwo)
{
    // Within 0 to 31 the mask is 1 shifted left by the layer: 5 gives 32 and 31 gives the top bit.
    // In C++ shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so the
    // other layers must be answered with 0 and never reach the shift.
    const struct
    {
        int layer;
        uint32_t mask;
    } cases[] = {{0, 1u}, {5, 32u}, {31, 0x80000000u}, {32, 0u}, {40, 0u}, {-1, 0u}};
    LayerRenderer* renderer = static_cast<LayerRenderer*>(Object::Produce(351));
    for (const auto& row : cases)
    {
        renderer->layer = row.layer;
        EXPECT_EQ(row.mask, renderer->GetLayerMask()) << "layer " << row.layer;
    }
    DestroyObject(renderer);
}

TEST(RendererLightmap, IndexOutsideMinusOneTo254IsReportedAndStoredAsNone)
{
    // The limits and their neighbours: -1 and 254 are the last accepted values at either end,
    // while -2 and 255 are the first refused ones.
    const struct
    {
        int given;
        int stored;
        bool reported;
    } cases[] = {{-1, -1, false}, {0, 0, false}, {254, 254, false}, {255, -1, true}, {256, -1, true}, {-2, -1, true}};
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer)));
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.given);
        // Starts from a valid index, so a refused value that was merely ignored would show up as 7
        // and not as -1. The capture begins afterwards and sees only the call under test.
        renderer->SetLightmapIndexInt(7);
        LogCapture log;
        renderer->SetLightmapIndexInt(row.given);
        EXPECT_EQ(row.stored, renderer->GetLightmapIndexInt());
        if (!row.reported)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        // Wording, file, line and mode are all compared exactly, so a change to how the error is
        // reported shows up here.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ("Lightmap index must be less than 256", log.Entries()[0].message);
        EXPECT_EQ("Runtime/Camera/BaseRenderer", log.Entries()[0].file);
        EXPECT_EQ(69, log.Entries()[0].line);
        EXPECT_EQ(kError, log.Entries()[0].mode);
    }
    // The last row left -1 stored, and the unconverted getter reads it as 255. That is why 255
    // itself cannot be used as an index.
    EXPECT_EQ(255, renderer->GetLightmapIndex());
    DestroyObject(renderer);
}

TEST_F(RendererTest, MaterialCountChangesOnlyWhenTheCountDiffers)
{
    EXPECT_EQ(1, m_Renderer->GetMaterialCount()) << "a new renderer has one empty slot";
    // Clears the marks left by the setup, so the check sees just what the next call adds.
    m_Renderer->ClearDirtyMarksInternal();
    m_Renderer->SetMaterialCount(1);
    EXPECT_EQ(0, m_Renderer->GetDirtyMarks());

    m_Renderer->SetMaterialCount(3);
    EXPECT_NE(0, m_Renderer->GetDirtyMarks());
    ASSERT_EQ(3, m_Renderer->GetMaterialCount());
    // Slots added by growing hold null references, which have instance ID 0.
    EXPECT_EQ(0, m_Renderer->GetMaterial(2).GetInstanceID());
    // The array grows to exactly the requested size, with no spare room.
    EXPECT_EQ(3u, m_Renderer->GetMaterialArray().capacity());

    m_Renderer->ClearDirtyMarksInternal();
    m_Renderer->SetMaterialArray(Renderer::MaterialArray(2));
    EXPECT_EQ(2, m_Renderer->GetMaterialCount());
    EXPECT_EQ(0, m_Renderer->GetDirtyMarks()) << "replacing the list leaves the marks alone";
}

TEST_F(RendererTest, MaterialsThatGrabTheScreenAskForRenderToTexture)
{
    // The image filters' flag is global: the test leaves it as it found it.
    const bool wasRequired = ImageFilters::GetRender2TextureRequired();
    Torvu::Material* grab =
        Torvu::Material::CreateMaterial("Shader \"Grab\" { SubShader { GrabPass { } Pass { } } }", 0);
    Torvu::Material* plain = Torvu::Material::CreateMaterial("Shader \"Plain\" { SubShader { Pass { } } }", 0);
    // The rest of the test means nothing unless the GrabPass was recognised in the material's
    // shader.
    ASSERT_TRUE(grab->GetRequiresRenderToTexture());
    ImageFilters::SetRender2TextureRequired(false);

    m_Renderer->ClearDirtyMarksInternal();
    // A material that grabs nothing leaves the flag alone but still marks the renderer dirty, so
    // the two effects are independent.
    m_Renderer->SetMaterial(PPtr<Torvu::Material>(plain), 0);
    EXPECT_FALSE(ImageFilters::GetRender2TextureRequired());
    EXPECT_NE(0, m_Renderer->GetDirtyMarks());
    m_Renderer->SetMaterial(PPtr<Torvu::Material>(grab), 0);
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired());
    EXPECT_EQ(grab->GetInstanceID(), m_Renderer->GetMaterial(0).GetInstanceID());

    // The null reference comes first: the search has to step over it and go on to find the
    // grabbing material in slot 1.
    Renderer::MaterialArray materials;
    materials.push_back(PPtr<Torvu::Material>());
    materials.push_back(PPtr<Torvu::Material>(grab));
    ImageFilters::SetRender2TextureRequired(false);
    m_Renderer->SetMaterialArray(materials);
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired()) << "null slots are skipped";

    // With two materials, 2 is the first index past the end and -1 lies below the start. Both must
    // log a single error and change neither the count nor the material in the last slot.
    for (int outside : {2, -1})
    {
        SCOPED_TRACE(outside);
        LogCapture log;
        m_Renderer->SetMaterial(PPtr<Torvu::Material>(plain), outside);
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ("Renderer material index out of range", log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode);
        EXPECT_EQ(2, m_Renderer->GetMaterialCount());
        EXPECT_EQ(grab->GetInstanceID(), m_Renderer->GetMaterial(1).GetInstanceID());
    }

    // The shaders are fetched while the materials can still be asked for them, and the renderer is
    // given one null slot so that it no longer refers to materials about to be destroyed.
    Shader* grabShader = grab->GetShader();
    Shader* plainShader = plain->GetShader();
    m_Renderer->SetMaterialArray(Renderer::MaterialArray(1));
    DestroyObject(grab);
    DestroyObject(plain);
    DestroyObject(grabShader);
    DestroyObject(plainShader);
    ImageFilters::SetRender2TextureRequired(wasRequired);
}

TEST_F(RendererTest, SupportedMessagesReachTheVisibleSlot)
{
    Cull();
    ASSERT_TRUE(m_Renderer->IsVisibleInScene());
    SceneSlot* slot = m_Renderer->GetSceneNode()->slot;
    // Reaches the slot of the last cull directly, without another one. Only the OnWillRenderObject
    // bit counts: the second call keeps the transform bit alone and the flag drops to 0.
    m_Renderer->SupportedMessagesDidChange(Torvu::kHasOnWillRenderObject | Torvu::kTransformChangedMessage);
    EXPECT_EQ(1, slot->willRenderObject);
    m_Renderer->SupportedMessagesDidChange(Torvu::kTransformChangedMessage);
    EXPECT_EQ(0, slot->willRenderObject);
}

TEST_F(RendererTest, WorldMatrixCarriesNoScaleWhileBoundsDo)
{
    Transform& transform = GetTransform(*m_Object);
    transform.SetLocalPosition(Vector3f(0.25f, 0, 0));
    // One negative axis out of three makes the object mirrored, while equal magnitudes keep the
    // scale otherwise uniform, so only the mirrored bit is expected in the slot.
    transform.SetLocalScale(Vector3f(-0.5f, 0.5f, 0.5f));
    Renderer::UpdateAllRenderers();

    Matrix4x4f objectToWorld, worldToObject;
    // The pair holds position and rotation only; the inverse therefore just negates the 0.25
    // offset. The scale travels separately, in the slot's scaled bounds.
    m_Renderer->GetRenderData(objectToWorld, worldToObject);
    EXPECT_FLOAT_EQ(0.25f, objectToWorld.GetPosition().x);
    EXPECT_FLOAT_EQ(1.0f, objectToWorld.GetAxisX().x) << "no scale, no mirroring";
    EXPECT_FLOAT_EQ(-0.25f, worldToObject.GetPosition().x);

    Cull();
    ASSERT_TRUE(m_Renderer->IsVisibleInScene());
    const SceneSlot& slot = *m_Renderer->GetSceneNode()->slot;
    EXPECT_FLOAT_EQ(1.0f, slot.objectMatrix.GetAxisX().x);
    EXPECT_FLOAT_EQ(0.25f, slot.objectMatrix.GetPosition().x);
    EXPECT_EQ(kOddNegativeScaleTransform, slot.transformType) << "only the mirrored bit";
    // The mesh spans 0 to 1 in x, so scaling by -0.5 gives -0.5 to 0: centre -0.25 and extent
    // 0.25, with the extent staying positive.
    EXPECT_FLOAT_EQ(0.25f, slot.scaledBounds.GetExtent().x);
    EXPECT_FLOAT_EQ(-0.25f, slot.scaledBounds.GetCenter().x);

    // World bounds take the full transform.
    AABB world;
    m_Renderer->GetWorldAABB(world);
    // Scaled centre -0.25 plus position 0.25 gives 0.
    EXPECT_FLOAT_EQ(0.0f, world.GetCenter().x);
    EXPECT_FLOAT_EQ(0.25f, world.GetExtent().x);
}

TEST_F(RendererTest, AwakeAfterLoadQueuesAnActiveRenderer)
{
    // Takes the renderer out first, so that being queued afterwards can only come from
    // AwakeFromLoad.
    m_Renderer->UpdateManagerState(false);
    m_Renderer->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(m_Renderer->IsInUpdateQueue());
    m_Renderer->UpdateManagerState(false);
    m_Object->Deactivate();
    // The same call on an inactive object must not queue it.
    m_Renderer->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(m_Renderer->IsInUpdateQueue());
    m_Object->Activate();
}
// ---------------------------------------------------------------------------
// OnWillRenderObject, the last step of a cull

const char kFlushWhileRendering[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

// For tests where it matters how many messages of a kind were heard, but not from whom or in which
// order: {"a will render", "b invisible", "b will render"} counts 2 for " will render".
int CountEndingWith(const std::vector<std::string>& heard, const std::string& suffix)
{
    return static_cast<int>(std::count_if(heard.begin(), heard.end(),
                                          [&](const std::string& entry) {
                                              // The length check has to come first: the sizes are
                                              // unsigned, so for an entry shorter than the suffix
                                              // the subtraction would wrap round to a huge offset
                                              // and compare would throw.
                                              return entry.size() >= suffix.size() &&
                                                     entry.compare(entry.size() - suffix.size(), suffix.size(),
                                                                   suffix) == 0;
                                          }));
}

TEST_F(RendererTest, FillSceneInfoTakesTheWillRenderFlagFromBit16OfTheSupportedMessages)
{
    WillRenderProbe* probe = static_cast<WillRenderProbe*>(AddComponent(*m_Object, "WillRenderProbe", nullptr));
    ASSERT_NE(nullptr, probe);
    const struct
    {
        int supported;
        int flag;
    } cases[] = {{0, 0},
                 {Torvu::kHasOnWillRenderObject, 1},
                 {Torvu::kHasOnWillRenderObject | Torvu::kTransformChangedMessage, 1},
                 {Torvu::kHasCollisionStay | Torvu::kHasCollisionEnterExit | Torvu::kTransformChangedMessage, 0}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.supported);
        probe->supported = row.supported;
        // Without this the object could go on using the mask gathered for the previous row.
        m_Object->SetSupportedMessagesDirty();
        SceneSlot slot = {};
        // Neither 0 nor 1, so a row passes only when FillSceneInfo writes the field, also in the
        // cases where the flag is off.
        slot.willRenderObject = 7;
        m_Renderer->FillSceneInfo(m_Renderer->GetSceneNode(), &slot, 0);
        EXPECT_EQ(row.flag, slot.willRenderObject);
    }
}

TEST_F(RendererTest, OnWillRenderObjectFollowsTheReleasesInSetOrder)
{
    const std::vector<Watched> watched = {MakeWatched("leaving"), MakeWatched("a"), MakeWatched("b"), MakeWatched("c"),
                                          MakeWatched("quiet", false)};
    Renderer::UpdateAllRenderers();
    Cull();
    // The five watched renderers and the fixture's own.
    ASSERT_EQ(6u, m_Visible.size());
    EXPECT_EQ(WillRenderInListOrder(watched), gHeard);
    // "leaving", "a", "b" and "c". "quiet" reports no support, and the fixture's object has no
    // WillRenderProbe.
    EXPECT_EQ(4u, gHeard.size()) << "the renderer without a handler hears nothing";

    // `leaving` goes out of view: its release comes before every message.
    gHeard.clear();
    GetTransform(*watched[0].object).SetLocalPosition(Vector3f(10, 0, 0));
    Cull();
    ASSERT_EQ(5u, m_Visible.size());
    // Slot addresses are not known beforehand, so the expected order is read from the visible list
    // and not from the order in which the objects were made.
    EXPECT_TRUE(std::is_sorted(m_Visible.begin(), m_Visible.end())) << "set order is pointer order";
    std::vector<std::string> expected = {"leaving invisible"};
    for (const std::string& entry : WillRenderInListOrder(watched))
        expected.push_back(entry);
    EXPECT_EQ(expected, gHeard);
    // One release and the three messages of a, b and c.
    EXPECT_EQ(4u, gHeard.size());
}

TEST_F(RendererTest, ARendererThatLeavesTheSceneBeforeItsTurnIsSkipped)
{
    Watched a = MakeWatched("a");
    Watched b = MakeWatched("b");
    Renderer::UpdateAllRenderers();
    // Whichever hears it first disables the other.
    a.willRender->onWillRender = [b] { b.renderer->SetEnabled(false); };
    // Only one of the two hooks gets to run, since it disables the other renderer before that
    // one's turn. Which it is depends on slot addresses, so the checks below accept either.
    b.willRender->onWillRender = [a] { a.renderer->SetEnabled(false); };
    const int slots = SceneSlot::GetPool().GetAllocatedCount();
    Cull();
    ASSERT_EQ(2u, gHeard.size());
    const bool aFirst = gHeard[0] == "a will render";
    EXPECT_EQ(aFirst ? "a will render" : "b will render", gHeard[0]);
    EXPECT_EQ(aFirst ? "b invisible" : "a invisible", gHeard[1]);

    // The skipped renderer's slot stays with the culler, out of the scene,
    // until the next cull lets it go without a word.
    MeshRenderer* skipped = aFirst ? b.renderer : a.renderer;
    EXPECT_EQ(nullptr, skipped->GetSceneNode());
    // The fixture's renderer, a and b each took a slot in the cull, and the skipped one's is still
    // allocated because the culler holds it.
    EXPECT_EQ(slots + 3, SceneSlot::GetPool().GetAllocatedCount());
    const size_t orphans = std::count_if(
        m_Visible.begin(), m_Visible.end(),
        [](SceneSlot* slot) { return slot->node == nullptr && (slot->flags & SceneSlot::kLeftScene) != 0; });
    EXPECT_EQ(1u, orphans);
    a.willRender->onWillRender = nullptr;
    b.willRender->onWillRender = nullptr;
    // The skipped renderer is out of the scene and not seen again, so its slot is freed: two
    // remain. With the hooks removed the survivor adds a third entry to gHeard.
    Cull();
    EXPECT_EQ(slots + 2, SceneSlot::GetPool().GetAllocatedCount());
    EXPECT_EQ(3u, gHeard.size()) << "the survivor hears it again, the skipped renderer nothing";
}

TEST_F(RendererTest, AnOnWillRenderObjectHandlerMayFlushEveryCuller)
{
    Watched a = MakeWatched("a");
    Watched b = MakeWatched("b");
    Renderer::UpdateAllRenderers();
    bool flushed = false;
    auto flushOnce = [&flushed]
    {
        // Both handlers share this guard, so whichever comes first flushes and the second only
        // listens.
        if (!flushed)
        {
            flushed = true;
            Torvu::Culler::FlushAll();
        }
    };
    a.willRender->onWillRender = flushOnce;
    b.willRender->onWillRender = flushOnce;
    const int slots = SceneSlot::GetPool().GetAllocatedCount();
    LogCapture log;
    Cull();
    // The handlers refer to the local `flushed`, so they are removed before it goes out of scope.
    a.willRender->onWillRender = nullptr;
    b.willRender->onWillRender = nullptr;

    ASSERT_TRUE(flushed);
    // The flush releases both slots in the middle of the messages, yet the renderer still waiting
    // for its turn must hear its own.
    EXPECT_EQ(2, CountEndingWith(gHeard, " will render")) << "the second still hears it after the flush";
    EXPECT_EQ(2, CountEndingWith(gHeard, " invisible"));
    // One error from the culler that is still working and one from FlushAll itself.
    EXPECT_EQ(2, log.CountExact(kFlushWhileRendering, kError)) << log.Dump();
    EXPECT_EQ(0u, m_Culler.GetVisibleCount());
    EXPECT_TRUE(m_Visible.empty());
    EXPECT_FALSE(a.renderer->IsVisibleInScene());
    EXPECT_FALSE(b.renderer->IsVisibleInScene());
    // No slot outlives the flush: the pool is back at its count from before the cull. The lock
    // count and busy state below must likewise be back to rest, though the flush came from inside
    // the cull.
    EXPECT_EQ(slots, SceneSlot::GetPool().GetAllocatedCount());
    EXPECT_EQ(0, Torvu::Culler::GetLockCount());
    EXPECT_FALSE(m_Culler.IsBusy());
}

// ---------------------------------------------------------------------------
// Materials that hear of visibility

// Asks for visibility events; logs them to gHeard under `name`.
class VisibilityPass : public Facetlang::Pass
{
public:
    explicit VisibilityPass(const std::string& name)
        : m_Name(name)
    {
    }
    // The answer by which the shader's choice, and through it the material, learns that visibility
    // events are wanted.
    bool WantsVisibilityEvents() override { return true; }
    void BecameVisible() override { gHeard.push_back(m_Name + " visible"); }
    void BecameInvisible() override { gHeard.push_back(m_Name + " invisible"); }

private:
    std::string m_Name;
};

// A material whose shader carries a VisibilityPass. Only with `wants` does
// the shader's choice see the pass, so only then does the material ask for
// visibility events.
Torvu::Material* MakeVisibilityMaterial(const std::string& name, bool wants)
{
    Torvu::Material* material = Torvu::Material::CreateMaterial("Shader \"Seen\" { SubShader { Pass { } } }", 0);
    Facetlang::IntShader* parsed = material->GetShader()->GetFacetlangShader();
    parsed->GetSubShader(0).GetPasses().push_back(new VisibilityPass(name));
    if (wants)
        parsed->PostLoad();
    // Comes after PostLoad, so the material picks up the shader's renewed choice with the added
    // pass in it.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    return material;
}

void DestroyMaterialAndShader(Torvu::Material* material)
{
    // Fetched first, because the destroyed material could no longer be asked. The shader is a
    // separate object that has to be destroyed on its own.
    Shader* shader = material->GetShader();
    DestroyObject(material);
    DestroyObject(shader);
}

TEST_F(RendererTest, MaterialsThatAskForVisibilityEventsHearThemAroundTheRenderersMessage)
{
    Torvu::Material* wanting = MakeVisibilityMaterial("wanting", true);
    Torvu::Material* other = MakeVisibilityMaterial("other", false);
    ASSERT_TRUE(wanting->GetWantsVisibilityEvents());
    ASSERT_FALSE(other->GetWantsVisibilityEvents());
    // Covers a null slot, a material that does not ask, and one material in two slots. That last
    // one hears each event twice, once for each slot it fills.
    m_Renderer->SetMaterialArray({PPtr<Torvu::Material>(), PPtr<Torvu::Material>(wanting), PPtr<Torvu::Material>(other),
                                  PPtr<Torvu::Material>(wanting)});
    m_Probe->onVisible = [] { gHeard.push_back("renderer visible"); };
    m_Probe->onInvisible = [] { gHeard.push_back("renderer invisible"); };

    Cull();
    // Materials hear first when the renderer becomes visible and last when it becomes invisible,
    // so their events enclose the renderer's own message.
    EXPECT_EQ((std::vector<std::string>{"wanting visible", "wanting visible", "renderer visible"}), gHeard);
    gHeard.clear();
    m_Renderer->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"renderer invisible", "wanting invisible", "wanting invisible"}), gHeard);

    // Drops the references before the materials they name are destroyed.
    m_Renderer->SetMaterialArray(Renderer::MaterialArray(1));
    DestroyMaterialAndShader(wanting);
    DestroyMaterialAndShader(other);
}

// Through the hooks the renderers install: the material asks whether the
// scene uses it and, when it does, flushes every culler.
TEST_F(RendererTest, DestroyingAMaterialInUseWhileRenderingWarnsOncePerHoldingCullerAndOnceMore)
{
    Torvu::Material* used = Torvu::Material::CreateMaterial("Shader \"Used\" { SubShader { Pass { } } }", 0);
    Torvu::Material* unused = Torvu::Material::CreateMaterial("Shader \"Unused\" { SubShader { Pass { } } }", 0);
    Shader* usedShader = used->GetShader();
    m_Renderer->SetMaterial(PPtr<Torvu::Material>(used), 0);

    // Declared before `other` for the same reason as in the fixture: locals are destroyed in
    // reverse, and the culler's destructor still empties this list.
    Torvu::Culler::SlotList otherVisible;
    Torvu::Culler other;
    // Never culls and so holds no slot; its presence must not add a warning.
    Torvu::Culler idle;
    Cull();
    float distances[32] = {};
    other.Cull(Vector3f(0, 0, 0), IdentityClip(), ~0u, distances, nullptr, &otherVisible, false);
    ASSERT_TRUE(m_Renderer->IsVisibleInScene());
    // One reference for m_Culler and one for `other`, which share the slot of the same node.
    ASSERT_EQ(2, m_Renderer->GetSceneNode()->slot->refCount);

    {
        LogCapture log;
        // The lock makes the cullers count as rendering, so a flush during it is reported as an
        // error.
        Torvu::Culler::SetLocked(true);
        DestroyMaterialAndShader(unused);
        Torvu::Culler::SetLocked(false);
        EXPECT_EQ(0u, log.Count()) << "a material the scene does not use flushes nothing: " << log.Dump();
        EXPECT_EQ(1u, m_Culler.GetVisibleCount());
    }

    LogCapture log;
    Torvu::Culler::SetLocked(true);
    DestroyObject(used);
    Torvu::Culler::SetLocked(false);
    // m_Culler and `other` each hold a slot and warn once, and FlushAll adds one more. `idle`
    // contributes nothing.
    EXPECT_EQ(3, log.CountExact(kFlushWhileRendering, kError)) << log.Dump();
    EXPECT_EQ(3u, log.Count()) << log.Dump();
    EXPECT_EQ(0u, m_Culler.GetVisibleCount());
    EXPECT_EQ(0u, other.GetVisibleCount());
    EXPECT_TRUE(m_Visible.empty());
    EXPECT_TRUE(otherVisible.empty());
    EXPECT_FALSE(m_Renderer->IsVisibleInScene());
    // Two cullers let go of the slot, but the renderer hears a single "invisible", when the last
    // reference is dropped.
    EXPECT_EQ((std::vector<std::string>{"visible", "invisible"}), m_Probe->events);
    DestroyObject(usedShader);
}

// ---------------------------------------------------------------------------
// Without a scene

// Slot 17 holds `scene` (null: no level is loaded) while this lives.
class ScopedScene
{
public:
    explicit ScopedScene(Object* scene)
        : m_Previous(GetManagerFromContext(ManagerContext::kScene))
    {
        SetManagerPtrInContext(ManagerContext::kScene, scene);
    }
    // Being a destructor, it also restores the scene when a failed ASSERT returns early from the
    // test.
    ~ScopedScene() { SetManagerPtrInContext(ManagerContext::kScene, m_Previous); }

private:
    // Only remembered for putting back; this class destroys neither scene.
    Object* m_Previous;
};

TEST_F(RendererTest, WithoutASceneARendererKeepsItsChangesAndWaitsInTheQueue)
{
    Torvu::GameObject* go = nullptr;
    MeshRenderer* renderer = nullptr;
    {
        ScopedScene none(nullptr);
        go = MakeObject("early");
        renderer = go->QueryComponent<MeshRenderer>();
        GetTransform(*go).SetLocalPosition(Vector3f(0, 4, 0));
        go->SetLayer(6);
        ASSERT_TRUE(renderer->IsBoundsDirty());
        ASSERT_TRUE(renderer->IsLayerDirty());
        // Running the queue without a scene must not use it up: the renderer stays in line and
        // keeps both dirty marks.
        Renderer::UpdateAllRenderers();
        EXPECT_EQ(nullptr, renderer->GetSceneNode());
        EXPECT_TRUE(renderer->IsInUpdateQueue());
        EXPECT_TRUE(renderer->IsBoundsDirty());
        EXPECT_TRUE(renderer->IsLayerDirty());
    }
    // The block has ended and the scene is back. The renderer is still queued, so this update
    // builds its node with the layer and position set in the meantime.
    Renderer::UpdateAllRenderers();
    ASSERT_NE(nullptr, renderer->GetSceneNode());
    EXPECT_FALSE(renderer->IsInUpdateQueue());
    EXPECT_FALSE(renderer->IsBoundsDirty());
    EXPECT_FALSE(renderer->IsLayerDirty());
    EXPECT_EQ(6, renderer->GetSceneNode()->layer);
    EXPECT_FLOAT_EQ(4.0f + m_Mesh->GetBounds().GetCenter().y, renderer->GetSceneNode()->bounds.GetCenter().y);
    // Made with MakeObject and not listed in m_Watched, so TearDown would not destroy it.
    DestroyGameObject(*go);
}

// A level change: the scene goes first, then its objects, without being
// deactivated. The slot that a camera still holds must not lead back to the
// destroyed renderer.
TEST_F(RendererTest, ARendererDestroyedAfterItsSceneLeavesItsSlotToTheCullersSilently)
{
    Object* level = Object::Produce(ClassID(Scene));
    // Taken before the cull, as the count to return to once the culler has let go.
    const int slots = SceneSlot::GetPool().GetAllocatedCount();
    SceneSlot* slot = nullptr;
    Torvu::GameObject* go = nullptr;
    {
        ScopedScene scoped(level);
        go = MakeObject("orphan");
        Renderer::UpdateAllRenderers();
        Cull();
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        ASSERT_TRUE(renderer->IsVisibleInScene());
        slot = renderer->GetSceneNode()->slot;
        // Only the orphan: the fixture's renderer joined the previous scene and is not part of
        // `level`.
        ASSERT_EQ(1u, m_Visible.size());
    }
    // Leaving the block put the previous scene back, so it is taken out again here for the rest of
    // the test. The renderer must find no scene at all when it is destroyed.
    ScopedScene none(nullptr);
    DestroyObject(level);
    // Clears the bit directly, so the object is destroyed as if inactive without the orderly
    // removal that Deactivate would perform.
    go->SetActiveBitInternal(false);
    DestroyGameObject(*go);
    // The slot can still be read after its renderer is gone, because the culler's reference keeps
    // it allocated. Its link to the node has been cut, so the culler cannot follow it to the
    // destroyed renderer.
    EXPECT_EQ(nullptr, slot->node);
    EXPECT_NE(0, slot->flags & SceneSlot::kLeftScene);

    // Drops the last reference, which returns the slot to the pool.
    m_Culler.Flush();
    EXPECT_EQ(slots, SceneSlot::GetPool().GetAllocatedCount());
}
} // namespace
