/*
 * Checks the camera helpers that turn rectangles into viewports, load 2D projection matrices, map
 * points to the screen and back, and draw meshes. Most fixtures build on a device test whose `gl`
 * object logs GL calls as text, so a test clears the log, calls a helper and compares the strings,
 * often including their order. The projection tests need no device: they build their own matrices
 * and check that projecting and unprojecting undo each other. The mesh tests use a small two-part
 * mesh, first against a buffer that stores its draw arguments and then through the logged GL
 * calls. Inversion, screen orientation and the current camera outlive a single call, so tests that
 * change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

namespace
{
// Comparing a whole list of these strings checks order and also rejects extra calls, which a count
// or a search for one call would miss.
typedef std::vector<std::string> Calls;

// The screen turned to landscape for the scope (the device and the window
// rectangle are left alone).
class ScopedLandscape
{
public:
    // The destructor sets upright orientation outright instead of restoring what it found, so the
    // scope must start upright and must not be nested: leaving an inner one would end landscape
    // for the outer one too.
    ScopedLandscape() { iphone::SetVerticalOrientation(false); }
    ~ScopedLandscape() { iphone::SetVerticalOrientation(true); }
};

class CameraUtilTest : public RecordedDeviceTest
{
protected:
    void TearDown() override
    {
        // Tests may finish with inversion still on, as the viewport test does. It is switched off
        // before the base class teardown runs, so later tests do not start with flipped
        // rectangles.
        device->SetInvertProjectionMatrix(false);
        RecordedDeviceTest::TearDown();
    }
};

struct Viewport
{
    // Order is x, y, width, height. A plain int array lets the struct be handed straight to
    // functions that fill or alter four ints in place.
    int v[4];
    bool operator==(const Viewport& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
};

// Lets a failed expectation print the four numbers. It has to share a namespace with Viewport for
// the test framework's lookup to find it.
std::ostream& operator<<(std::ostream& out, const Viewport& r)
{
    return out << "(" << r.v[0] << ", " << r.v[1] << ", " << r.v[2] << ", " << r.v[3] << ")";
}

// Takes the rectangle by value because the flip works in place; the caller's copy stays as it was
// and the result can be used within an expectation.
Viewport Flipped(const GfxDevice& device, Viewport viewport)
{
    FlipScreenRectIfNeeded(device, viewport.v);
    return viewport;
}
} // namespace

TEST(RectfToViewport, RoundsEachValueHalvesAwayFromZeroAndSaturates)
{
    // The third row covers floats that no int can hold. The upper limit is 2147483520, the largest
    // float below 2^31, since 2147483647 has no exact float form; the lower limit, -2^31, is
    // exact. NaN becomes 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Rectf rect;
        Viewport expected;
    } cases[] = {
        {Rectf(0.5F, 1.49F, 99.5F, -0.5F), {{1, 1, 100, -1}}},
        {Rectf(-1.5F, 2.5F, 0.49F, -2.5F), {{-2, 3, 0, -3}}},
        {Rectf(1e20F, -1e20F, nan, 3.0F), {{2147483520, std::numeric_limits<int>::min(), 0, 3}}},
    };
    for (const auto& c : cases)
    {
        Viewport out;
        RectfToViewport(c.rect, out.v);
        EXPECT_EQ(out, c.expected) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
    }
}

TEST_F(CameraUtilTest, SetGLViewportRoundsBeforeFlipping)
{
    SetGLViewport(Rectf(0.5F, 1.49F, 99.5F, -0.5F));
    EXPECT_EQ(gl.CallsNamed("glViewport"), Calls{GLCall("glViewport", 1, 1, 100, -1)});

    // Inverted: the rounded rectangle (y 1, height -1) is flipped in the
    // 320-high window: a = 319, b = 320.
    device->SetInvertProjectionMatrix(true);
    gl.Clear();
    SetGLViewport(Rectf(0.5F, 1.49F, 99.5F, -0.5F));
    EXPECT_EQ(gl.CallsNamed("glViewport"), Calls{GLCall("glViewport", 1, 319, 100, 1)});
}

TEST_F(CameraUtilTest, FlipScreenRectFollowsInversionThenLandscape)
{
    // The flipped numbers below depend on this height. For y 20 and height 50 the edges 20 and 70
    // become 300 and 250, so the band starts at 250 and is still 50 high.
    ASSERT_EQ(GetRenderManager().GetWindowRect().height, 320.0F);
    // Upright, not inverted: unchanged.
    EXPECT_EQ(Flipped(*device, {{0, 20, 100, 50}}), (Viewport{{0, 20, 100, 50}}));

    device->SetInvertProjectionMatrix(true);
    EXPECT_EQ(Flipped(*device, {{0, 20, 100, 50}}), (Viewport{{0, 250, 100, 50}}));
    // A negative height flips to the same band.
    EXPECT_EQ(Flipped(*device, {{0, 70, 100, -50}}), (Viewport{{0, 250, 100, 50}}));
    {
        ScopedLandscape landscape;
        // Flipped first, then exchanged.
        EXPECT_EQ(Flipped(*device, {{0, 20, 100, 50}}), (Viewport{{250, 0, 50, 100}}));
        // Landscape without inversion only exchanges the pairs: x with y and width with height, so
        // 10, 20, 100, 50 becomes 20, 10, 50, 100.
        device->SetInvertProjectionMatrix(false);
        EXPECT_EQ(Flipped(*device, {{10, 20, 100, 50}}), (Viewport{{20, 10, 50, 100}}));
    }
    EXPECT_EQ(Flipped(*device, {{10, 20, 100, 50}}), (Viewport{{10, 20, 100, 50}}));
}

TEST_F(CameraUtilTest, PixelMatrixMapsTheRectangleOntoClipSpace)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(Rectf(10, 20, 200, 100), matrix);
    // Opposite corners of the rectangle pin down scale and offset: x 10 gives -1, and x 210 gives
    // (210 - 10) / 200 * 2 - 1 = 1. In depth, z 1 lands on -1 and z -100 on 1, so a larger z is
    // nearer.
    const Vector3f low = matrix.MultiplyPoint3(Vector3f(10, 20, 1));
    const Vector3f high = matrix.MultiplyPoint3(Vector3f(210, 120, -100));
    EXPECT_TRUE(CompareApproximately(low, Vector3f(-1, -1, -1))) << low.x << " " << low.y << " " << low.z;
    EXPECT_TRUE(CompareApproximately(high, Vector3f(1, 1, 1))) << high.x << " " << high.y << " " << high.z;

    // This device has no half-texel offset: the loaded projection is the
    // plain pixel matrix, and the model-view is reset only when asked.
    float dx = -1, dy = -1;
    GetHalfTexelOffsets(dx, dy);
    EXPECT_EQ(dx, 0.0F);
    EXPECT_EQ(dy, 0.0F);
    LoadPixelMatrix(Rectf(10, 20, 200, 100), *device, false, true);
    // Comparing the full log shows that no glLoadIdentity was issued, and that the matrix mode is
    // left on model-view for the code that follows.
    EXPECT_EQ(gl.Calls(),
              (Calls{GLCall("glMatrixMode", GL_PROJECTION), GLCall("glLoadMatrixf", GLFloats(matrix.GetPtr(), 16)),
                     GLCall("glMatrixMode", GL_MODELVIEW)}))
        << gl.Dump();
    gl.Clear();
    LoadPixelMatrix(Rectf(10, 20, 200, 100), *device, true, false);
    EXPECT_EQ(gl.Calls().back(), GLCall("glLoadIdentity"));
}

TEST_F(CameraUtilTest, FullScreenOrthoIsTheUnitSquare)
{
    LoadFullScreenOrthoMatrix();
    Matrix4x4f expected;
    // Same depth range as the pixel matrix, but x and y run from 0 to 1 whatever the window size.
    // Here the model-view is reset as well.
    expected.SetOrtho(0, 1, 0, 1, -1, 100);
    EXPECT_EQ(gl.Calls(),
              (Calls{GLCall("glMatrixMode", GL_PROJECTION), GLCall("glLoadMatrixf", GLFloats(expected.GetPtr(), 16)),
                     GLCall("glMatrixMode", GL_MODELVIEW), GLCall("glLoadIdentity")}))
        << gl.Dump();
}

// --- Projecting to the screen and back

namespace
{
struct ProjectionCase
{
    const char* name;
    bool orthographic;
};

// Found by the test framework through the namespace of ProjectionCase; a failing case is then
// reported by its name instead of its raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* out)
{
    *out << c.name;
}

// A camera at (1, 2, 3) turned 30 degrees about y, as Camera builds its
// matrices: view = scale(1, 1, -1) x world-to-local.
struct CameraMatrices
{
    Matrix4x4f cameraToWorld, worldToCamera, worldToClip, clipToWorld;
    int viewport[4] = {10, 20, 480, 320};

    explicit CameraMatrices(bool orthographic)
    {
        const Vector3f eye(1, 2, 3);
        const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), Deg2Rad(30.0F));
        Matrix4x4f worldToLocal, flip;
        worldToLocal.SetTRInverse(eye, rotation);
        // The z flip makes points ahead of the camera negative in camera space, as GL projections
        // expect. The camera itself looks along its local +z.
        flip.SetScale(Vector3f(1, 1, -1));
        worldToCamera = flip * worldToLocal;
        InvertMatrix4x4_Full(worldToCamera.GetPtr(), cameraToWorld.GetPtr());
        Matrix4x4f projection;
        // The orthographic box is 15 wide and 10 high, a ratio of 1.5 that matches the perspective
        // aspect and the 480 by 320 viewport. Both kinds share the near plane 0.3 and far plane
        // 1000.
        if (orthographic)
            projection.SetOrtho(-7.5F, 7.5F, -5, 5, 0.3F, 1000);
        else
            projection.SetPerspective(60, 1.5F, 0.3F, 1000);
        worldToClip = projection * worldToCamera;
        InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
    }

    // Negated because points ahead have negative z in camera space; the result is the positive
    // distance along the view direction, the same measure the projection functions use for screen
    // z.
    float CameraSpaceDepth(const Vector3f& world) const { return -worldToCamera.MultiplyPoint3(world).z; }
};
} // namespace

// Each TEST_P below runs once per ProjectionCase, so both kinds of projection must meet the same
// expectations.
class CameraProjection : public ::testing::TestWithParam<ProjectionCase>
{
};

TEST_P(CameraProjection, UnprojectAtADistanceLandsAtThatDepth)
{
    const CameraMatrices m(GetParam().orthographic);
    // The first distance lies exactly on the near plane, so the limit itself must be accepted.
    for (float distance : {0.3F, 10.0F, 250.0F})
    {
        Vector3f world;
        ASSERT_TRUE(CameraUnProject(Vector3f(100, 300, distance), m.cameraToWorld, m.clipToWorld, m.viewport, world));
        // The far plane's float precision limits the orthographic case.
        const float tolerance = std::max(1e-3F, distance * 1e-4F);
        // Screen z is depth along the view axis, not the length of the ray from the eye. The pixel
        // is well off centre, so mixing up the two would fail here. The tolerance is 0.001 for the
        // first two distances and 0.025 for 250.
        EXPECT_NEAR(m.CameraSpaceDepth(world), distance, tolerance);
        // And the point is on the screen where it was asked for.
        Vector3f screen;
        ASSERT_TRUE(CameraProject(world, m.cameraToWorld, m.worldToClip, m.viewport, screen));
        EXPECT_NEAR(screen.x, 100, 0.01F);
        EXPECT_NEAR(screen.y, 300, 0.01F);
        EXPECT_NEAR(screen.z, distance, tolerance);
    }
}

TEST_P(CameraProjection, ProjectThenUnprojectGivesThePointBack)
{
    const CameraMatrices m(GetParam().orthographic);
    const Vector3f eye(1, 2, 3);
    // Points in front of the camera (it looks along its turned +z).
    const Vector3f forward = -m.cameraToWorld.GetAxisZ();
    // Two of the points are moved off the view axis, so errors in x and y show up as well as
    // errors in depth.
    const Vector3f points[] = {eye + forward * 5.0F, eye + forward * 20.0F + Vector3f(1, -1, 0.5F),
                               eye + forward * 2.0F + Vector3f(-0.5F, 0.7F, 0)};
    for (const Vector3f& p : points)
    {
        Vector3f screen, back;
        ASSERT_TRUE(CameraProject(p, m.cameraToWorld, m.worldToClip, m.viewport, screen));
        EXPECT_NEAR(screen.z, m.CameraSpaceDepth(p), 1e-4F);
        ASSERT_TRUE(CameraUnProject(screen, m.cameraToWorld, m.clipToWorld, m.viewport, back));
        EXPECT_TRUE(CompareApproximately(back, p, 1e-3F)) << back.x << " " << back.y << " " << back.z;
    }
    // The viewport's corners are the clip square's.
    Vector3f corner;
    // A point straight ahead lands in the middle of the viewport: half the size plus the offset,
    // giving 250 and 180. Leaving out the offset would give 240 and 160.
    ASSERT_TRUE(CameraProject(eye + forward * 5.0F, m.cameraToWorld, m.worldToClip, m.viewport, corner));
    EXPECT_NEAR(corner.x, 10 + 240, 0.01F);
    EXPECT_NEAR(corner.y, 20 + 160, 0.01F);
}

// The generator turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraProjection,
                         ::testing::Values(ProjectionCase{"Perspective", false}, ProjectionCase{"Orthographic", true}),
                         [](const ::testing::TestParamInfo<ProjectionCase>& info) { return info.param.name; });

TEST(CameraProjectionFailure, GivesZeroAndFalse)
{
    const CameraMatrices m(false);
    const Vector3f eye(1, 2, 3);
    // Starts at a value that is not zero, and is set again before the second call, to prove that a
    // failing call writes the zero itself.
    Vector3f out(9, 9, 9);
    // In the camera's plane w is 0.
    EXPECT_FALSE(CameraProject(eye + m.cameraToWorld.GetAxisX(), m.cameraToWorld, m.worldToClip, m.viewport, out));
    EXPECT_TRUE(CompareApproximately(out, Vector3f(0, 0, 0)));

    out = Vector3f(9, 9, 9);
    // A width of 0 leaves no way to turn a pixel x into a clip position, so unprojecting must
    // refuse even though the height is valid.
    const int empty[4] = {0, 0, 0, 320};
    EXPECT_FALSE(CameraUnProject(Vector3f(0, 10, 10), m.cameraToWorld, m.clipToWorld, empty, out));
    EXPECT_TRUE(CompareApproximately(out, Vector3f(0, 0, 0)));
}

// --- Drawing meshes

namespace
{
struct DrawArguments
{
    uint32_t firstIndexByte, indexCount, triangleCount, vertexCount, disabled;
    bool strip;
};

// Keeps the arguments of each draw and issues no GL, so the sub-mesh choice can be checked without
// a real buffer. Vertex and index updates are ignored.
class RecordingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const VertexBufferData&) override {}
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, bool strip,
              uint32_t triangleCount, uint32_t vertexCount, uint32_t disabledComponents) override
    {
        // The struct's field order differs from the parameter order: strip comes last. Keep this
        // list in step with DrawArguments, because swapped uint32_t values would still compile.
        draws.push_back({firstIndexByte, indexCount, triangleCount, vertexCount, disabledComponents, strip});
    }
    bool MapVertexBuffer(VertexBufferData*) override { return false; }
    void UnmapVertexBuffer() override {}
    bool IsVertexBufferLost() const override { return false; }

    std::vector<DrawArguments> draws;
};

// Four vertices; sub-mesh 0 one triangle, sub-mesh 1 a strip of two.
class TwoSubMeshes
{
public:
    TwoSubMeshes()
        : mesh(*static_cast<Mesh*>(Object::Produce(ClassID(Mesh))))
    {
        const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        mesh.SetVertices(vertices, 4);
        // The count is set before the indices so that slot 1 exists when the strip is stored in
        // it.
        mesh.SetSubMeshCount(2);
        const std::uint32_t triangle[] = {0, 1, 2};
        const std::uint32_t strip[] = {0, 1, 2, 3};
        mesh.SetTriangles(triangle, 3, 0, false);
        mesh.SetTriangles(strip, 4, 1, true);
    }
    // The mesh is held by reference but owned here. A copy of this object would destroy the same
    // mesh twice.
    ~TwoSubMeshes() { DestroyObject(&mesh); }

    Mesh& mesh;
};

class DrawUtilTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        // Drawing needs an active shader pass. Setting it makes GL calls of its own, so the log is
        // cleared afterwards and a test sees just what it causes.
        ASSERT_TRUE(Shader::GetDefault()->SetPass(0, 0));
        gl.Clear();
    }
};
} // namespace

TEST_F(DrawUtilTest, SubMeshPastTheLastDrawsTheLast)
{
    TwoSubMeshes source;
    RecordingVBO vbo;
    const SubMesh& last = source.mesh.GetSubMesh(1);
    // Index 7 is clamped to sub-mesh 1, while the last argument, 5, must reach the buffer
    // unchanged as the disabled components. The next call shows that a valid index is used as
    // given.
    DrawUtil::DrawVBOMeshRaw(vbo, source.mesh, *Shader::GetDefault(), 7, 5);
    DrawUtil::DrawVBOMeshRaw(vbo, source.mesh, *Shader::GetDefault(), 0, 0);
    ASSERT_EQ(vbo.draws.size(), 2u);
    EXPECT_EQ(vbo.draws[0].firstIndexByte, last.firstByte);
    EXPECT_EQ(vbo.draws[0].indexCount, last.indexCount);
    EXPECT_TRUE(vbo.draws[0].strip);
    EXPECT_EQ(vbo.draws[0].triangleCount, last.triangleCount);
    EXPECT_EQ(vbo.draws[0].vertexCount, 4u);
    EXPECT_EQ(vbo.draws[0].disabled, 5u);
    EXPECT_EQ(vbo.draws[1].firstIndexByte, 0u);
    EXPECT_EQ(vbo.draws[1].indexCount, 3u);
    EXPECT_FALSE(vbo.draws[1].strip);

    // Nothing for a negative index or a mesh without sub-meshes.
    DrawUtil::DrawVBOMeshRaw(vbo, source.mesh, *Shader::GetDefault(), -1, 0);
    Mesh* empty = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    empty->SetSubMeshCount(0);
    DrawUtil::DrawVBOMeshRaw(vbo, *empty, *Shader::GetDefault(), 0, 0);
    DestroyObject(empty);
    // Still the two draws from above, so neither of the later calls reached the buffer.
    EXPECT_EQ(vbo.draws.size(), 2u);
}

TEST_F(DrawUtilTest, DrawMeshRawDrawsFromTheSharedBuffer)
{
    TwoSubMeshes source;
    DrawUtil::DrawMeshRaw(source.mesh, 7);
    ASSERT_EQ(gl.CallsNamed("glDrawElements").size(), 1u) << gl.Dump();
    // The strip of sub-mesh 1: mode and count (the index pointer follows).
    const std::string strip = GLCall("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT);
    // The recorded call continues with the index pointer, whose value is not predictable. Dropping
    // the closing character of the expected text and comparing just that many characters checks
    // mode, count and index type alone.
    EXPECT_EQ(gl.CallsNamed("glDrawElements")[0].compare(0, strip.size() - 1, strip, 0, strip.size() - 1), 0)
        << gl.Dump();
    // A strip of four indices makes two triangles, so the statistics must count triangles and not
    // indices.
    EXPECT_EQ(device->GetFrameStats().GetTriangles(), source.mesh.GetSubMesh(1).triangleCount);

    // Without indices there is no shared buffer: nothing is drawn.
    Mesh* empty = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    gl.Clear();
    DrawUtil::DrawMeshRaw(*empty, 0);
    DestroyObject(empty);
    EXPECT_TRUE(gl.CallsNamed("glDrawElements").empty());
}

TEST_F(DrawUtilTest, GLSetupMatrixFollowsTheTransformType)
{
    const Matrix4x4f matrix = Matrix4x4f::identity;
    const struct
    {
        int type;
        Calls expected;
    } cases[] = {
        {kUniformScaleTransform | kNonUniformScaleTransform,
         {GLCall("glDisable", GL_NORMALIZE), GLCall("glEnable", GL_RESCALE_NORMAL)}},
        {kNonUniformScaleTransform, {GLCall("glEnable", GL_NORMALIZE), GLCall("glDisable", GL_RESCALE_NORMAL)}},
        {kNoScaleTransform | kOddNegativeScaleTransform,
         {GLCall("glDisable", GL_NORMALIZE), GLCall("glDisable", GL_RESCALE_NORMAL), GLCall("glFrontFace", GL_CCW)}},
    };
    for (const auto& c : cases)
    {
        gl.Clear();
        GLSetupMatrix(matrix, c.type);
        // The matrix is multiplied in before the normal and winding state is set. Using the
        // identity keeps the repeated multiplications from building up in the current matrix.
        Calls expected = {GLCall("glMultMatrixf", GLFloats(matrix.GetPtr(), 16))};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(gl.Calls(), expected) << "type " << c.type << "\n" << gl.Dump();
    }
    // Ends with the plain type so that neither normal mode stays enabled after the test.
    GLSetupMatrix(matrix, kNoScaleTransform);
}

TEST_F(DrawUtilTest, DrawMeshDrawsUnderTheCurrentCameraAndRestoresTheMatrix)
{
    TwoSubMeshes source;
    RenderManager& manager = GetRenderManager();
    // Kept so the manager can be given its former camera back at the end.
    Camera* previous = manager.GetCurrentCamera();

    // No current camera: nothing.
    manager.SetCurrentCamera(nullptr);
    DrawUtil::DrawMesh(source.mesh, Matrix4x4f::identity, -1);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    Torvu::GameObject& go = MakeGameObject("Camera", "Camera");
    go.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
    Camera& camera = *go.QueryComponent<Camera>();
    manager.SetCurrentCamera(&camera);

    Matrix4x4f objectToWorld;
    objectToWorld.SetTranslate(Vector3f(1, 2, 3));
    gl.Clear();
    DrawUtil::DrawMesh(source.mesh, objectToWorld, -1);
    const Calls& calls = gl.Calls();
    // The checks index the first three calls and the last one, so a shorter log must stop the test
    // before it reads past the end.
    ASSERT_GE(calls.size(), 4u) << gl.Dump();
    EXPECT_EQ(calls[0], GLCall("glPushMatrix"));
    EXPECT_EQ(calls[1], GLCall("glLoadMatrixf", GLFloats(camera.GetWorldToCameraMatrix().GetPtr(), 16)));
    EXPECT_EQ(calls[2], GLCall("glMultMatrixf", GLFloats(objectToWorld.GetPtr(), 16)));
    EXPECT_EQ(calls.back(), GLCall("glPopMatrix"));
    EXPECT_EQ(gl.CallsNamed("glDrawElements").size(), 2u) << "-1 draws every sub-mesh";
    // A matrix of unknown scale gets rescaled normals, even though this one only translates. One
    // call for two draws shows that the setup is done once per mesh, not per sub-mesh.
    EXPECT_EQ(gl.Count(GLCall("glEnable", GL_RESCALE_NORMAL)), 1);

    // The position-and-rotation form: no normal scaling, one sub-mesh.
    gl.Clear();
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 0, 1), Deg2Rad(90.0F));
    DrawUtil::DrawMesh(source.mesh, Vector3f(1, 2, 3), rotation, 0);
    Matrix4x4f tr;
    tr.SetTR(Vector3f(1, 2, 3), rotation);
    // The position and rotation must be combined into one matrix that equals SetTR's result. Such
    // a matrix cannot scale, so normal rescaling is turned off.
    EXPECT_EQ(gl.Count(GLCall("glMultMatrixf", GLFloats(tr.GetPtr(), 16))), 1) << gl.Dump();
    EXPECT_EQ(gl.Count(GLCall("glDisable", GL_RESCALE_NORMAL)), 1);
    EXPECT_EQ(gl.CallsNamed("glDrawElements").size(), 1u);

    // The former camera goes back before the object is destroyed, so the manager is not left
    // pointing at a camera that no longer exists.
    manager.SetCurrentCamera(previous);
    DestroyGameObject(go);
}
