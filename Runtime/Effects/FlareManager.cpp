#include "Runtime/Effects/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "External/facetlang/Library/BuiltinEffectShaders.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Hidden and never saved.
const int kFlareMaterialHideFlags = 13;
// Layer 1 (bit value 2) never occludes and sources on it are never tested.
const uint32_t kIgnoreRaycastBit = 2u;
// How far a directional source is looked for along its direction.
const float kDirectionalRayLength = 10000.0F;

Facetlang::FastPropertyName kFlareTexture(Facetlang::kFlareTexturePropertyName);

Flare* ResolveFlare(int instanceID)
{
    return static_cast<Flare*>(ResolveObjectReference(instanceID, ClassID(Flare)));
}

} // namespace

const float FlareManager::kFadeSpeed = 3.0F;

FlareManager& FlareManager::Get()
{
    // Lives as long as the process; level changes keep it.
    static FlareManager* manager = new FlareManager();
    return *manager;
}

FlareManager::FlareManager()
    : m_MaterialID(0)
{
    GetMaterial();
}

Torvu::Material& FlareManager::GetMaterial()
{
    Object* material = ResolveObjectReference(m_MaterialID, ClassID(Material));
    if (material == nullptr)
    {
        material = Torvu::Material::CreateMaterial(Facetlang::kFlareShaderText, kFlareMaterialHideFlags);
        m_MaterialID = material->GetInstanceID();
    }
    return *static_cast<Torvu::Material*>(material);
}

FlareManager::FlareEntry* FlareManager::FindEntry(int handle)
{
    for (FlareEntry& entry : m_Flares)
    {
        if (entry.handle == handle)
            return &entry;
    }
    return nullptr;
}

int FlareManager::AddFlare()
{
    FlareEntry entry;
    // Handles grow from the last entry's, so a deleted last handle can come
    // back; it names the new entry only.
    entry.handle = m_Flares.empty() ? 1 : static_cast<int>(static_cast<unsigned>(m_Flares.back().handle) + 1u);
    m_Flares.push_back(entry);
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0F);
    return entry.handle;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               uint32_t layers, const ColorRGBAf& color)
{
    FlareEntry* entry = FindEntry(handle);
    if (entry == nullptr)
        return;
    entry->flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry->position = position;
    entry->directional = directional;
    entry->brightness = brightness;
    entry->layers = layers;
    entry->color = color;
}

void FlareManager::DeleteFlare(int handle)
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].handle != handle)
            continue;
        // Entries and every camera's visibilities stay in step.
        m_Flares.erase(m_Flares.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& camera : m_Cameras)
            camera.second.erase(camera.second.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void FlareManager::AddCamera(Camera& camera)
{
    m_Cameras[camera.GetInstanceID()].assign(m_Flares.size(), 0.0F);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    RemoveCamera(camera.GetInstanceID());
}

void FlareManager::RemoveCamera(int cameraInstanceID)
{
    m_Cameras.erase(cameraInstanceID);
}

const FlareManager::Visibilities* FlareManager::GetVisibilities(const Camera& camera) const
{
    std::map<int, Visibilities>::const_iterator found = m_Cameras.find(camera.GetInstanceID());
    return found != m_Cameras.end() ? &found->second : nullptr;
}

void FlareManager::Update()
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    std::map<int, Visibilities>::iterator found = m_Cameras.find(camera->GetInstanceID());
    if (found == m_Cameras.end())
        return;
    Visibilities& visibilities = found->second;

    const TimeManager* time = GetTimeManager();
    const float fadeIn = (time != nullptr ? time->GetDeltaTime() : 0.0F) * kFadeSpeed;
    const float fadeOut = fadeIn * 0.5F;
    const Vector3f cameraPosition = camera->GetPosition();
    const float farClip = camera->GetFar();
    // Without physics nothing is hit: every source on screen is seen.
    FlareOcclusion& occlusion = GetService<FlareOcclusion>();

    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        float& visibility = visibilities[i];
        if ((entry.layers & ~kIgnoreRaycastBit) == 0)
            continue;

        // A directional source is seen along its direction from the camera;
        // for a perspective camera that point has the screen position of the
        // source itself.
        const Vector3f viewport =
            camera->WorldToViewportPoint(entry.directional ? cameraPosition + entry.position : entry.position);
        float target = 0.0F;
        // Written so that NaN fails every comparison.
        const bool inDepth = entry.directional || viewport.z < farClip;
        if (inDepth && viewport.x > 0.0F && viewport.x < 1.0F && viewport.y > 0.0F && viewport.y < 1.0F)
        {
            bool hit = false;
            if (entry.directional)
            {
                hit = occlusion.RaycastTest(Ray(cameraPosition, -entry.position), kDirectionalRayLength,
                                            ~kIgnoreRaycastBit);
            }
            else
            {
                const Vector3f toSource = entry.position - cameraPosition;
                const float length = Magnitude(toSource);
                // A source at the camera itself (an orthographic camera still
                // sees it on screen) has nothing between it and the camera,
                // so nothing can occlude it; its ray would have no direction.
                // An unmeasurable distance likewise gives no ray to ask about.
                if (length > 0.0F && std::isfinite(length))
                    hit = occlusion.RaycastTest(Ray(cameraPosition, toSource / length), length, ~kIgnoreRaycastBit);
            }
            target = hit ? 0.0F : 1.0F;
        }

        if (target > visibility)
            visibility = std::min(visibility + fadeIn, 1.0F);
        else if (target < visibility)
            visibility = std::max(visibility - fadeOut, 0.0F);
    }
}

void FlareManager::RenderFlares(Shader* replacementShader, const std::string& replacementTag)
{
    Torvu::Material& material = GetMaterial();
    int subShaderIndex = 0;
    Shader* shader =
        HandleShaderReplacementAndLOD(material.GetShader(), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;

    Update();

    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    std::map<int, Visibilities>::const_iterator found = m_Cameras.find(camera->GetInstanceID());
    if (found == m_Cameras.end())
        return;
    const Visibilities& visibilities = found->second;

    GfxDevice& device = GetGfxDevice();
    // The positions are given in camera space; the projection stays.
    device.PushMatrix();
    device.SetIdentityMatrix();

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearClip = camera->GetNear();
    bool passApplied = false;
    Texture* lastBound = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        const float visibility = visibilities[i];
        if (visibility == 0.0F)
            continue;
        Flare* flare = ResolveFlare(entry.flare);
        if (flare == nullptr)
            continue;

        // A directional source sits at twice the near distance.
        const Vector3f position = entry.directional ? worldToCamera.MultiplyVector3(-entry.position * (2.0F * nearClip))
                                                    : worldToCamera.MultiplyPoint3(entry.position);
        Texture* texture = flare->GetTexture();
        if (!passApplied)
        {
            material.GetProperties().SetTexture(kFlareTexture, texture);
            material.SetPassWithShader(0, shader, subShaderIndex);
            passApplied = true;
        }
        if (texture != nullptr && texture != lastBound)
        {
            device.SetTexture(0, texture->GetTextureID(), texture->GetDimension(), false);
            lastBound = texture;
        }
        flare->Render(position, visibility * entry.brightness, entry.color);
    }

    device.PopMatrix();
}
