#pragma once

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/RenderLayer.h"

class Shader;
namespace Torvu
{
class Material;
}

// A camera's own sky material, used instead of the render settings' one
// while the component is enabled and has a material. The camera finds it by
// component lookup: it never joins the camera's layers.
class Skybox : public RenderLayer
{
    REGISTER_DERIVED_CLASS(Skybox, RenderLayer)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Skybox(ObjectCreationMode mode);
    virtual ~Skybox();

    virtual void AddToManager() override {}
    virtual void RemoveFromManager() override {}
    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag) override {}
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag) override {}

    // Null for none.
    void SetMaterial(Torvu::Material* material);
    Torvu::Material* GetMaterial() const;

    // Draws a camera-centred box with the material for the render manager's
    // current camera, just inside its far plane. A six-pass sky shader draws
    // face i (+z, -z, +x, -x, +y, -y) with pass i; depthWrite: the faces
    // overwrite depth everywhere (depth test always, depth writes on), else
    // they test less-or-equal without writing. Other pass counts are cube-map
    // skies, sent through immediate mode.
    static void RenderSkybox(Torvu::Material* material, bool depthWrite, Shader* replacementShader,
                             const std::string& replacementTag);

private:
    PPtr<Torvu::Material> m_CustomSkybox; // "m_CustomSkybox"
};
