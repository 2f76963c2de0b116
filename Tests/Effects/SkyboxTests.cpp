#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Effects/EffectsForCamera.h"
#include "Runtime/Effects/Skybox.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

namespace
{
const float kPi = 3.14159265F;

// Face i (+z, -z, +x, -x, +y, -y) in a solid colour of its own.
const char kSixColourSky[] = "Shader \"Six Colour Sky\" { SubShader { Lighting Off Cull Off Fog { Mode Off } "
                             "Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } Pass { Color (0,0,1,1) } "
                             "Pass { Color (1,1,0,1) } Pass { Color (0,1,1,1) } Pass { Color (1,0,1,1) } } }";
const char kWhiteSky[] = "Shader \"White Sky\" { SubShader { Lighting Off Cull Off "
                         "Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } "
                         "Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } } }";
// A cube-map sky's single pass.
const char kOnePassSky[] = "Shader \"One Pass Sky\" { SubShader { Lighting Off Cull Off Pass { Color (1,0,0,1) } } }";
// A six-pass sky that replacement shaders can match by its RenderType.
const char kTaggedSky[] = "Shader \"Tagged Sky\" { SubShader { Tags { \"RenderType\" = \"Background\" } "
                          "Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }";
const char kSkyReplacement[] = "Shader \"Sky Replacement\" { "
                               "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } "
                               "SubShader { Tags { \"RenderType\" = \"Background\" } "
                               "Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }";
const char kOpaqueReplacement[] =
    "Shader \"Opaque Replacement\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }";

typedef std::array<int, 3> RGB;

// The camera finds its sky box through this library for one test, the
// previous service back afterwards.
class ScopedSkyboxHooks : public ScopedService<CameraEffects>
{
public:
    ScopedSkyboxHooks()
        : ScopedService<CameraEffects>(&GetEffectsForCamera())
    {
    }
};

void DestroyMaterial(Torvu::Material* material)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    DestroyObject(material);
    DestroyObject(shader);
}

Facetlang::Pass& PassOf(Torvu::Material& material, int index)
{
    Shader* shader = material.GetShader();
    Facetlang::IntShader* parsed = shader->GetFacetlangShader();
    return *parsed->GetSubShader(parsed->GetChosenSubShaderIndex()).GetPass(index);
}
} // namespace

class SkyboxPixels : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        m_CameraObject = &MakeGameObject("Sky Camera", "Camera", "Skybox");
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetClearFlags(Camera::kSkybox);
        m_Camera->SetBackgroundColor(ColorRGBAf(1, 0.5F, 0, 1));
        m_Camera->SetFar(100);
        m_Skybox = m_CameraObject->QueryComponent<Skybox>();
    }

    void TearDown() override
    {
        DestroyGameObject(*m_CameraObject);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObject(m_Settings);
        for (Torvu::Material* material : m_Materials)
            DestroyMaterial(material);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        GetRenderManager().SetCurrentCamera(nullptr);
        HeadlessDeviceTest::TearDown();
    }

    Torvu::Material* MakeMaterial(const char* text)
    {
        m_Materials.push_back(Torvu::Material::CreateMaterial(text, 0));
        return m_Materials.back();
    }

    void RenderFrame()
    {
        ClearTo(0, 0, 0);
        m_Camera->DoCull(false, m_Camera->GetPosition(), true);
        m_Camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }

    // The whole picture (a 60-degree view of one face) in one colour.
    void ExpectEverywhere(const RGB& colour)
    {
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 2; x++)
                ExpectCellColour(2, x, y, colour, 12);
        ExpectCellColour(1, 0, 0, colour, 12);
    }

    ScopedSkyboxHooks m_Hooks;
    RenderSettings* m_Settings = nullptr;
    Torvu::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Skybox* m_Skybox = nullptr;
    std::vector<Torvu::Material*> m_Materials;
};

TEST_F(SkyboxPixels, EachFaceIsDrawnByItsPass)
{
    m_Skybox->SetMaterial(MakeMaterial(kSixColourSky));
    struct Case
    {
        const char* what;
        Vector3f axis;
        float angle;
        Vector3f forward;
        RGB colour;
    };
    const Case cases[] = {
        {"+z", Vector3f(0, 1, 0), 0, Vector3f(0, 0, 1), {255, 0, 0}},
        {"-z", Vector3f(0, 1, 0), kPi, Vector3f(0, 0, -1), {0, 255, 0}},
        {"+x", Vector3f(0, 1, 0), kPi / 2, Vector3f(1, 0, 0), {0, 0, 255}},
        {"-x", Vector3f(0, 1, 0), -kPi / 2, Vector3f(-1, 0, 0), {255, 255, 0}},
        {"+y", Vector3f(1, 0, 0), -kPi / 2, Vector3f(0, 1, 0), {0, 255, 255}},
        {"-y", Vector3f(1, 0, 0), kPi / 2, Vector3f(0, -1, 0), {255, 0, 255}},
    };
    Transform& transform = *m_CameraObject->QueryComponent<Transform>();
    // Away from the origin: the box goes with the camera.
    transform.SetPosition(Vector3f(30, -20, 50));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        transform.SetRotation(AxisAngleToQuaternion(c.axis, c.angle));
        const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
        ASSERT_NEAR(c.forward.x, forward.x, 1e-5F);
        ASSERT_NEAR(c.forward.y, forward.y, 1e-5F);
        ASSERT_NEAR(c.forward.z, forward.z, 1e-5F);
        RenderFrame();
        ExpectEverywhere(c.colour);
    }
}

TEST_F(SkyboxPixels, TheRenderSettingsSkyStandsInForADisabledOrEmptyComponent)
{
    m_Settings->SetSkyboxMaterial(MakeMaterial(kWhiteSky));
    RenderFrame();
    ExpectEverywhere({255, 255, 255});

    m_Skybox->SetMaterial(MakeMaterial(kSixColourSky));
    RenderFrame();
    ExpectEverywhere({255, 0, 0});

    m_Skybox->SetEnabled(false);
    RenderFrame();
    ExpectEverywhere({255, 255, 255});
}

TEST_F(SkyboxPixels, ACubemapSkyShowsNothingOnThisDevice)
{
    m_Skybox->SetMaterial(MakeMaterial(kOnePassSky));
    RenderFrame();
    // The device clears depth only before a sky.
    ExpectEverywhere({0, 0, 0});
}

TEST_F(SkyboxPixels, WithDepthWritingTheSkyDrawsOverAnyDepth)
{
    Torvu::Material* sky = MakeMaterial(kSixColourSky);
    m_Camera->StandaloneSetup();
    const float black[4] = {0, 0, 0, 1};
    struct Case
    {
        bool depthWrite;
        RGB colour;
    };
    for (const Case& c : {Case{true, {255, 0, 0}}, Case{false, {0, 0, 0}}})
    {
        SCOPED_TRACE(c.depthWrite ? "depth writing" : "depth tested");
        // Everything is nearer than the sky.
        device->Clear(true, true, black, 0.0F);
        Skybox::RenderSkybox(sky, c.depthWrite, nullptr, std::string());
        ExpectEverywhere(c.colour);
    }
}

// ---------------------------------------------------------------------------
// The matrices and states a sky sets, on the recording device.

class SkyboxCalls : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_CameraObject = &MakeGameObject("Camera", "Camera");
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Material = Torvu::Material::CreateMaterial(kSixColourSky, 0);
    }

    void TearDown() override
    {
        DestroyMaterial(m_Material);
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGameObject(*m_CameraObject);
        RecordedDeviceTest::TearDown();
    }

    void Render(bool depthWrite)
    {
        gl.Clear();
        Skybox::RenderSkybox(m_Material, depthWrite, nullptr, std::string());
    }

    void Render(Torvu::Material* material, Shader* replacementShader = nullptr,
                const std::string& replacementTag = std::string())
    {
        gl.Clear();
        Skybox::RenderSkybox(material, true, replacementShader, replacementTag);
    }

    // The recorded projection load for this matrix.
    std::string ProjectionLoadOf(const Matrix4x4f& matrix)
    {
        gl.Clear();
        device->SetProjectionMatrix(matrix.GetPtr(), false);
        const std::vector<std::string> loads = gl.CallsNamed("glLoadMatrixf");
        return loads.empty() ? std::string() : loads.back();
    }

    Torvu::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Torvu::Material* m_Material = nullptr;
};

TEST_F(SkyboxCalls, TheBoxIsScaledToJustInsideTheFarPlaneAroundTheCamera)
{
    m_Camera->SetFar(1000);
    Render(false);
    const std::vector<std::string> multiplies = gl.CallsNamed("glMultMatrixf");
    ASSERT_EQ(1u, multiplies.size()) << gl.Dump();
    EXPECT_EQ(GLCall("glMultMatrixf", GLFloats{576, 0, 0, 0, 0, 576, 0, 0, 0, 0, 576, 0, 1, 2, 3, 1}), multiplies[0]);
    // Six faces of one quad each, the model-view put back.
    EXPECT_EQ(6u, gl.CallsNamed("glDrawElements").size());
    EXPECT_EQ(1, gl.Count("glPushMatrix()"));
    EXPECT_EQ(1, gl.Count("glPopMatrix()"));
    EXPECT_EQ(0, gl.Count("glMatrixMode(" + std::to_string(GL_PROJECTION) + ")"));
}

TEST_F(SkyboxCalls, DepthStatesFollowTheFlagForEachFaceAndComeBack)
{
    const CompareFunction test = PassOf(*m_Material, 3).GetDepthTest();
    const DepthWriteMode write = PassOf(*m_Material, 3).GetDepthWrite();

    Render(true);
    EXPECT_LE(1, gl.Count(GLCall("glDepthFunc", GL_ALWAYS))) << gl.Dump();
    EXPECT_EQ(0, gl.Count(GLCall("glDepthFunc", GL_LEQUAL)));
    EXPECT_EQ(0, gl.Count(GLCall("glDepthMask", GL_FALSE)));
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(test, PassOf(*m_Material, i).GetDepthTest());
        EXPECT_EQ(write, PassOf(*m_Material, i).GetDepthWrite());
    }

    Render(false);
    EXPECT_LE(1, gl.Count(GLCall("glDepthFunc", GL_LEQUAL))) << gl.Dump();
    EXPECT_LE(1, gl.Count(GLCall("glDepthMask", GL_FALSE)));
    EXPECT_EQ(0, gl.Count(GLCall("glDepthFunc", GL_ALWAYS)));
    EXPECT_EQ(test, PassOf(*m_Material, 0).GetDepthTest());
}

TEST_F(SkyboxCalls, AnObliqueCustomProjectionGivesWayToTheImplicitOne)
{
    Matrix4x4f implicit;
    m_Camera->GetImplicitProjectionMatrix(implicit);
    const std::string implicitLoad = ProjectionLoadOf(implicit);
    const std::string projectionMode = GLCall("glMatrixMode", GL_PROJECTION);

    // An oblique near plane tilts the far plane too.
    Matrix4x4f oblique = implicit;
    oblique.Get(2, 0) = 0.4F;
    m_Camera->SetProjectionMatrix(oblique);
    Render(false);
    EXPECT_EQ(2, gl.Count("glPushMatrix()")) << gl.Dump();
    EXPECT_EQ(2, gl.Count("glPopMatrix()"));
    EXPECT_LE(1, gl.Count(projectionMode));
    EXPECT_EQ(1, gl.Count(implicitLoad)) << implicitLoad << "\n" << gl.Dump();

    // A narrower custom view keeps its far plane square to the axis: it stays.
    Matrix4x4f narrow;
    narrow.SetPerspective(30, 1.5F, 0.3F, 1000);
    m_Camera->SetProjectionMatrix(narrow);
    Render(false);
    EXPECT_EQ(1, gl.Count("glPushMatrix()"));
    EXPECT_EQ(0, gl.Count(projectionMode));
    EXPECT_EQ(0, gl.Count(implicitLoad));
}

TEST_F(SkyboxCalls, NothingWithoutAMaterialAndNoDrawsForACubemapSky)
{
    Render(nullptr);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    Torvu::Material* cubemapSky = Torvu::Material::CreateMaterial(kOnePassSky, 0);
    Render(cubemapSky);
    EXPECT_TRUE(gl.CallsNamed("glDrawElements").empty());
    EXPECT_TRUE(gl.CallsNamed("glDrawArrays").empty());
    EXPECT_EQ(1, gl.Count("glPopMatrix()"));
    DestroyMaterial(cubemapSky);
}

TEST_F(SkyboxCalls, AReplacementShaderDrawsTheSkyOnlyThroughAMatchingSubShader)
{
    Torvu::Material* taggedSky = Torvu::Material::CreateMaterial(kTaggedSky, 0);
    Torvu::Material* replacement = Torvu::Material::CreateMaterial(kSkyReplacement, 0);
    Torvu::Material* opaque = Torvu::Material::CreateMaterial(kOpaqueReplacement, 0);
    struct Case
    {
        const char* what;
        Torvu::Material* sky;
        Torvu::Material* replacement;
        const char* tag;
        size_t faces;
    };
    const Case cases[] = {
        {"the Background subshader of the replacement", taggedSky, replacement, "RenderType", 6},
        {"no subshader for Background", taggedSky, opaque, "RenderType", 0},
        {"a sky without the tag", m_Material, replacement, "RenderType", 0},
        // One pass: a cube-map sky, which sends no chunks.
        {"no tag: the replacement's first subshader", taggedSky, replacement, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Render(c.sky, c.replacement->GetShader(), c.tag);
        EXPECT_EQ(c.faces, gl.CallsNamed("glDrawElements").size()) << gl.Dump();
        // Refused: not even the matrices are touched.
        if (c.faces == 0 && std::string(c.tag) == "RenderType")
            EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
        else
            EXPECT_EQ(1, gl.Count("glPopMatrix()")) << gl.Dump();
    }
    for (Torvu::Material* material : {taggedSky, replacement, opaque})
        DestroyMaterial(material);
}

namespace
{
// The chunk's vertices (position, then texcoord 0) as each draw reads them,
// found through the position array's pointer and stride. The sky passes bind
// no texture, so GL is given no texture coordinate array.
struct SkyVertex
{
    float x, y, z, u, v;
};
struct FaceCapture
{
    const uint8_t* position = nullptr;
    GLsizei positionStride = 0;
    std::vector<std::vector<SkyVertex>> draws;
};
FaceCapture* gFaces = nullptr;

void GL_APIENTRY CaptureVertexPointer(GLint, GLenum, GLsizei stride, const void* pointer)
{
    gFaces->position = static_cast<const uint8_t*>(pointer);
    gFaces->positionStride = stride;
}

void GL_APIENTRY CaptureDrawElements(GLenum, GLsizei count, GLenum, const void* indices)
{
    const uint16_t* index = static_cast<const uint16_t*>(indices);
    int vertices = 0;
    for (GLsizei i = 0; i < count; ++i)
        vertices = std::max(vertices, index[i] + 1);
    if (gFaces->position == nullptr || gFaces->positionStride != sizeof(SkyVertex))
        vertices = 0;
    std::vector<SkyVertex> drawn(static_cast<size_t>(vertices));
    for (int i = 0; i < vertices; ++i)
        std::memcpy(&drawn[i], gFaces->position + i * gFaces->positionStride, sizeof(SkyVertex));
    gFaces->draws.push_back(drawn);
}
} // namespace

TEST_F(SkyboxCalls, EachFaceSendsItsFourTableVerticesInOneChunk)
{
    FaceCapture capture;
    gFaces = &capture;
    gGL.glVertexPointer = CaptureVertexPointer;
    gGL.glDrawElements = CaptureDrawElements;
    Render(false);
    gFaces = nullptr;

    // Position and texcoord 0: 20 bytes a vertex.
    EXPECT_EQ(9u, device->GetDynamicVBO().GetLastChunkShaderChannelMask());
    EXPECT_EQ(20u, device->GetDynamicVBO().GetLastChunkStride());
    EXPECT_EQ(4u, device->GetDynamicVBO().GetLastChunkVertices());
    ASSERT_EQ(20, capture.positionStride);

    const SkyVertex faces[6][4] = {
        {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
        {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
        {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
        {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
        {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
        {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
    };
    ASSERT_EQ(6u, capture.draws.size());
    for (int face = 0; face < 6; face++)
    {
        ASSERT_EQ(4u, capture.draws[face].size()) << "face " << face;
        for (int i = 0; i < 4; i++)
        {
            SCOPED_TRACE("face " + std::to_string(face) + ", vertex " + std::to_string(i));
            const SkyVertex& expected = faces[face][i];
            const SkyVertex& drawn = capture.draws[face][i];
            EXPECT_EQ(expected.x, drawn.x);
            EXPECT_EQ(expected.y, drawn.y);
            EXPECT_EQ(expected.z, drawn.z);
            EXPECT_EQ(expected.u, drawn.u);
            EXPECT_EQ(expected.v, drawn.v);
        }
    }
}

TEST(SkyboxComponent, StoresItsMaterialAfterTheBehaviourPart)
{
    Skybox& skybox = *static_cast<Skybox*>(Object::Produce(ClassID(Skybox)));
    EXPECT_EQ(nullptr, skybox.GetMaterial());
    Torvu::Material* material = Torvu::Material::CreateMaterial(kOnePassSky, 0);
    skybox.SetMaterial(material);
    EXPECT_EQ(material, skybox.GetMaterial());
    skybox.SetMaterial(nullptr);
    EXPECT_EQ(nullptr, skybox.GetMaterial());

    TypeTree tree;
    GenerateTypeTree(skybox, tree);
    DestroyObject(&skybox);
    DestroyMaterial(material);
    EXPECT_EQ("Skybox", tree.m_TypeName);
    ASSERT_EQ(3u, tree.m_Children.size()) << tree.DebugString();
    const TypeTree& field = tree.m_Children.back();
    EXPECT_EQ("m_CustomSkybox", field.m_FieldName);
    EXPECT_EQ("PPtr<Material>", field.m_TypeName);
    EXPECT_EQ(0x800, field.m_MetaFlags & 0x800);
}
