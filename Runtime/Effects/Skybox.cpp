/*
 * Holds a camera's sky material and draws a sky box around the current camera. RenderSkybox
 * settles shader and subshader, pushes matrices, scales and centres the box, then takes the
 * six-pass or the cube-map path by pass count and pops what it pushed. Both paths read one vertex
 * table. Drawing is static and uses the material passed in, not the component's own field.
 */
#include "Runtime/Effects/Skybox.h"

#include <cmath>
#include <cstring>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// x, y, z, u, v per vertex; four vertices per face, face i drawn by pass i of
// a six-pass sky shader.
const int kFaceCount = 6;
// Face f takes rows 4f to 4f + 3, so face 2 (+x) starts at row 8. The rows are copied raw into the
// vertex chunk, so the column order has to match the layout of kFaceChannelMask: position, then
// texcoord.
const float kSkyboxVertices[kFaceCount * 4][5] = {
    // +z
    {-1, 1, 1, 0, 1},
    {1, 1, 1, 1, 1},
    {1, -1, 1, 1, 0},
    {-1, -1, 1, 0, 0},
    // -z
    {1, 1, -1, 0, 1},
    {-1, 1, -1, 1, 1},
    {-1, -1, -1, 1, 0},
    {1, -1, -1, 0, 0},
    // +x
    {1, 1, 1, 0, 1},
    {1, 1, -1, 1, 1},
    {1, -1, -1, 1, 0},
    {1, -1, 1, 0, 0},
    // -x
    {-1, 1, -1, 0, 1},
    {-1, 1, 1, 1, 1},
    {-1, -1, 1, 1, 0},
    {-1, -1, -1, 0, 0},
    // +y
    {-1, 1, -1, 0, 1},
    {1, 1, -1, 1, 1},
    {1, 1, 1, 1, 0},
    {-1, 1, 1, 0, 0},
    // -y
    {-1, -1, 1, 0, 1},
    {1, -1, 1, 1, 1},
    {1, -1, -1, 1, 0},
    {-1, -1, -1, 0, 0},
};

// Position and texcoord 0.
const uint32_t kFaceChannelMask = (1u << 0) | (1u << 3);
// The box's corners then lie at sqrt(3) x 0.576 = 0.998 of the far distance,
// just inside the far plane.
const float kFarScale = 0.576F;

// A projection set from outside whose far plane is not perpendicular to the
// view axis (an oblique clip plane) would cut through the box.
bool HasObliqueFarPlane(const Matrix4x4f& projection)
{
    // Takes the four corners at clip z = 1 back through the inverse projection and looks at their
    // depths. Depths of -100 four times give a mean of -100 and a difference of 0, so false; -90,
    // -90, -110, -110 give the same mean but a difference of 10, so true.
    Matrix4x4f inverse = projection;
    inverse.Invert_Full();
    const Vector3f corners[4] = {Vector3f(-1, -1, 1), Vector3f(-1, 1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1)};
    float z[4];
    for (int i = 0; i < 4; i++)
    {
        Vector3f p;
        inverse.PerspectiveMultiplyPoint3(corners[i], p);
        z[i] = p.z;
    }
    const float mean = (z[0] + z[1] + z[2] + z[3]) * 0.25F;
    return std::fabs(z[0] - mean) >= 1e-6F;
}

void DrawSixSided(GfxDevice& device, Torvu::Material& material, Shader& shader, int subShaderIndex, bool depthWrite)
{
    Facetlang::SubShader& subShader = shader.GetFacetlangShader()->GetSubShader(subShaderIndex);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int face = 0; face < kFaceCount; face++)
    {
        Facetlang::Pass* pass = subShader.GetPass(face);
        // The depth state belongs to the shader's pass, which outlives this draw, so it is saved
        // here and put back at the end of the loop body, also when no chunk was available. It is
        // changed before SetPassWithShader so that the pass is set with the new values.
        const CompareFunction savedTest = pass->GetDepthTest();
        const DepthWriteMode savedWrite = pass->GetDepthWrite();
        pass->SetDepthTest(depthWrite ? kFuncAlways : kFuncLEqual);
        pass->SetDepthWrite(depthWrite ? kDepthWriteOn : kDepthWriteOff);

        void* vertices = nullptr;
        void* indices = nullptr;
        if (vbo.GetChunk(kFaceChannelMask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
        {
            // Copies the face's four rows of five floats, 80 bytes with 4-byte floats. The chunk
            // is released with the count of vertices written, and no indices, before it is drawn.
            std::memcpy(vertices, kSkyboxVertices[face * 4], sizeof(float) * 5 * 4);
            vbo.ReleaseChunk(4, 0);
            material.SetPassWithShader(face, &shader, subShaderIndex);
            if (const ChannelAssigns* channels = shader.GetChannels())
                vbo.DrawChunk(*channels);
        }

        pass->SetDepthTest(savedTest);
        pass->SetDepthWrite(savedWrite);
    }
}

// Cube-map skies sample by direction: the position doubles as the texture
// coordinate. This device has no immediate mode, so they show nothing.
void DrawCubemapSky(GfxDevice& device, Torvu::Material& material, Shader& shader, int subShaderIndex)
{
    const int passes = shader.GetPassCount(subShaderIndex);
    for (int i = 0; i < passes; i++)
    {
        material.SetPassWithShader(i, &shader, subShaderIndex);
        device.ImmediateBegin(kImmediateQuads);
        // v points at a row of five floats; the loop visits all 24 rows and leaves u and v unused.
        for (const float* v : kSkyboxVertices)
        {
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
            device.ImmediateVertex(v[0], v[1], v[2]);
        }
        device.ImmediateEnd();
    }
}

} // namespace

Skybox::Skybox(ObjectCreationMode mode)
    : Super(mode)
{
}

Skybox::~Skybox()
{
}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kSettingFieldMask);
}

void Skybox::SetMaterial(Torvu::Material* material)
{
    m_CustomSkybox = material;
}

Torvu::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

void Skybox::RenderSkybox(Torvu::Material* material, bool depthWrite, Shader* replacementShader,
                          const std::string& replacementTag)
{
    // Every early return comes before the first matrix push, so leaving here cannot unbalance the
    // matrix stacks.
    if (material == nullptr)
        return;
    int subShaderIndex = 0;
    Shader* shader =
        HandleShaderReplacementAndLOD(material->GetShader(), replacementShader, replacementTag, subShaderIndex);
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGfxDevicePtr();
    if (shader == nullptr || shader->GetFacetlangShader() == nullptr || camera == nullptr || device == nullptr)
        return;

    bool pushedProjection = false;
    // Only a projection set from outside can be oblique, so the inverse is skipped for the
    // implicit one. In the oblique case the camera's implicit projection stands in while the sky
    // is drawn, which is why the projection has to be saved along with the other matrices.
    if (!camera->IsImplicitProjectionMatrix() && HasObliqueFarPlane(camera->GetProjectionMatrix()))
    {
        device->PushMVPMatrices();
        Matrix4x4f implicit;
        camera->GetImplicitProjectionMatrix(implicit);
        device->SetProjectionMatrix(implicit.GetPtr(), camera->GetOrthographic());
        pushedProjection = true;
    }
    else
    {
        device->PushMatrix();
    }

    // The table's corners are at ±1, so scale is half the box's edge: a far distance of 1000 gives
    // 576 and corners about 998 away. The model matrix takes the camera's position but no
    // rotation, so the box follows the camera while its faces stay on the world axes.
    const float scale = kFarScale * camera->GetFar();
    Matrix4x4f model;
    model.SetScale(Vector3f(scale, scale, scale));
    model.SetPosition(camera->GetPosition());
    device->MultMatrix(model.GetPtr());
    device->SetAppDepthWriteMode(depthWrite);

    // The count is that of the shader chosen above, so a replacement shader also decides which
    // path runs.
    if (shader->GetPassCount(subShaderIndex) == kFaceCount)
        DrawSixSided(*device, *material, *shader, subShaderIndex, depthWrite);
    else
        DrawCubemapSky(*device, *material, *shader, subShaderIndex);

    // Has to mirror the push made above, since the two push calls save different sets of matrices.
    if (pushedProjection)
        device->PopMVPMatrices();
    else
        device->PopMatrix();
}

IMPLEMENT_CLASS(Skybox, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)
