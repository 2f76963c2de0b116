/*
 * Forwards what cameras and lights ask about effects to the skybox code, the halo manager and the
 * flare manager. The object keeps no state: handles from AddHalo and AddFlare come from the
 * managers and are passed back to them for updates and deletion.
 */
#include "Runtime/Effects/EffectsForCamera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/Effects/Skybox.h"

namespace
{
class EffectsForCamera final : public CameraEffects
{
public:
    Torvu::Material* GetComponentSkyboxMaterial(const Camera& camera) override
    {
        Skybox* skybox = FindEnabledSkybox(camera);
        // A disabled Skybox counts as missing, both here and in HasEnabledSkyboxComponent, because
        // they share one lookup.
        return skybox != nullptr ? skybox->GetMaterial() : nullptr;
    }

    bool HasEnabledSkyboxComponent(const Camera& camera) override { return FindEnabledSkybox(camera) != nullptr; }

    bool CanRenderSkybox() const override { return true; }

    void RenderSkybox(Torvu::Material* material, bool clearDepth, Shader* replacementShader,
                      const std::string& replacementTag) override
    {
        Skybox::RenderSkybox(material, clearDepth, replacementShader, replacementTag);
    }

    // Halos belong to the level's halo manager; a level without one shows none.
    int AddHalo() override
    {
        HaloManager* manager = GetHaloManager();
        // Without a manager the handle is 0, and updates and deletions are ignored for as long as
        // none exists.
        return manager != nullptr ? manager->AddHalo() : 0;
    }

    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                    uint32_t layerMask) override
    {
        if (HaloManager* manager = GetHaloManager())
            manager->UpdateHalo(handle, position, color, size, layerMask);
    }

    void DeleteHalo(int handle) override
    {
        if (HaloManager* manager = GetHaloManager())
            manager->DeleteHalo(handle);
    }

    int AddFlare() override { return FlareManager::Get().AddFlare(); }

    void UpdateFlare(int handle, Object& flare, const Vector3f& positionOrDirection, bool directional, float brightness,
                     const ColorRGBA32& color, uint32_t layerMask) override
    {
        // The caller passes a plain Object, so its class is tested before the downcast. Another
        // kind of object becomes a null asset, and the update is still forwarded.
        Flare* asset = flare.IsDerivedFrom(ClassID(Flare)) ? static_cast<Flare*>(&flare) : nullptr;
        FlareManager::Get().UpdateFlare(handle, asset, positionOrDirection, directional, brightness, layerMask,
                                        ColorRGBAf(color));
    }

    void DeleteFlare(int handle) override { FlareManager::Get().DeleteFlare(handle); }

private:
    static Skybox* FindEnabledSkybox(const Camera& camera)
    {
        Skybox* skybox = camera.QueryComponent<Skybox>();
        return skybox != nullptr && skybox->GetEnabled() ? skybox : nullptr;
    }
};
} // namespace

CameraEffects& GetEffectsForCamera()
{
    // Built on the first call and kept until the program ends, so an installed reference stays
    // valid.
    static EffectsForCamera effects;
    return effects;
}
