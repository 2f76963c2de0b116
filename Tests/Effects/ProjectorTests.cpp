/*
 * Checks which renderers a projector draws over, with which matrices and device state, and how its
 * settings are stored. The drawing tests share a fixture: a test adds Receiver boxes, calls the
 * projector's RenderRenderable directly, then compares the material slots each box logged, the GL
 * calls on record and the matrices left in the material's property sheet. The storage tests work
 * without that fixture: they write a projector, or a struct whose Transfer lays out an older field
 * list, to memory, read it back as a Projector and compare the values. Objects are produced and
 * destroyed by hand, so each test has to undo its registrations and global settings before it
 * ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Effects/Projector.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::Material;

namespace
{
// Two passes make a drawn slot show up twice in a receiver's log, so {0, 0} is the usual sign of
// success. The RenderType value is what the replacement shader test matches on.
const char* const kTwoPasses =
    "Shader \"Projected\" { SubShader { Tags { \"RenderType\" = \"Decal\" } Pass { } Pass { } } }";
const char* const kPlain = "Shader \"Receiver\" { SubShader { Pass { } } }";
const char* const kIgnoring = "Shader \"NoDecals\" { SubShader { Tags { \"IgnoreProjector\" = \"True\" } Pass { } } }";

// A material on a shader of its own, destroyed with the holder.
struct MaterialOnText
{
    // Creates a material directly from shader source, so each holder has its own material to
    // destroy at the end of its scope.
    explicit MaterialOnText(const char* text)
        : material(Material::CreateMaterial(text, 0))
    {
    }
    ~MaterialOnText()
    {
        // The shader is fetched first because the material can no longer be asked for it once
        // destroyed.
        Shader* shader = material->GetShader();
        DestroyObject(material);
        // If the material ended up on the default shader, that shader does not belong to this
        // holder and has to survive it.
        if (shader != Shader::GetDefault())
            DestroyObject(shader);
    }
    // A copy would hold the same material pointer, and both destructors would then destroy it.
    MaterialOnText(const MaterialOnText&) = delete;
    MaterialOnText& operator=(const MaterialOnText&) = delete;
    PPtr<Material> Ref() const { return PPtr<Material>(material->GetInstanceID()); }
    Material* material;
};

// A box in the scene that logs which material slots are drawn and where in
// the recorded GL calls each draw happened.
class Receiver : public FakeRenderer
{
public:
    // The center places the box for culling, while the object matrix stays identity until a test
    // changes it. The one empty material reference gives the receiver a single slot, number 0.
    Receiver(const Vector3f& center, int layer, const RecordingGL& gl)
        : FakeRenderer(center, 0.5F, layer)
        , gl(&gl)
    {
        objectToWorld.SetIdentity();
        materials.push_back(PPtr<Material>());
    }
    // Logs the draw without issuing any GL call, so the calls on record come from the code around
    // the draw.
    void Render(int materialIndex) override
    {
        draws.push_back(materialIndex);
        // The number of calls so far is also the index of the next one. A call at index i
        // therefore came before this draw exactly when i is less than the stored number.
        drawnAtCall.push_back(gl->Calls().size());
    }
    void GetObjectToWorldMatrix(Matrix4x4f& matrix) const override { matrix = objectToWorld; }

    const RecordingGL* gl;
    Matrix4x4f objectToWorld;
    std::vector<int> draws;
    std::vector<size_t> drawnAtCall;
};

// Multiplies by the point (x, y, z, 1) and leaves the result undivided. Callers divide by element
// 3 where they need projected coordinates and read element 0 alone for the depth matrices.
std::array<float, 4> Apply(const Matrix4x4f& m, const Vector3f& p)
{
    std::array<float, 4> out;
    for (int r = 0; r < 4; r++)
        out[r] = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
    return out;
}

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

// Returns a reference to the matrix in the material's sheet, so the material has to outlive its
// use. A missing name fails the test without stopping it, and the static matrix gives the caller
// something valid to refer to.
const Matrix4x4f& SheetMatrix(Material& material, const char* name)
{
    static Matrix4x4f missing;
    const Matrix4x4f* m = material.GetProperties().GetMatrix(Facetlang::FastPropertyName(name));
    EXPECT_NE(nullptr, m) << name;
    return m != nullptr ? *m : missing;
}

// An orthographic camera at (0, 0, -10) looking along +z over x and y in
// about ±20 (z from -9.7 to 990), and a perspective projector at the origin
// looking along +z (field of view 90, near 0.5, far 50) with a two-pass
// material; the camera is the render manager's current camera.
class ProjectorTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_CameraObject = &MakeGameObject("Camera", "Camera");
        camera = m_CameraObject->QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(20.0F);
        camera->SetNear(0.3F);
        camera->SetFar(1000.0F);
        m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        GetRenderManager().SetCurrentCamera(camera);

        m_ProjectorObject = &MakeGameObject("Projector", "Projector");
        projector = m_ProjectorObject->QueryComponent<Projector>();
        projector->SetFieldOfView(90.0F);
        projector->SetNearClipPlane(0.5F);
        projector->SetFarClipPlane(50.0F);
        projector->SetMaterial(decal.Ref());
        // Drops the calls made during setup, so indices and counts start with what the test itself
        // causes.
        gl.Clear();
    }
    void TearDown() override
    {
        // Receivers go first, while the camera and device still exist. The render manager then
        // lets go of the camera before its object is destroyed, and the base class, set up first,
        // is torn down last.
        receivers.clear();
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGameObject(*m_ProjectorObject);
        DestroyGameObject(*m_CameraObject);
        RecordedDeviceTest::TearDown();
    }

    // The returned reference stays valid when more receivers are added: the vector may move its
    // unique_ptrs, but the boxes themselves stay where they are on the heap.
    Receiver& Add(const Vector3f& center, int layer = 0)
    {
        receivers.emplace_back(new Receiver(center, layer, gl));
        receivers.back()->Join();
        return *receivers.back();
    }
    // Calls the projector straight away instead of rendering the camera, so no other renderable
    // adds draws or GL calls. Without arguments there is no replacement shader and the tag is
    // empty.
    void Render(Shader* replacement = nullptr, const std::string& tag = std::string())
    {
        projector->RenderRenderable(Projector::kRenderQueue, replacement, tag);
    }
    Transform& ProjectorTransform() { return *m_ProjectorObject->QueryComponent<Transform>(); }

    Camera* camera = nullptr;
    Projector* projector = nullptr;
    // As a member it lives until the fixture is destroyed, which is after TearDown has removed the
    // projector that refers to it.
    MaterialOnText decal{kTwoPasses};
    std::vector<std::unique_ptr<Receiver>> receivers;

private:
    Torvu::GameObject* m_CameraObject = nullptr;
    Torvu::GameObject* m_ProjectorObject = nullptr;
};

// Expected slot numbers in drawing order, with one entry for each slot in each pass.
typedef std::vector<int> Draws;
} // namespace

// ---------------------------------------------------------------------------
// Registration and projection

TEST_F(ProjectorTest, ActiveProjectorIsACameraRenderableAtQueue2501)
{
    // Counts the entries instead of stopping at the first, so a double registration would show up
    // as 2.
    auto registered = [&]
    {
        int count = 0;
        for (const auto& entry : GetRenderManager().GetRenderables())
            if (entry.second == projector)
            {
                EXPECT_EQ(2501, entry.first);
                count++;
            }
        return count;
    };
    EXPECT_EQ(1, registered());
    projector->AddToManager();
    EXPECT_EQ(1, registered()) << "a second registration replaces the first";
    projector->SetEnabled(false);
    EXPECT_EQ(0, registered());
    projector->SetEnabled(true);
    EXPECT_EQ(1, registered());
}

TEST_F(ProjectorTest, ProjectorDestroyedWhileRegisteredLeavesTheRenderManager)
{
    // Registered as the behaviour machinery registers it, without a game
    // object to go through.
    Projector* loose = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    loose->Reset();
    loose->Activate();
    ASSERT_TRUE(loose->IsAddedToManager());
    // The conversion to the base pointer is made while the object is alive. After DestroyObject
    // the lambda compares just the address and does not follow it.
    const Renderable* renderable = loose;
    auto registered = [&]
    {
        int count = 0;
        for (const auto& entry : GetRenderManager().GetRenderables())
            count += entry.second == renderable ? 1 : 0;
        return count;
    };
    EXPECT_EQ(1, registered());
    DestroyObject(loose);
    EXPECT_EQ(0, registered());
    // The lambda captures this variable by reference, so pointing it elsewhere makes the same
    // lambda count the fixture's projector.
    renderable = projector;
    EXPECT_EQ(1, registered()) << "the fixture's projector stays";
}

TEST(ProjectorProjection, FrustumCornersMapToTheClipCube)
{
    Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    projector->Reset();
    struct Case
    {
        bool orthographic;
        float size, aspect, fov, nearClip, farClip;
        Vector3f corner; // projector space looking along -z: maps to (1, 1, 1)
    };
    const float t30 = std::tan(30.0F * kDeg2Rad);
    // Orthographic: size is the half height and aspect widens it, so size 2 and aspect 1.5 give x
    // = 3, y = 2, and far 9 gives z = -9. Perspective: a field of view of 60 gives a half height
    // of 10 * tan(30) = 5.77 at depth 10, and aspect 2 doubles that to a half width of 11.55.
    const Case cases[] = {
        {true, 2.0F, 1.5F, 60.0F, 1.0F, 9.0F, Vector3f(3.0F, 2.0F, -9.0F)},
        {true, 5.0F, 1.0F, 60.0F, 0.5F, 20.0F, Vector3f(5.0F, 5.0F, -20.0F)},
        {false, 10.0F, 2.0F, 60.0F, 1.0F, 10.0F, Vector3f(20.0F * t30, 10.0F * t30, -10.0F)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orthographic ? "orthographic" : "perspective");
        projector->SetOrthographic(c.orthographic);
        projector->SetOrthographicSize(c.size);
        projector->SetAspectRatio(c.aspect);
        projector->SetFieldOfView(c.fov);
        projector->SetNearClipPlane(c.nearClip);
        projector->SetFarClipPlane(c.farClip);
        const Matrix4x4f p = projector->CalculateProjectionMatrix();
        // The signs run over the four corners of the far plane, where depth has to come out as 1
        // after the division by w. In the orthographic cases w should leave the values as they
        // are, but dividing lets one check serve both kinds.
        for (float sx : {-1.0F, 1.0F})
            for (float sy : {-1.0F, 1.0F})
            {
                const std::array<float, 4> clip = Apply(p, Vector3f(sx * c.corner.x, sy * c.corner.y, c.corner.z));
                EXPECT_NEAR(sx, clip[0] / clip[3], 1e-5F);
                EXPECT_NEAR(sy, clip[1] / clip[3], 1e-5F);
                EXPECT_NEAR(1.0F, clip[2] / clip[3], 1e-5F);
            }
    }
    DestroyObject(projector);
}

// The three matrices, read from the material after a draw, for a projector
// placed off the origin, turned and scaled, onto a receiver whose object
// space is moved: points given in projector space (z forward) come out as
// texture coordinate, depth / far and 0..1 from near to far.
TEST_F(ProjectorTest, MatricesMapProjectorSpaceToTextureDepthAndClipRange)
{
    Transform& transform = ProjectorTransform();
    const Vector3f origin(1.0F, 2.0F, 3.0F);
    transform.SetPosition(origin);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 90.0F * kDeg2Rad));
    // The scale differs on each axis and the world lambda below leaves it out. The expected values
    // therefore hold only if the projector's matrices ignore the scale of its transform.
    transform.SetLocalScale(Vector3f(2.0F, 3.0F, 4.0F));
    projector->SetFieldOfView(60.0F);
    projector->SetAspectRatio(2.0F);
    projector->SetNearClipPlane(1.0F);
    projector->SetFarClipPlane(21.0F);

    // Projector space (z forward) to world space, without the scale.
    const Quaternionf rotation = transform.GetRotation();
    auto world = [&](float x, float y, float z) { return origin + rotation * Vector3f(x, y, z); };
    // Turning by 90 degrees about y carries forward z to world x, so this box sits at (11, 2, 3),
    // within the camera's view.
    Receiver& receiver = Add(world(0, 0, 10));
    // The matrices take points in the receiver's object space. As its object matrix only adds this
    // offset, a world point becomes an object point by subtracting it again.
    const Vector3f objectOffset(5.0F, -1.0F, 2.0F);
    receiver.objectToWorld = Translation(objectOffset);
    Render();
    ASSERT_EQ(Draws({0, 0}), receiver.draws) << "both passes";

    const Matrix4x4f& texture = SheetMatrix(*decal.material, "_Projector");
    const Matrix4x4f& distance = SheetMatrix(*decal.material, "_ProjectorDistance");
    const Matrix4x4f& clip = SheetMatrix(*decal.material, "_ProjectorClip");
    const float h = std::tan(30.0F * kDeg2Rad);
    struct Case
    {
        Vector3f local;
        float u, v;
    };
    // With h = tan(30) the half height at depth d is d * h and, at aspect 2, the half width is 2 *
    // d * h. At depth 10 that edge is (11.55, 5.77) and maps to (1, 1). The last case goes half
    // way left and half way up, so u = 0.5 - 0.25 = 0.25 and v = 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {Vector3f(0, 0, 10), 0.5F, 0.5F},
        {Vector3f(2 * 10 * h, 10 * h, 10), 1.0F, 1.0F},
        {Vector3f(-2 * 4 * h, -4 * h, 4), 0.0F, 0.0F},
        {Vector3f(2 * 15 * h, -15 * h, 15), 1.0F, 0.0F},
        {Vector3f(-2 * 10 * h * 0.5F, 10 * h * 0.5F, 10), 0.25F, 0.75F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "local " << c.local.x << ", " << c.local.y << ", " << c.local.z);
        const Vector3f object = world(c.local.x, c.local.y, c.local.z) - objectOffset;
        const std::array<float, 4> uv = Apply(texture, object);
        EXPECT_NEAR(c.u, uv[0] / uv[3], 1e-4F);
        EXPECT_NEAR(c.v, uv[1] / uv[3], 1e-4F);
        // The distance is depth over the far plane, counted from the projector and not from the
        // near plane: depth 10 gives 10 / 21 = 0.476. It is read from x without a division.
        EXPECT_NEAR(c.local.z / 21.0F, Apply(distance, object)[0], 1e-5F);
    }
    // Here the range starts at the near plane: depth 1 gives 0, depth 6 gives 5 / 20 = 0.25 and
    // depth 21 gives 1. The sideways offset of the points must not change the result.
    for (float depth : {1.0F, 6.0F, 21.0F})
    {
        const Vector3f object = world(0.5F, -0.25F, depth) - objectOffset;
        EXPECT_NEAR((depth - 1.0F) / 20.0F, Apply(clip, object)[0], 1e-5F) << "depth " << depth;
    }
    // A null result means that drawing put no matrix of this name on the material.
    EXPECT_EQ(nullptr, decal.material->GetProperties().GetMatrix(Facetlang::FastPropertyName("_ProjectorCull")));
}

// Size 2 is the half height and 2 * 1.5 = 3 the half width. A box at x = 3.4 starts at 2.9 and
// overlaps the frustum, one at 3.6 starts at 3.1 and misses it. In y the nearest edges are 1.9 and
// 2.1 against the limit of 2.
TEST_F(ProjectorTest, OrthographicSizeTwoAspectOneAndAHalfCoversSixByFour)
{
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(2.0F);
    projector->SetAspectRatio(1.5F);
    // Boxes of half-size 0.5 centred at x = ±3.4 reach into the frustum,
    // at ±3.6 they stay outside; the same for y = ±2.4 / ±2.6.
    Receiver& left = Add(Vector3f(-3.4F, 0, 10));
    Receiver& right = Add(Vector3f(3.4F, 0, 10));
    Receiver& top = Add(Vector3f(0, 2.4F, 10));
    Receiver& farLeft = Add(Vector3f(-3.6F, 0, 10));
    Receiver& farRight = Add(Vector3f(3.6F, 0, 10));
    Receiver& aboveTop = Add(Vector3f(0, 2.6F, 10));
    Receiver& belowBottom = Add(Vector3f(0, -2.6F, 10));
    Render();
    for (Receiver* r : {&left, &right, &top})
        EXPECT_EQ(Draws({0, 0}), r->draws);
    for (Receiver* r : {&farLeft, &farRight, &aboveTop, &belowBottom})
        EXPECT_TRUE(r->draws.empty());

    // Corners of the frustum are the corners of the texture.
    const Matrix4x4f& texture = SheetMatrix(*decal.material, "_Projector");
    // World points can be used as they are because the receivers have identity object matrices and
    // the projector sits at the origin. The depth of 7 is arbitrary, since an orthographic
    // projection does not spread with distance.
    const std::array<float, 4> low = Apply(texture, Vector3f(-3, -2, 7));
    const std::array<float, 4> high = Apply(texture, Vector3f(3, 2, 7));
    EXPECT_NEAR(0.0F, low[0] / low[3], 1e-5F);
    EXPECT_NEAR(0.0F, low[1] / low[3], 1e-5F);
    EXPECT_NEAR(1.0F, high[0] / high[3], 1e-5F);
    EXPECT_NEAR(1.0F, high[1] / high[3], 1e-5F);
}

// ---------------------------------------------------------------------------
// Receivers

TEST_F(ProjectorTest, IgnoredLayersReceiveNothing)
{
    Receiver& plain = Add(Vector3f(0, 0, 10), 0);
    Receiver& layer8 = Add(Vector3f(1, 0, 10), 8);
    // This first draw shows that layer 8 receives by default, so the empty log further down can be
    // put down to the mask.
    Render();
    EXPECT_EQ(Draws({0, 0}), layer8.draws) << "nothing ignored yet";

    plain.draws.clear();
    layer8.draws.clear();
    // A set bit here excludes a layer, the opposite of the camera's culling mask, where a set bit
    // includes it.
    projector->SetIgnoreLayers(1U << 8);
    Render();
    EXPECT_EQ(Draws({0, 0}), plain.draws);
    EXPECT_TRUE(layer8.draws.empty());
}

TEST_F(ProjectorTest, ProjectorOnALayerTheCameraSkipsDrawsNothing)
{
    Receiver& receiver = Add(Vector3f(0, 0, 10));
    projector->GetGameObject().SetLayer(9);
    camera->SetCullingMask(~(1U << 9));
    Render();
    EXPECT_TRUE(receiver.draws.empty());

    // The receiver is on layer 0, which this mask leaves out, and still gets drawn. The camera's
    // mask thus decides about the projector and does not filter its receivers.
    camera->SetCullingMask(1U << 9);
    Render();
    EXPECT_EQ(Draws({0, 0}), receiver.draws) << "the camera's mask is tested against the projector's layer";
}

// A projector with nothing to draw with has to stay silent as well as idle, so the captured log
// must be empty after both attempts.
TEST_F(ProjectorTest, NothingIsDrawnWithoutMaterialOrShader)
{
    Receiver& receiver = Add(Vector3f(0, 0, 10));
    LogCapture log;
    projector->SetMaterial(PPtr<Material>());
    Render();
    EXPECT_TRUE(receiver.draws.empty());

    // A replacement shader without a subshader for the material's tag value.
    projector->SetMaterial(decal.Ref());
    MaterialOnText replacement("Shader \"Replace\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    // The tag names the key to compare. The decal's subshader has the value Decal and this
    // replacement offers only Opaque, so no subshader fits.
    Render(replacement.material->GetShader(), "RenderType");
    EXPECT_TRUE(receiver.draws.empty());
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // One with such a subshader draws with its single pass.
    MaterialOnText matching("Shader \"Replace2\" { SubShader { Tags { \"RenderType\" = \"Decal\" } Pass { } } }");
    Render(matching.material->GetShader(), "RenderType");
    // A single 0 shows that the replacement's one pass was used and not the two passes of the
    // material's own shader. The log needed no clearing because it was still empty.
    EXPECT_EQ(Draws({0}), receiver.draws);
}

TEST_F(ProjectorTest, IgnoreProjectorTagSkipsOnlyThatSubmesh)
{
    MaterialOnText plain(kPlain);
    MaterialOnText ignoring(kIgnoring);
    Receiver& receiver = Add(Vector3f(0, 0, 10));
    receiver.materials = {plain.Ref(), ignoring.Ref(), PPtr<Material>(), plain.Ref()};
    Render();
    // Passes are the outer loop and slots the inner one, hence 0, 2, 3 twice and not 0, 0, 2, 2,
    // 3, 3. Slot 1 is skipped for its tag, while slot 2, which has no material at all, still
    // receives.
    EXPECT_EQ(Draws({0, 2, 3, 0, 2, 3}), receiver.draws);
}

TEST_F(ProjectorTest, ReceiversOutsideTheCameraOrBeyondTheirLayerDistanceGetNothing)
{
    // Inside the projector frustum (half-width 40 at depth 40), outside the
    // camera's x range.
    Receiver& aside = Add(Vector3f(35, 0, 40));
    // Layer 3 is seen up to 20 in front of the camera (z = 10).
    float distances[Camera::kNumLayers] = {};
    distances[3] = 20.0F;
    camera->SetLayerCullDistances(distances);
    // The camera is at z = -10, so this box is 25 away and past the limit of 20, while the next
    // one at z = 5 is 15 away and inside it.
    Receiver& beyond = Add(Vector3f(0, 0, 15), 3);
    Receiver& within = Add(Vector3f(0, 0, 5), 3);
    // Same depth as the box that is culled, but layer 4 still has distance 0 in the array, which
    // sets no limit of its own.
    Receiver& otherLayer = Add(Vector3f(1, 0, 15), 4);
    Render();
    EXPECT_TRUE(aside.draws.empty());
    EXPECT_TRUE(beyond.draws.empty());
    EXPECT_EQ(Draws({0, 0}), within.draws);
    EXPECT_EQ(Draws({0, 0}), otherLayer.draws);
}

TEST_F(ProjectorTest, ProjectionPassesDrawWithTheDeviceLightsOff)
{
    Receiver& receiver = Add(Vector3f(0, 0, 10));
    // Lights 0 and 3 are turned on so that the projector has something to turn off. Clearing the
    // record afterwards leaves only the calls made while it draws.
    device->EnableLight(0);
    device->EnableLight(3);
    gl.Clear();
    Render();
    ASSERT_EQ(Draws({0, 0}), receiver.draws);
    const std::vector<std::string>& calls = gl.Calls();
    for (int light : {0, 3})
    {
        SCOPED_TRACE(light);
        const size_t at = static_cast<size_t>(
            std::find(calls.begin(), calls.end(), GLCall("glDisable", GL_LIGHT0 + light)) - calls.begin());
        // When the call is not found, the index equals the size of the list, so this assertion
        // fails before the index is compared with a draw.
        ASSERT_LT(at, calls.size()) << gl.Dump();
        EXPECT_LT(at, receiver.drawnAtCall[0]) << "before the first receiver is drawn";
    }
    // The device's own record of its lights has to agree with the GL calls. It is read after the
    // draw, so the lights are also expected to stay off once the projector is done.
    for (int j = 0; j < 8; j++)
        EXPECT_EQ(0, device->GetState().lights[j].enabled) << j;
}

// Each receiver is drawn inside a push and pop of the model-view matrix,
// with its object matrix multiplied onto the camera's view.
TEST_F(ProjectorTest, ReceiverIsDrawnWithItsMatrixOnTheViewAndTheStackIsRestored)
{
    Receiver& receiver = Add(Vector3f(0, 0, 10));
    receiver.objectToWorld = Translation(Vector3f(0.25F, 0.5F, 0.75F));
    Render();
    ASSERT_EQ(2u, receiver.drawnAtCall.size());

    const std::string push = GLCall("glPushMatrix");
    // Built with the same formatting helpers the comparison relies on, so the matrix has to match
    // in all 16 elements as text.
    const std::string mult = GLCall("glMultMatrixf", GLFloats(receiver.objectToWorld.GetPtr(), 16));
    const std::string pop = GLCall("glPopMatrix");
    std::vector<std::pair<size_t, std::string>> stack;
    for (size_t i = 0; i < gl.Calls().size(); i++)
    {
        const std::string& call = gl.Calls()[i];
        // Both matrix calls carry their values in the recorded text, so only the name is compared,
        // which is 13 characters long in either case. Push and pop have no arguments and can be
        // compared whole.
        if (call == push || call == pop || call.compare(0, 13, "glMultMatrixf") == 0 ||
            call.compare(0, 13, "glLoadMatrixf") == 0)
            stack.emplace_back(i, call);
    }
    // Exactly three entries mean that one push serves both passes. Loading a matrix instead of
    // multiplying onto the view would add an entry and fail here.
    ASSERT_EQ(3u, stack.size()) << gl.Dump();
    EXPECT_EQ(push, stack[0].second);
    EXPECT_EQ(mult, stack[1].second);
    EXPECT_EQ(pop, stack[2].second);
    for (size_t at : receiver.drawnAtCall)
    {
        // A draw stores the index of the next call. If the multiply is call 11 and the pop call
        // 12, a draw between them stores 12, so it must be greater than the first and may equal
        // the second.
        EXPECT_GT(at, stack[1].first);
        EXPECT_LE(at, stack[2].first);
    }
}

TEST_F(ProjectorTest, SlotsTakenForTheDrawAreReleased)
{
    // Taken before any slot is made here, so the final comparison catches a slot that was not
    // given back.
    const int slotsBefore = SceneSlot::GetPool().GetAllocatedCount();
    Receiver& unseen = Add(Vector3f(0, 0, 10));
    Receiver& seen = Add(Vector3f(1, 0, 10));
    // A camera already holds the second receiver's slot.
    SceneSlot* held = Torvu::MakeSceneSlot(seen.GetSceneNode());
    // The count is set by hand to act as the camera's hold. The projector must leave it at 1 and
    // must not free the slot.
    held->refCount = 1;
    // Read after the slot is made, so that notifications up to this point do not count against the
    // projector.
    const int heldVisibleCalls = seen.visibleCalls;
    Render();

    EXPECT_EQ(Draws({0, 0}), unseen.draws);
    // A receiver without a slot gets one for the draw and loses it again, so it is told once that
    // it became visible and once that it became invisible. The receiver with a held slot below
    // hears nothing.
    EXPECT_EQ(1, unseen.visibleCalls);
    EXPECT_EQ(1, unseen.invisibleCalls);
    EXPECT_EQ(nullptr, unseen.Slot());
    EXPECT_EQ(Draws({0, 0}), seen.draws);
    EXPECT_EQ(held, seen.Slot());
    EXPECT_EQ(1, held->refCount);
    EXPECT_EQ(heldVisibleCalls, seen.visibleCalls);
    EXPECT_EQ(0, seen.invisibleCalls);

    // The test gives back its own hold; otherwise the pool would still count this slot in the next
    // line.
    Torvu::ReleaseSceneSlot(*held);
    EXPECT_EQ(slotsBefore, SceneSlot::GetPool().GetAllocatedCount());
}

TEST_F(ProjectorTest, IntermediateRenderersReceiveOnlyFromLevelDataOf21a1On)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(vertices, 3);
    const std::uint32_t triangle[] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0, false);
    // An ordinary renderer next to the intermediate one. It has to receive both passes for every
    // version, which shows that the version affects intermediate renderers alone.
    Receiver& tree = Add(Vector3f(-1, 0, 10));

    BuildSettings* settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
    // The build settings are global to the process, so the previous pointer is kept and put back
    // before the temporary settings are destroyed.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    struct Case
    {
        const char* version;
        int intermediateDraws;
    };
    // The change lies between 2.0.2f1 and 2.1a1, so an alpha of 2.1 already counts as new. The 2
    // draws are the two passes of the decal material over a mesh with one submesh.
    const Case cases[] = {{"1.6.0", 0}, {"2.0.2f1", 0}, {"2.1a1", 2}, {"2.5.0", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        settings->SetVersion(c.version);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        AddIntermediateRenderer(
            new IntermediateRenderer(Translation(Vector3f(0, 0, 10)), &mesh, PPtr<Material>(), 0, false, false, 0),
            camera);
        gl.Clear();
        tree.draws.clear();
        Render();
        // Receiver boxes only log their draws and issue no GL call, so the indexed draws on record
        // belong to the intermediate renderer's mesh.
        EXPECT_EQ(c.intermediateDraws, static_cast<int>(gl.CallsNamed("glDrawElements").size())) << gl.Dump();
        EXPECT_EQ(Draws({0, 0}), tree.draws);
        // Empties the camera's list before the next version, which would otherwise draw the
        // renderers of earlier rounds too, and before the mesh they use is destroyed.
        ClearIntermediateRendererList(camera->GetIntermediateRenderers());
    }

    SetManagerPtrInContext(ManagerContext::kBuildSettings, previous);
    DestroyObject(settings);
    DestroyObject(&mesh);
}

// ---------------------------------------------------------------------------
// Stored form

namespace
{
// Loads the object with file ID 1 from the bytes and hands it to the caller, who has to destroy
// it. The result is null when nothing was read or when the object is not a Projector.
Projector* ReadProjector(const std::vector<std::uint8_t>& bytes)
{
    // Moves on by 2 with each call, so two reads in one run do not ask for the same instance ID;
    // the first one used is 520002.
    static int nextInstanceID = 520000;
    nextInstanceID += 2;
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("projector", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    return dynamic_cast<Projector*>(file.ReadObject(1, nextInstanceID, kCreateObjectDefault));
}

// The fields every behaviour stores first.
struct StoredBehaviour
{
    template<class TransferFunction>
    void TransferBehaviour(TransferFunction& transfer)
    {
        // The reference is held as PPtr<Object>, so the type name that belongs in the stored data
        // is passed explicitly.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        TRANSFER(m_Enabled);
        // The bool takes a single byte, and the padding has to match the layout the reader expects
        // before the next field.
        transfer.Align();
    }
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
};

// The record of older data, complete.
struct FullViewport
{
    static const char* GetTypeString() { return "Viewport"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nearClip, "nearClip");
        transfer.Transfer(farClip, "farClip");
        transfer.Transfer(fov, "fov");
        transfer.Transfer(aspect, "aspect");
        // The spaces and odd spellings in these names belong to the stored format. The reader
        // finds values by field name, so correcting them here would make the test data unlike the
        // old data.
        transfer.Transfer(ortho, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(orthoSize, "orthgraphic size");
    }
    // Each value differs from the projector's own default, for example 2 against 0.1 for the near
    // plane, so a field that was not read cannot pass by chance.
    float nearClip = 2.0F;
    float farClip = 300.0F;
    float fov = 33.0F;
    float aspect = 1.25F;
    bool ortho = true;
    float orthoSize = 7.0F;
};

// A record that lacks most values.
struct SparseViewport
{
    static const char* GetTypeString() { return "Viewport"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Far plane, aspect, orthographic flag and size are missing on purpose, so the reader has
        // to fill them in.
        transfer.Transfer(nearClip, "nearClip");
        transfer.Transfer(fov, "fov");
    }
    float nearClip = 0.75F;
    float fov = 20.0F;
};

// Lays out a projector that keeps its projection in a nested record. The record type is a
// parameter, so the complete and the sparse form share the surrounding fields.
template<class Record>
struct OldProjector : StoredBehaviour
{
    static const char* GetTypeString() { return "Projector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The behaviour's fields have to come first, as they do in a current projector; the type
        // tree test fixes that order.
        TransferBehaviour(transfer);
        TRANSFER(m_Viewport);
        transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>");
        TRANSFER(m_IgnoreLayers);
    }
    Record m_Viewport;
    PPtr<Object> m_Material;
    // Sets bits 8 and 9, which is 0x100 + 0x200 = 0x300.
    BitField m_IgnoreLayers = BitField(0x00000300u);
};

// Version 2 data whose orthographic fields still carry their old names.
struct RenamedProjector : StoredBehaviour
{
    static const char* GetTypeString() { return "Projector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This is the version a current projector writes, so the reader expects the flat field
        // list and has to cope with just the two old names.
        transfer.SetVersion(2);
        TransferBehaviour(transfer);
        TRANSFER(m_NearClipPlane);
        TRANSFER(m_FarClipPlane);
        TRANSFER(m_FieldOfView);
        TRANSFER(m_AspectRatio);
        transfer.Transfer(ortho, "m_IsOrthoGraphic");
        transfer.Align();
        transfer.Transfer(orthoSize, "m_OrthoGraphicSize");
        transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>");
        TRANSFER(m_IgnoreLayers);
    }
    float m_NearClipPlane = 1.5F;
    float m_FarClipPlane = 80.0F;
    float m_FieldOfView = 45.0F;
    float m_AspectRatio = 2.0F;
    bool ortho = true;
    float orthoSize = 4.5F;
    PPtr<Object> m_Material;
    BitField m_IgnoreLayers = BitField(0x10u);
};

// Filled by position in the tests: near, far, field of view, aspect, orthographic, size, ignored
// layers. Reordering the members would silently swap values of the same type.
struct Values
{
    float nearClip, farClip, fov, aspect;
    bool orthographic;
    float size;
    uint32_t ignoreLayers;
};

// Compares floats exactly, because storing and loading must not change a single bit of them.
void ExpectValues(const Values& expected, const Projector& p)
{
    EXPECT_EQ(expected.nearClip, p.GetNearClipPlane());
    EXPECT_EQ(expected.farClip, p.GetFarClipPlane());
    EXPECT_EQ(expected.fov, p.GetFieldOfView());
    EXPECT_EQ(expected.aspect, p.GetAspectRatio());
    EXPECT_EQ(expected.orthographic, p.GetOrthographic());
    EXPECT_EQ(expected.size, p.GetOrthographicSize());
    EXPECT_EQ(expected.ignoreLayers, p.GetIgnoreLayers());
}

// Writes the given layout under the Projector's type name and class ID, then loads it as a real
// Projector. Reading must not log anything, so accepting old data has to be silent. The null check
// ends this helper before the object is used.
template<class Stored>
void ExpectReadsAs(Stored& stored, const Values& expected)
{
    const std::vector<std::uint8_t> bytes = WriteStoredObject(stored, "Projector", ClassID(Projector));
    LogCapture log;
    Projector* read = ReadProjector(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ExpectValues(expected, *read);
    DestroyObject(read);
}
} // namespace

TEST(ProjectorStoredForm, ResetGivesTheDefaults)
{
    Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    // Some fields and the material are given other values first, so that the defaults seen below
    // have to come from Reset.
    projector->SetNearClipPlane(5.0F);
    projector->SetOrthographic(true);
    projector->SetIgnoreLayers(3U);
    projector->SetMaterial(PPtr<Material>(1234));
    projector->Reset();
    ExpectValues({0.1F, 100.0F, 60.0F, 1.0F, false, 10.0F, 0U}, *projector);
    EXPECT_EQ(0, projector->GetMaterialPPtr().GetInstanceID());
    DestroyObject(projector);
}

TEST(ProjectorStoredForm, TypeTreeHasTheFieldsInOrder)
{
    Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    TypeTree tree;
    GenerateTypeTree(*projector, tree);
    EXPECT_EQ("Projector", tree.m_TypeName);
    EXPECT_EQ(2, tree.m_Version);
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // A null type means that the type name is not compared. The order of the rows is the order in
    // which the fields must be stored.
    const Field fields[] = {
        {"m_GameObject", "PPtr<GameObject>", 0}, {"m_Enabled", nullptr, 0x4000},
        {"m_NearClipPlane", "float", 0x800},     {"m_FarClipPlane", "float", 0x800},
        {"m_FieldOfView", "float", 0x800},       {"m_AspectRatio", "float", 0},
        {"m_Orthographic", "bool", 0x4000},      {"m_OrthographicSize", "float", 0},
        {"m_Material", "PPtr<Material>", 0x800}, {"m_IgnoreLayers", "BitField", 0},
    };
    // The loop below advances the node without checking for the end, so a differing number of
    // fields has to stop the test here.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, node->m_FieldName);
        if (field.type != nullptr)
        {
            EXPECT_EQ(field.type, node->m_TypeName);
        }
        // Only the two bits that occur in the table are compared. A node with flags 0x801, for
        // example, still matches 0x800.
        EXPECT_EQ(field.metaFlags, node->m_MetaFlags & 0x4800);
        ++node;
    }
    DestroyObject(projector);
}

namespace
{
// Records every reference visited and moves one of them.
class MoveOneReference : public GenerateIDFunctor
{
public:
    MoveOneReference(int from, int to)
        : m_From(from)
        , m_To(to)
    {
    }
    // The returned ID replaces the reference being visited. Returning the others unchanged shows
    // that remapping one reference leaves the rest alone.
    int GenerateInstanceID(int instanceID, int /*metaFlags*/) override
    {
        seen.push_back(instanceID);
        return instanceID == m_From ? m_To : instanceID;
    }
    std::vector<int> seen;

private:
    int m_From;
    int m_To;
};
} // namespace

TEST(ProjectorStoredForm, RemappingVisitsTheMaterial)
{
    Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    projector->Reset();
    // The test deals with the ID alone and never follows the reference.
    projector->SetMaterial(PPtr<Material>(4242));
    MoveOneReference functor(4242, 5252);
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&functor);
    projector->VirtualRedirectTransfer(remap);
    EXPECT_EQ((std::vector<int>{0, 4242}), functor.seen) << "the (absent) game object, then the material";
    EXPECT_EQ(5252, projector->GetMaterialPPtr().GetInstanceID());
    DestroyObject(projector);
}

class ProjectorRoundTrip : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};

// Runs once for each byte order. The projector is destroyed before reading, so the values that
// come back can only have come from the bytes.
TEST_P(ProjectorRoundTrip, EveryStoredFieldReadsBack)
{
    Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    projector->Reset();
    projector->SetNearClipPlane(0.25F);
    projector->SetFarClipPlane(64.0F);
    projector->SetFieldOfView(35.0F);
    projector->SetAspectRatio(1.75F);
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(3.5F);
    // Bits 31, 8 and 0 make a pattern that is not the same backwards: bytes 80 00 01 01 read in
    // the wrong order would give 0x01010080. The top bit also shows that the mask survives as an
    // unsigned value.
    projector->SetIgnoreLayers(0x80000101u);

    std::vector<std::uint8_t> bytes;
    {
        LogCapture writeLog;
        SerializedFileWriter writer;
        // The first object gets file ID 1, which is the ID ReadProjector asks for.
        ASSERT_EQ(1, writer.AddObject(*projector));
        ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));
    }
    DestroyObject(projector);

    LogCapture log;
    Projector* read = ReadProjector(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ExpectValues({0.25F, 64.0F, 35.0F, 1.75F, true, 3.5F, 0x80000101u}, *read);
    EXPECT_EQ(0, read->GetMaterialPPtr().GetInstanceID());
    DestroyObject(read);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ProjectorRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST(ProjectorStoredForm, OldOrthographicFieldNamesStillRead)
{
    RenamedProjector stored;
    ExpectReadsAs(stored, {1.5F, 80.0F, 45.0F, 2.0F, true, 4.5F, 0x10u});
}

TEST(ProjectorStoredForm, OlderDataTakesTheProjectionFromTheViewportRecord)
{
    OldProjector<FullViewport> full;
    ExpectReadsAs(full, {2.0F, 300.0F, 33.0F, 1.25F, true, 7.0F, 0x300u});

    // What the record lacks takes the record's own defaults, not the
    // projector's.
    OldProjector<SparseViewport> sparse;
    // Near 0.75 and field of view 20 are stored. Far 1000 and size 100 are the record's defaults,
    // where Reset would give 100 and 10, so these two tell the sets of defaults apart; aspect 1
    // and the false flag are the same in both.
    ExpectReadsAs(sparse, {0.75F, 1000.0F, 20.0F, 1.0F, false, 100.0F, 0x300u});
}
