/*
 * Draws one frame on the headless surface and reads single pixels back, so culling, queue
 * building, lighting and shader passes are judged together by their result. The fixture registers
 * its own render settings with a dim ambient; a test then makes the camera, the cube and perhaps a
 * light, calls RenderFrame and reads pixels. What a test makes stays in the fixture's members
 * until TearDown, which destroys the game objects first, then the material, its shader and the
 * mesh.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

// A frame drawn through the camera and its render queue on the headless
// surface: a cube with the built-in "Default" shader text, turned 45 degrees
// about y so that two faces look at the camera, and a directional light from
// the right.

namespace
{
const float kPi = 3.14159265F;

// 24 vertices (four per face, each with the face's normal), 12 triangles
// wound as the engine's front faces.
Mesh* MakeCube()
{
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<uint32_t> triangles;
    // A face is spanned by u, the next axis, and v = n x u. For axis 0 and sign +1, n is (1,0,0),
    // u is (0,1,0) and v is (0,0,1), so the first corner is (1,-1,-1) and the cube runs from -1 to
    // 1. With sign -1, v flips along with n, so one index pattern winds both faces the same way
    // around their normals.
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; axis++)
    {
        for (float sign : {1.0F, -1.0F})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3];
            const Vector3f v = Cross(n, u);
            // Taken before the corners are pushed, so it is the index of this face's first vertex:
            // 0, 4, 8 and so on up to 20.
            const uint32_t base = static_cast<uint32_t>(vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners)
            {
                vertices.push_back(n + u * c[0] + v * c[1]);
                normals.push_back(n);
            }
            // Counter-clockwise around n in these (left-handed) world
            // coordinates, which the view's z flip turns into the device's
            // counter-clockwise front faces.
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh->SetNormals(normals.data(), static_cast<int>(normals.size()));
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

// Adds red, green and blue and leaves out the fourth channel, so a margin on the sum is spread
// over three channels.
int Brightness(const std::array<int, 4>& p)
{
    return p[0] + p[1] + p[2];
}
} // namespace

class RenderQueuePixels : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        InstallRendererHooks();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        m_Settings->SetAmbientLight(ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F));
    }

    void TearDown() override
    {
        for (Torvu::GameObject* object : m_Objects)
            DestroyGameObject(*object);
        if (m_Material != nullptr)
        {
            // Fetched first, because the material can no longer be asked once it is destroyed.
            Shader* shader = m_Material->GetShader();
            DestroyObject(m_Material);
            DestroyObject(shader);
        }
        if (m_Mesh != nullptr)
            DestroyObject(m_Mesh);
        Renderer::UpdateAllRenderers();
        // Unregistered before it is destroyed, so that the context does not keep a pointer to a
        // dead object.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObject(m_Settings);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        GetRenderManager().SetCurrentCamera(nullptr);
        HeadlessDeviceTest::TearDown();
    }

    Torvu::GameObject& Make(const char* name, const char* c1, const char* c2 = nullptr)
    {
        m_Objects.push_back(&MakeGameObject(name, c1, c2));
        return *m_Objects.back();
    }

    Camera& MakeCamera()
    {
        Torvu::GameObject& object = Make("Camera", "Camera");
        object.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        return camera;
    }

    void MakeCube()
    {
        // The :: picks the mesh builder above; a bare MakeCube() would call this method again.
        m_Mesh = ::MakeCube();
        m_Material = Torvu::Material::CreateMaterial(gDefaultString, 0);
        Torvu::GameObject& cube = Make("Cube", "MeshFilter", "MeshRenderer");
        // An eighth of a turn brings a vertical edge at x = 0 nearest to the camera, with one face
        // on each side of it.
        cube.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 4));
        cube.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        MeshRenderer& renderer = *cube.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Torvu::Material>(m_Material->GetInstanceID()), 0);
    }

    // Shines along world -x, from the right of the picture.
    void MakeLight()
    {
        Torvu::GameObject& object = Make("Light", "Light");
        object.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPi / 2));
        Light& light = *object.QueryComponent<Light>();
        light.SetType(Light::kLightDirectional);
    }

    void RenderFrame(Camera& camera)
    {
        Renderer::UpdateAllRenderers();
        // Black first, so that the blue found later around the cube has to come from the camera's
        // own clear.
        ClearTo(0, 0, 0);
        camera.DoCull(false, camera.GetPosition(), true);
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }

private:
    RenderSettings* m_Settings = nullptr;
    std::vector<Torvu::GameObject*> m_Objects;
    Mesh* m_Mesh = nullptr;
    Torvu::Material* m_Material = nullptr;
};

TEST_F(RenderQueuePixels, LitCubeFaceIsBrighterThanTheUnlitOneOverTheBackground)
{
    Camera& camera = MakeCamera();
    MakeCube();
    MakeLight();
    RenderFrame(camera);

    // Seven pixels either side of the centre, so that the two reads fall on different faces and
    // miss the edge between them.
    const Pixel left = ReadPixel(kSize / 2 - 7, kSize / 2);
    const Pixel right = ReadPixel(kSize / 2 + 7, kSize / 2);
    SCOPED_TRACE("left " + std::to_string(left[0]) + "," + std::to_string(left[1]) + "," + std::to_string(left[2]) +
                 " right " + std::to_string(right[0]) + "," + std::to_string(right[1]) + "," +
                 std::to_string(right[2]));
    // Grey faces: the default material's diffuse is grey, not the red of its
    // back-face pass.
    for (const Pixel& p : {left, right})
    {
        // Neighbouring channels are compared, so red and blue may differ by up to 24.
        EXPECT_NEAR(p[0], p[1], 12);
        EXPECT_NEAR(p[1], p[2], 12);
    }
    // The light comes from +x. After the turn the right face's normal is about (0.71,0,-0.71), a
    // cosine of 0.71 to the light, while the left face's (-0.71,0,-0.71) points away and keeps
    // just the ambient. A margin of 120 on the sum is 40 per channel on average.
    EXPECT_GT(Brightness(right), Brightness(left) + 120);
    EXPECT_GT(Brightness(right), 200);

    // The background colour around the cube.
    for (int x : {2, kSize - 3})
        for (int y : {2, kSize / 2, kSize - 3})
        {
            const Pixel p = ReadPixel(x, y);
            EXPECT_LE(p[0], 10);
            EXPECT_LE(p[1], 10);
            EXPECT_GE(p[2], 245);
        }
}

TEST_F(RenderQueuePixels, WithoutLightsBothFacesShowOnlyTheAmbient)
{
    Camera& camera = MakeCamera();
    MakeCube();
    RenderFrame(camera);

    const Pixel left = ReadPixel(kSize / 2 - 7, kSize / 2);
    const Pixel right = ReadPixel(kSize / 2 + 7, kSize / 2);
    // Nothing but the ambient of 0.2 reaches either face, so the sums agree although the faces are
    // turned differently.
    EXPECT_NEAR(Brightness(left), Brightness(right), 12);
    // Not the background: the cube was drawn.
    EXPECT_LT(left[2], 200);
}
