/*
 * Carries out the grab and off-screen passes that the shader language hands over through an
 * installed hook object. Both kinds take their texture from one slot table of instance IDs, make
 * it the active render target, put the earlier target back and publish the texture as a global
 * property. A grab does this within one call. An off-screen pass is split: a successful
 * BeginOffScreenPass records both targets, and EndOffScreenPass restores the first and publishes
 * the second. The state is file-wide, so CleanupSpecialPasses has to reset it.
 */
#include "Runtime/Camera/SpecialPasses.h"

#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/OffScreenPass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Service.h"

#include <vector>

namespace
{
// Temporary textures by slot, as instance IDs: a texture destroyed behind
// the passes' back is then simply not found.
std::vector<int> s_RenderTextures;
// The parsed blit that copies the grabbed target; made on first grab.
Facetlang::IntShader* s_GrabShader = nullptr;
// The last grab: frame count and camera (instance ID). No grab yet: a
// frame count no time manager gives.
const int kNoFrame = -1;
int s_LastFrameCount = kNoFrame;
int s_LastCamera = 0;
// The off-screen pass in progress: the target before it, and its texture.
int s_LastRenderTex = 0;
int s_LastRenderFace = -1;
int s_CurrentRenderTex = 0;

// Null for ID 0, for an ID whose object is gone and for an object of another type, so callers need
// one null check for all three.
RenderTexture* FindRenderTexture(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<RenderTexture*>(Object::IDToPointer(instanceID));
}

// Zero stands for no object, the value that FindRenderTexture turns back into null.
int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Zero without a time manager still differs from kNoFrame, so the first grab copies even then.
int GetFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Camera* GetCurrentCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

// Draws pass 0 of the grab shader over the whole target.
void BlitWithGrabShader(GfxDevice& device)
{
    // A parse that gives nothing leaves the pointer null, so the next blit tries again.
    if (s_GrabShader == nullptr)
        s_GrabShader = Facetlang::ParseShader(Facetlang::GrabPass::kGrabShaderText);
    if (s_GrabShader == nullptr || s_GrabShader->GetSubShaderCount() == 0 ||
        s_GrabShader->GetSubShader(0).GetPassCount() == 0)
        return;

    // The blit's texture stage looks its property up in the current shader;
    // the shader being drawn is current again afterwards.
    Facetlang::IntShader* drawnShader = Facetlang::currentShader;
    Facetlang::currentShader = s_GrabShader;
    s_GrabShader->GetSubShader(0).GetPass(0)->ApplyPass();
    Facetlang::currentShader = drawnShader;

    // Positions double as texture coordinates: (0, 0) to (1, 1) covers the target under the
    // full-screen ortho matrix and samples the whole source. The caller loads that matrix first.
    static const float kCorners[4][2] = {{0.0F, 0.0F}, {1.0F, 0.0F}, {1.0F, 1.0F}, {0.0F, 1.0F}};
    device.ImmediateBegin(kImmediateQuads);
    for (const float* corner : kCorners)
    {
        // The coordinate has to precede its vertex, which takes the one current at that moment.
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0F);
        device.ImmediateVertex(corner[0], corner[1], 0.0F);
    }
    device.ImmediateEnd();
}

// The previous target (none: the screen) as the global "_GrabTexture" the
// blit samples.
void PublishGrabSource(RenderTexture* source)
{
    static const Facetlang::FastPropertyName name(Facetlang::kFAPropGrabTexture);
    if (source != nullptr)
    {
        source->SetGlobalProperty(name);
        return;
    }
    // With the screen as source the global entry is set to null, so that no texture from an
    // earlier grab stays under this name.
    if (Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault))
        sheet->SetTexture(name, nullptr);
}

class PipelineRenderTargets : public Facetlang::RenderToTexturePassTargets
{
public:
    bool RenderTexturesEnabled() override { return RenderTexture::IsEnabled(); }
    // The qualified name matters: unqualified, the call would find this member again and recurse.
    void ApplyGrabPass(Facetlang::GrabPass& pass) override { specialpasses::ApplyGrabPass(pass); }
    bool BeginOffScreenPass(Facetlang::OffScreenPass& pass) override { return specialpasses::BeginOffScreenPass(pass); }
    void EndOffScreenPass() override { specialpasses::EndOffScreenPass(); }
};
} // namespace

void InstallSpecialPassHooks()
{
    // Static, because the service keeps a pointer to it after this function returns.
    static PipelineRenderTargets targets;
    InstallService<Facetlang::RenderToTexturePassTargets>(&targets);
    RenderBufferManager::SetTempBuffersClearedCallback(&specialpasses::DidClearAllTempRenderTextures);
}

void CleanupSpecialPasses()
{
    delete s_GrabShader;
    s_GrabShader = nullptr;
    // The slots hold IDs, not ownership, so clearing them forgets the textures without releasing
    // them to the pool.
    s_RenderTextures.clear();
    s_LastFrameCount = kNoFrame;
    s_LastCamera = 0;
    s_LastRenderTex = 0;
    s_LastRenderFace = -1;
    s_CurrentRenderTex = 0;
}

namespace specialpasses
{
RenderTexture* GetSizedTexture(const Facetlang::R2TPass& pass)
{
    const int slot = pass.GetTextureSlot();
    if (slot < 0)
        return nullptr;
    // Slots between the old end and the new one are filled with 0, meaning no texture yet: a first
    // use of slot 2 makes three entries.
    if (s_RenderTextures.size() <= static_cast<size_t>(slot))
        s_RenderTextures.resize(static_cast<size_t>(slot) + 1, 0);

    // Measured from the target active now, so callers must ask for the texture before they switch
    // targets.
    int targetWidth, targetHeight;
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        targetWidth = active->GetWidth();
        targetHeight = active->GetHeight();
    }
    else
    {
        targetWidth = GetScreenManager().GetWidth();
        targetHeight = GetScreenManager().GetHeight();
    }
    int width, height;
    pass.CalcTextureSize(targetWidth, targetHeight, width, height);

    RenderTexture* texture = FindRenderTexture(s_RenderTextures[slot]);
    // An unchanged size keeps the slot's texture: if 400 by 300 is wanted and held, it is returned
    // as it is, while a change to 512 by 300 goes on to swap it.
    if (texture != nullptr && texture->GetWidth() == width && texture->GetHeight() == height)
        return texture;
    RenderBufferManager::ReleaseTempBuffer(texture);
    texture = RenderBufferManager::GetTempBuffer(width, height, kDepthFormat24, kRTFormatARGB32, false, false);
    // Stored even when the pool gave none: the slot then holds 0 and the next call asks again.
    s_RenderTextures[slot] = IDOf(texture);
    return texture;
}

void SetScreenTexture(RenderTexture* texture, const char* propertyName)
{
    if (texture == nullptr || renderqueue::g_CurrentSlot == nullptr)
        return;
    Facetlang::TexEnv* environment = texture->SetGlobalProperty(Facetlang::FastPropertyName(propertyName));
    if (environment == nullptr)
        return;

    // Object space -> world -> camera -> clip, then clip [-1, 1] -> [0, 1].
    Matrix4x4f bias;
    // Scale and offset of 0.5 on x, y and z turn -1 into 0, 0 into 0.5 and 1 into 1. The offset
    // sits in the fourth column, so it is multiplied by w and survives the perspective divide.
    bias.SetIdentity();
    for (int i = 0; i < 3; i++)
    {
        bias.Get(i, i) = 0.5F;
        bias.Get(i, 3) = 0.5F;
    }
    Matrix4x4f objectToWorld;
    // Identity stands in for whatever is absent, be it the renderer or the camera, so the product
    // below is defined in each case.
    objectToWorld.SetIdentity();
    if (const BaseRenderer* renderer = renderqueue::GetCurrentRenderer())
        renderer->GetObjectToWorldMatrix(objectToWorld);
    Matrix4x4f projection, worldToCamera;
    projection.SetIdentity();
    worldToCamera.SetIdentity();
    if (const Camera* camera = GetCurrentCamera())
    {
        projection = camera->GetProjectionMatrix();
        worldToCamera = camera->GetWorldToCameraMatrix();
    }

    environment->SetTextureScale(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    // The rightmost matrix applies first, so the object-space positions generated by the next line
    // pass through world, camera and clip space before the bias.
    environment->SetTextureMatrix(bias * projection * worldToCamera * objectToWorld);
    environment->SetTexGen(kTexGenObject);
}

void DidClearAllTempRenderTextures()
{
    // These IDs name freed textures; with the slots empty, GetSizedTexture takes new ones instead
    // of finding or releasing the old.
    s_RenderTextures.clear();
}

void ApplyGrabPass(Facetlang::GrabPass& pass)
{
    if (renderqueue::g_CurrentSlot == nullptr)
        return;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;

    // Comes before the target switch, since the size may follow the active target.
    RenderTexture* texture = GetSizedTexture(pass);
    const int frame = GetFrameCount();
    const int camera = IDOf(GetCurrentCamera());
    // Either difference triggers a copy. In frame 7, camera 12 copies on its first grab and later
    // grabs reuse the result; camera 14 in the same frame copies again.
    if (frame != s_LastFrameCount || camera != s_LastCamera)
    {
        device->PushMVPMatrices();
        RenderTexture* previous = RenderTexture::GetActive();
        const int previousFace = RenderTexture::GetActiveFace();
        RenderTexture::SetActive(texture, -1);
        if (texture != nullptr && RenderTexture::GetActive() == texture)
        {
            static const float kGrabClearColor[4] = {0.0F, 1.0F, 0.0F, 0.0F};
            Facetlang::ClearBuffers(true, false, kGrabClearColor, 1.0F);
            PublishGrabSource(previous);
            LoadFullScreenOrthoMatrix();
            BlitWithGrabShader(*device);
        }
        // Runs whether or not the switch succeeded, and together with the pop leaves target, face
        // and matrices as the object's own drawing expects them.
        RenderTexture::SetActive(previous, previousFace);
        device->PopMVPMatrices();
        s_LastFrameCount = frame;
        s_LastCamera = camera;
    }
    // The pass being applied is this one, not the blit's.
    Facetlang::currentPass = &pass;

    if (texture == nullptr)
        return;
    pass.CalcBorderSize(texture->GetWidth());
    // Done on each application, not just after a copy, because the texture matrix depends on the
    // object being drawn.
    SetScreenTexture(texture, Facetlang::kFAPropGrabTexture);
}

bool BeginOffScreenPass(Facetlang::OffScreenPass& pass)
{
    RenderTexture* previous = RenderTexture::GetActive();
    const int previousFace = RenderTexture::GetActiveFace();
    // Fetched while the previous target is still active, as its size may set the texture's.
    RenderTexture* texture = GetSizedTexture(pass);
    RenderTexture::SetActive(texture, -1);
    if (texture == nullptr || RenderTexture::GetActive() != texture)
    {
        RenderTexture::SetActive(previous, previousFace);
        return false;
    }
    // Recorded after the switch has succeeded, so a refused pass leaves no trace. There is a
    // single record: passes must not nest, and each successful begin needs its end.
    s_LastRenderTex = IDOf(previous);
    s_LastRenderFace = previousFace;
    s_CurrentRenderTex = IDOf(texture);

    static const float kOffScreenClearColor[4] = {1.0F, 1.0F, 0.0F, 0.0F};
    // Gives both buffers a known start, as the clear at the end may skip colour, depth or both,
    // depending on the pass.
    Facetlang::ClearBuffers(true, true, kOffScreenClearColor, 1.0F);

    if (GfxDevice* device = GetGfxDevicePtr())
    {
        if (const Camera* camera = GetCurrentCamera())
        {
            device->SetProjectionMatrix(camera->GetProjectionMatrix().GetPtr(), camera->GetOrthographic());
            device->SetMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        }
    }

    float clearColor[4];
    pass.GetClearColor().get(clearColor);
    Facetlang::ClearBuffers(pass.GetClearsColor(), pass.GetClearsDepth(), clearColor, 1.0F);
    return true;
}

void EndOffScreenPass()
{
    // An ID of 0, or a target destroyed during the pass, gives null, which selects the screen. The
    // target is switched back before the off-screen texture is published for sampling.
    RenderTexture::SetActive(FindRenderTexture(s_LastRenderTex), s_LastRenderFace);
    SetScreenTexture(FindRenderTexture(s_CurrentRenderTex), Facetlang::kFAPropOffScreenTexture);
    s_LastRenderTex = 0;
    s_LastRenderFace = -1;
    s_CurrentRenderTex = 0;
}
} // namespace specialpasses
