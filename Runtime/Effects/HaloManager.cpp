#include "Runtime/Effects/HaloManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "External/facetlang/Library/BuiltinEffectShaders.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

static_assert(sizeof(HaloManager::Vertex) == 24, "the chunk's stride for position, colour and texcoord 0");
static_assert(HaloManager::kMaxHalos * HaloManager::kVerticesPerHalo <= 0xFFFF,
              "a batch's vertices must stay countable in 16 bits");

namespace
{
const int kHaloMaterialHideFlags = 13;
// Pulls the centre towards the camera so the disc's middle wins against
// nearby geometry before its rim does.
const float kCentreOffset = 0.333F;

// Made once per run, never freed: an instance ID, so that a material
// destroyed by an object clean-up is noticed and made again.
PPtr<Torvu::Material> gHaloMaterial;

// The strip of one halo, in camera-space offsets from the halo's centre in
// units of its size: rim points on the halo's plane, the centre
// pulled forward; a fan of eight triangles between doubled centre vertices,
// which join the halos of a batch with degenerate triangles.
struct StripVertex
{
    bool centre;
    float dx, dy;
    float u, v;
};
const StripVertex kStrip[HaloManager::kVerticesPerHalo] = {
    {true, 0, 0, 0.5F, 0.5F}, {true, 0, 0, 0.5F, 0.5F}, {false, -1, 0, 0, 0.5F}, {true, 0, 0, 0.5F, 0.5F},
    {false, -1, -1, 0, 0},    {true, 0, 0, 0.5F, 0.5F}, {false, 0, -1, 0.5F, 0}, {true, 0, 0, 0.5F, 0.5F},
    {false, 1, -1, 1, 0},     {true, 0, 0, 0.5F, 0.5F}, {false, 1, 0, 1, 0.5F},  {true, 0, 0, 0.5F, 0.5F},
    {false, 1, 1, 1, 1},      {true, 0, 0, 0.5F, 0.5F}, {false, 0, 1, 0.5F, 1},  {true, 0, 0, 0.5F, 0.5F},
    {false, -1, 1, 0, 1},     {true, 0, 0, 0.5F, 0.5F}, {false, -1, 0, 0, 0.5F}, {true, 0, 0, 0.5F, 0.5F},
    {true, 0, 0, 0.5F, 0.5F},
};

} // namespace

HaloManager* GetHaloManager()
{
    return static_cast<HaloManager*>(GetManagerFromContext(ManagerContext::kHaloManager));
}

Torvu::Material* HaloManager::GetHaloMaterial()
{
    Torvu::Material* material = gHaloMaterial;
    if (material == nullptr)
    {
        material = Torvu::Material::CreateMaterial(Facetlang::kHaloShaderText, kHaloMaterialHideFlags);
        gHaloMaterial = material;
    }
    return material;
}

HaloManager::HaloManager(ObjectCreationMode mode)
    : Super(mode)
    , m_RegisteredWithRenderManager(false)
{
    // Tools make level managers without a device: the material waits for
    // the first draw there.
    if (GetGfxDevicePtr() != nullptr)
        GetHaloMaterial();
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        renderManager->AddCameraRenderable(this, kRenderQueue);
        m_RegisteredWithRenderManager = true;
    }
}

HaloManager::~HaloManager()
{
    if (m_RegisteredWithRenderManager)
    {
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->RemoveCameraRenderable(this);
    }
}

int HaloManager::AddHalo()
{
    int handle = 1;
    if (!m_Halos.empty())
    {
        if (m_Halos.back().handle == INT_MAX)
            return 0;
        handle = m_Halos.back().handle + 1;
    }
    Halo halo;
    halo.handle = handle;
    m_Halos.push_back(halo);
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (std::vector<Halo>::iterator it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

int HaloManager::WriteHaloVertices(const Halo* halos, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                                   bool swapRedBlue, Vertex* out)
{
    int written = 0;
    for (int i = 0; i < count; i++)
    {
        const Halo& halo = halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // Within one radius of the camera, behind it, or not a number: the
        // disc would cover the camera or not be seen.
        if (!(p.z <= -s))
            continue;
        if ((halo.layers & cullingMask) == 0)
            continue;

        ColorRGBA32 color = halo.color;
        if (!(p.z <= -2.0F * s))
        {
            // Fades out between two radii and one: k runs from 255 down to 0.
            const float fade = std::min(std::max(255.0F * (-p.z / s) - 255.0F, 0.0F), 255.0F);
            const int k = static_cast<int>(std::round(fade));
            for (int c = 0; c < 4; c++)
                color[c] = static_cast<uint8_t>((color[c] * k) >> 8);
        }
        if (swapRedBlue)
            std::swap(color.r, color.b);

        const Vector3f centre(p.x, p.y, p.z + kCentreOffset * s);
        Vertex* v = out + written * kVerticesPerHalo;
        for (int j = 0; j < kVerticesPerHalo; j++)
        {
            const StripVertex& strip = kStrip[j];
            v[j].position = strip.centre ? centre : Vector3f(p.x + strip.dx * s, p.y + strip.dy * s, p.z);
            v[j].color = color;
            v[j].uv = Vector2f(strip.u, strip.v);
        }
        written++;
    }
    return written;
}

void HaloManager::RenderRenderable(int, Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGfxDevicePtr();
    if (camera == nullptr || device == nullptr || m_Halos.empty())
        return;
    Torvu::Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    int subShaderIndex = 0;
    Shader* shader =
        HandleShaderReplacementAndLOD(material->GetShader(), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;

    // Only the first kMaxHalos records are ever drawn: one strip chunk cannot
    // count more vertices.
    const int count = std::min<int>(static_cast<int>(m_Halos.size()), kMaxHalos);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kChannelMask, static_cast<uint32_t>(count * kVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip,
                      &vertices, &indices))
        return;
    const int written =
        WriteHaloVertices(m_Halos.data(), count, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                          gGraphicsCaps.needsColorSwap, static_cast<Vertex*>(vertices));
    vbo.ReleaseChunk(static_cast<uint32_t>(written * kVerticesPerHalo), 0);

    // The vertices are in camera space; the camera's projection stays.
    device->PushMatrix();
    device->SetIdentityMatrix();
    material->SetPassWithShader(0, shader, subShaderIndex);
    if (const ChannelAssigns* channels = shader->GetChannels())
        vbo.DrawChunk(*channels);
    device->PopMatrix();
}

IMPLEMENT_CLASS(HaloManager, nullptr, nullptr)
