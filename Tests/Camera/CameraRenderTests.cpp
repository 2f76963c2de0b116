/*
 * Renders a camera and checks both the pixels it leaves and the graphics state after it. The frame
 * tests go through RenderFrame, which fills the surface with blue, culls and renders; an orange
 * cell was cleared by the camera and a blue one was left alone. The last test uses
 * StandaloneRender instead and compares the loaded matrices and the current material pass with
 * those set beforehand. The window rectangle and current camera are shared with other tests, so
 * the fixture puts them back.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

// A camera rendered on the headless RGB565 surface, which is made the whole
// window; the surface is filled with blue first, and the 2 x 2 grid's cell
// centres are probed.

namespace
{
typedef std::array<int, 3> RGB;

// Five bits for red and blue give steps of about 8 (255 / 31), so 10 allows one step of rounding.
const int kTolerance = 10;
const RGB kBlue = {0, 0, 255};
// Matches the background colour (1, 0.5, 0) set in MakeCamera. In six bits the green half becomes
// 31 or 32 of 63, about 125 or 130, well within the tolerance.
const RGB kOrange = {255, 128, 0};

// A camera layer that draws with a pass of its own after the scene, as the
// GUI or a script's layer would.
class PassLayer : public CameraRenderable
{
public:
    explicit PassLayer(Torvu::Material& material)
        : m_Material(material)
    {
    }
    void PreRender(Shader*, const std::string&) override {}
    // Runs after the scene, so this material's pass is the last one set unless the camera restores
    // the earlier state.
    void PostRender(Shader*, const std::string&) override { m_Material.SetPass(0); }

private:
    // Held by reference, so the material has to outlive the layer's last render.
    Torvu::Material& m_Material;
};

// Compares in storage order, so both sides must use the same element layout.
void ExpectMatrix(const Matrix4x4f& expected, const float* actual)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected.m_Data[i], actual[i], 1e-5F) << "element " << i;
}
} // namespace

class CameraPixels : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // With the window equal to the surface, a normalized width of 0.5 covers exactly half of
        // the probed grid.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }

    void TearDown() override
    {
        // A test may end before it has made a camera. The object goes while the device fixture is
        // still set up.
        if (m_GameObject != nullptr)
            DestroyGameObject(*m_GameObject);
        // The size the camera environment sets for the whole test run.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        GetRenderManager().SetCurrentCamera(nullptr);
        HeadlessDeviceTest::TearDown();
    }

    Camera& MakeCamera()
    {
        // One pointer is kept, so call this once per test; a second call would lose track of the
        // first object.
        m_GameObject = &MakeGameObject("Camera", "Camera");
        Camera& camera = *m_GameObject->QueryComponent<Camera>();
        camera.SetBackgroundColor(ColorRGBAf(1, 0.5F, 0, 1));
        return camera;
    }

    // The per-frame path: cull, then render with the target and viewport bound.
    void RenderFrame(Camera& camera)
    {
        ClearTo(0, 0, 1);
        camera.DoCull(false, camera.GetPosition(), true);
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }

private:
    Torvu::GameObject* m_GameObject = nullptr;
};

TEST_F(CameraPixels, BackgroundModesFillTheViewportOnly)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        const char* what;
        int mode;
        Rectf rect;
        RGB left;
        RGB right;
    };
    // Rectangles are x, y, width, height: (0.5, 0, 0.5, 1) is the right half. Skybox mode without
    // a sky falls back to the background colour, while the last two modes leave the colour
    // untouched.
    const Case cases[] = {
        {"skybox mode without a sky", Camera::kSkybox, Rectf(0, 0, 1, 1), kOrange, kOrange},
        {"solid colour", Camera::kSolidColor, Rectf(0, 0, 1, 1), kOrange, kOrange},
        {"solid colour, left half", Camera::kSolidColor, Rectf(0, 0, 0.5F, 1), kOrange, kBlue},
        {"skybox mode, right half", Camera::kSkybox, Rectf(0.5F, 0, 0.5F, 1), kBlue, kOrange},
        {"depth only", Camera::kDepthOnly, Rectf(0, 0, 1, 1), kBlue, kBlue},
        {"nothing", Camera::kDontClear, Rectf(0, 0, 1, 1), kBlue, kBlue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The camera is reused across the cases, so each one sets both the mode and the rectangle.
        camera.SetClearFlags(c.mode);
        camera.SetNormalizedViewportRect(c.rect);
        RenderFrame(camera);
        for (int y = 0; y < 2; y++)
        {
            ExpectCellColour(2, 0, y, c.left, kTolerance);
            ExpectCellColour(2, 1, y, c.right, kTolerance);
        }
    }
}

TEST_F(CameraPixels, DegenerateCameraClearsNothing)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    // A near plane at 0 makes a perspective projection singular: the term -2fn / (f - n) becomes
    // 0. The camera must then skip even its clear.
    camera.SetNear(0);
    RenderFrame(camera);
    ExpectCellColour(2, 0, 0, kBlue, kTolerance);
    ExpectCellColour(2, 1, 1, kBlue, kTolerance);

    // The near plane is still 0, but an orthographic projection maps depth linearly and remains
    // valid, so the clear happens again.
    camera.SetOrthographic(true);
    RenderFrame(camera);
    ExpectCellColour(2, 0, 0, kOrange, kTolerance);
    ExpectCellColour(2, 1, 1, kOrange, kTolerance);
}

TEST_F(CameraPixels, OnDemandRenderRestoresTheMatricesAndTheShaderPass)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    Torvu::GameObject& go = camera.GetGameObject();
    // Moved off the origin so that the camera's view matrix is not the identity.
    go.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
    Torvu::Material* before = Torvu::Material::CreateMaterial("Shader \"Before\" { SubShader { Pass { } } }", 0);
    // Fetched now because the shaders are destroyed after the materials, when the materials can no
    // longer be asked.
    Shader* beforeShader = before->GetShader();
    // Two subshaders with two passes each make index 1 valid for both, so a restore to the first
    // entries would be noticed.
    Torvu::Material* replacement = Torvu::Material::CreateMaterial(
        "Shader \"Replacement\" { SubShader { Pass { } Pass { } } SubShader { Pass { } Pass { } } }", 0);
    Shader* replacementShader = replacement->GetShader();
    Torvu::Material* during = Torvu::Material::CreateMaterial("Shader \"During\" { SubShader { Pass { } } }", 0);
    PassLayer layer(*during);
    camera.AddRenderable(&layer);

    Matrix4x4f projection;
    projection.SetOrtho(-2, 2, -1, 1, 0.5F, 50);
    Matrix4x4f modelView;
    modelView.SetTranslate(Vector3f(1, 2, 3));
    // The first round expects the old state back, the second expects the camera's state to stay.
    // The setup is repeated because each round may change it.
    for (int dontRestore = 0; dontRestore < 2; dontRestore++)
    {
        SCOPED_TRACE(dontRestore != 0 ? "not restored" : "restored");
        device->SetProjectionMatrix(projection.GetPtr(), true);
        device->SetMatrix(modelView.GetPtr());
        // A pass of a material drawn with another shader's second subshader.
        before->SetPassWithShader(1, replacementShader, 1);
        ClearTo(0, 0, 1);

        camera.StandaloneRender(dontRestore, nullptr, std::string());
        ExpectCellColour(2, 0, 0, kOrange, kTolerance);
        ExpectCellColour(2, 1, 1, kOrange, kTolerance);

        float loadedProjection[16];
        float loadedModelView[16];
        // Read from GL itself, so the check covers what is really loaded.
        gGL.glGetFloatv(GL_PROJECTION_MATRIX, loadedProjection);
        gGL.glGetFloatv(GL_MODELVIEW_MATRIX, loadedModelView);
        Torvu::Material* material = nullptr;
        Shader* shader = nullptr;
        // Starts at an invalid index, so a value that was not written cannot pass for a real one.
        int subShader = -1;
        int pass = -1;
        Torvu::Material::GetCurrentState(material, shader, subShader, pass);
        if (dontRestore == 0)
        {
            ExpectMatrix(projection, loadedProjection);
            ExpectMatrix(modelView, loadedModelView);
            EXPECT_EQ(before, material);
            EXPECT_EQ(replacementShader, shader);
            EXPECT_EQ(1, subShader);
            EXPECT_EQ(1, pass);
        }
        else
        {
            // Without a restore the camera's own matrices stay loaded, and the layer's pass, drawn
            // last, remains current.
            ExpectMatrix(camera.GetProjectionMatrix(), loadedProjection);
            ExpectMatrix(camera.GetWorldToCameraMatrix(), loadedModelView);
            EXPECT_EQ(during, material);
            EXPECT_EQ(0, pass);
        }
    }

    // The layer lives on this stack frame while the camera lasts until TearDown, so the camera
    // must let go of it first.
    camera.RemoveRenderable(&layer);
    // The material system remembers the last shader by pointer: leave it on
    // one that stays.
    before->SetPassWithShader(0, Shader::GetDefault(), 0);
    Shader* duringShader = during->GetShader();
    // Materials go before the shaders they were created with.
    for (Torvu::Material* material : {before, replacement, during})
        DestroyObject(material);
    for (Shader* shader : {beforeShader, replacementShader, duringShader})
        DestroyObject(shader);
}
