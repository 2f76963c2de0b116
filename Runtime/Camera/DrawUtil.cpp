#include "Runtime/Camera/DrawUtil.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The matrix form's transform flags: uniform and non-uniform scale, so that
// normals are rescaled.
const int kDrawMeshMatrixTransformType = kUniformScaleTransform | kNonUniformScaleTransform;

void DrawSubMeshes(Mesh& mesh, int subMesh)
{
    if (subMesh != -1)
    {
        DrawUtil::DrawMeshRaw(mesh, subMesh);
        return;
    }
    for (int i = 0; i < mesh.GetSubMeshCount(); i++)
        DrawUtil::DrawMeshRaw(mesh, i);
}

// Pushes the model-view matrix and loads the current camera's view; false
// (nothing pushed) without a device or a current camera.
bool BeginWorldSpaceDraw(GfxDevice*& device)
{
    device = GetGfxDevicePtr();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (device == nullptr || camera == nullptr)
        return false;
    device->PushMatrix();
    device->SetMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    return true;
}

// The mesh names what it lacks by source channel (a bit per channel); the
// draw disables vertex inputs (a bit per component), so each lacking channel
// becomes the inputs that this shader's assignments feed from it. Without
// this a mesh lacking texture coordinates (channel 3) would lose its normals
// (component 3).
uint32_t InputsFedBy(const ChannelAssigns& channels, unsigned long lackingChannels)
{
    uint32_t inputs = 0;
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        if ((channels.GetTargetMap() & (1u << component)) == 0)
            continue;
        const int channel = channels.GetSourceForTarget(component);
        if (channel >= 0 && (lackingChannels & (1ul << channel)) != 0)
            inputs |= 1u << component;
    }
    return inputs;
}
} // namespace

namespace DrawUtil
{
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, Shader& shader, int subMesh, int disabledChannels)
{
    const int count = mesh.GetSubMeshCount();
    const ChannelAssigns* channels = shader.GetChannels();
    if (count == 0 || subMesh < 0 || channels == nullptr)
        return;
    const SubMesh& range = mesh.GetSubMesh(subMesh < count ? subMesh : count - 1);
    vbo.Draw(*channels, range.firstByte, range.indexCount, range.isTriStrip != 0, range.triangleCount,
             static_cast<uint32_t>(mesh.GetVertexCount()), static_cast<uint32_t>(disabledChannels));
}

void DrawMeshRaw(Mesh& mesh, int subMesh)
{
    Shader* shader = Shader::s_CurrentShader;
    if (shader == nullptr)
        return;
    const int wanted = shader->GetSourceChannelsMask(Shader::s_CurrentSubshaderIndex);
    unsigned long unavailable = 0;
    VBO* vbo = mesh.GetSharedVBO(static_cast<unsigned long>(wanted), unavailable);
    const ChannelAssigns* channels = shader->GetChannels();
    if (vbo == nullptr || channels == nullptr)
        return;
    DrawVBOMeshRaw(*vbo, mesh, *shader, subMesh, static_cast<int>(InputsFedBy(*channels, unavailable)));
}

void DrawMesh(Mesh& mesh, const Matrix4x4f& objectToWorld, int subMesh)
{
    GfxDevice* device = nullptr;
    if (!BeginWorldSpaceDraw(device))
        return;
    GLSetupMatrix(objectToWorld, kDrawMeshMatrixTransformType);
    DrawSubMeshes(mesh, subMesh);
    device->PopMatrix();
}

void DrawMesh(Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    GfxDevice* device = nullptr;
    if (!BeginWorldSpaceDraw(device))
        return;
    Matrix4x4f objectToWorld;
    objectToWorld.SetTR(position, rotation);
    GLSetupMatrix(objectToWorld, kNoScaleTransform);
    DrawSubMeshes(mesh, subMesh);
    device->PopMatrix();
}
} // namespace DrawUtil
