#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

class Projector;
class Shader;
struct RendererNode;
namespace Torvu
{
class Material;
}

// What one projector draw hands the scene cull: the material and its chosen
// subshader, the camera frustum with its per-layer far distances, and the
// three matrices that take world space into the projector's texture space.
// Lives for one RenderRenderable call.
struct ProjectorCuller
{
    enum
    {
        kLayerCount = 32,
        kPlaneCount = 6
    };

    Projector* projector;
    Torvu::Material* material;
    Shader* shader;
    int subShaderIndex;
    int passCount;
    float layerFarDistances[kLayerCount];
    Plane cameraPlanes[kPlaneCount];
    Matrix4x4f projectorMatrix; // "_Projector" before the object's matrix
    Matrix4x4f distanceMatrix;  // "_ProjectorDistance" before the object's matrix
    Matrix4x4f clipMatrix;      // "_ProjectorClip" before the object's matrix
    // The level data predates "2.1a1": intermediate renderers receive nothing.
    bool oldData;

    // The scene cull's callback.
    static void BoundVisibleStatic(void* culler, RendererNode* node, const Plane* planes, unsigned long planeMask,
                                   bool intermediate);
    // Draws the node again with every pass of the projector material, when it
    // is also inside the camera frustum (within its layer's far distance).
    void BoundVisible(RendererNode* node, bool intermediate);
};

// Projects a material onto the renderers inside its frustum: drawn by every
// camera that renders its layer, at queue 2501 (after the opaque geometry),
// it draws each receiver once more with the material's passes and three
// matrices mapping the receiver's object space into projector space.
class Projector : public Behaviour, public Renderable
{
    REGISTER_DERIVED_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The camera renderable queue: right after the opaque geometry.
    static const int kRenderQueue = 2501;

    explicit Projector(ObjectCreationMode mode);
    // Leaves the render manager when still registered.
    virtual ~Projector();

    static void InitializeClass();
    static void CleanupClass();

    virtual void Reset() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Renderable. The queue is not used.
    virtual void RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag) override;
    virtual void PreCull() override {}

    // Projector space to clip space: orthographic over ±size·aspect by ±size,
    // else perspective with the vertical field of view.
    Matrix4x4f CalculateProjectionMatrix() const;

    // The setters mark the projector changed, except SetMaterial.
    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value);
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value);
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value);
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers);
    Torvu::Material* GetMaterial() const;
    const PPtr<Torvu::Material>& GetMaterialPPtr() const { return m_Material; }
    void SetMaterial(PPtr<Torvu::Material> material) { m_Material = material; }

private:
    // Stored fields, in stored order.
    float m_NearClipPlane;            // "m_NearClipPlane"
    float m_FarClipPlane;             // "m_FarClipPlane"
    float m_FieldOfView;              // "m_FieldOfView", vertical, degrees
    float m_AspectRatio;              // "m_AspectRatio"
    bool m_Orthographic;              // "m_Orthographic"
    float m_OrthographicSize;         // "m_OrthographicSize", half height
    PPtr<Torvu::Material> m_Material; // "m_Material"
    BitField m_IgnoreLayers;          // "m_IgnoreLayers"
};
