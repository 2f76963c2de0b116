// Image filters between a camera and its target, the copy filter that puts
// the picture into a texture for materials that read it, script behaviours
// with OnRenderImage as filters, and the end-of-frame screenshot.

#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBlitCopyShader = "Shader \"Hidden/BlitCopy\" {\n"
                                    "\tSubShader { Pass {\n"
                                    " \t\tZTest Always Cull Off ZWrite Off\n"
                                    "\t\tSetTexture [_CopyTex] { combine texture }\t}}\n"
                                    "}";

// Screenshots larger than this on a side are taken for a broken window size
// rather than allocated.
const int kMaxScreenshotSide = 16384;

bool gRender2TextureRequired = false;

// Empty while nothing is queued.
std::string& ScreenshotPath()
{
    static std::string path;
    return path;
}

bool CanRenderImageFilters()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects];
}

bool IsRectangleTexture(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == kTexDimRect;
}

RenderTexture* GetFullScreenTempBuffer(int depthFormat)
{
    return RenderBufferManager::GetTempBuffer(-1, -1, depthFormat, kRTFormatARGB32, false, false);
}
} // namespace

// ---------------------------------------------------------------------------
// The copy filter

CameraCopyFilter& CameraCopyFilter::Get()
{
    // Never destroyed: cameras everywhere may still list it.
    static CameraCopyFilter* filter = new CameraCopyFilter();
    return *filter;
}

Torvu::Material* CameraCopyFilter::GetCopyMaterial()
{
    static PPtr<Torvu::Material> material;
    Torvu::Material* resolved = material;
    if (resolved == nullptr)
    {
        resolved = Torvu::Material::CreateMaterial(kBlitCopyShader, kHideAndDontSave);
        material = resolved;
    }
    return resolved;
}

void CameraCopyFilter::RenderImageFilter(RenderTexture* source, RenderTexture* destination)
{
    static Facetlang::FastPropertyName kCopyTex("_CopyTex");

    RenderTexture::SetActive(destination);
    if (source != nullptr)
        source->SetGlobalProperty(kCopyTex);
    else if (Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault))
        props->SetTexture(kCopyTex, nullptr);

    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    device->PushMVPMatrices();
    LoadFullScreenOrthoMatrix();
    if (Torvu::Material* material = GetCopyMaterial())
        material->SetPass(0);
    static const float kCorners[4][2] = {{0.0F, 0.0F}, {1.0F, 0.0F}, {1.0F, 1.0F}, {0.0F, 1.0F}};
    device->ImmediateBegin(kImmediateQuads);
    for (const float* corner : kCorners)
    {
        device->ImmediateTexCoordAll(corner[0], corner[1], 0.0F);
        device->ImmediateVertex(corner[0], corner[1], 0.1F);
    }
    device->ImmediateEnd();
    device->PopMVPMatrices();
}

// ---------------------------------------------------------------------------
// The chain

ImageFilters::~ImageFilters()
{
    Cleanup();
}

void ImageFilters::AddImageFilter(ImageFilter* filter)
{
    if (filter == nullptr)
        return;
    const int index = filter->GetImageFilterSortIndex();
    Filters::iterator position = m_Filters.end();
    while (position != m_Filters.begin())
    {
        Filters::iterator before = position - 1;
        if ((*before)->GetImageFilterSortIndex() <= index)
            break;
        position = before;
    }
    m_Filters.insert(position, filter);
}

void ImageFilters::RemoveImageFilter(ImageFilter* filter)
{
    Filters::iterator found = std::find(m_Filters.begin(), m_Filters.end(), filter);
    if (found != m_Filters.end())
        m_Filters.erase(found);
}

RenderTexture* ImageFilters::GetBuffer(int index) const
{
    AssertReturnMsg(index == 0 || index == 1, "Image filter buffer index out of range", nullptr);
    return m_Buffers[index];
}

void ImageFilters::Cleanup()
{
    for (PPtr<RenderTexture>& buffer : m_Buffers)
    {
        if (RenderTexture* texture = buffer)
            RenderBufferManager::ReleaseTempBuffer(texture);
        buffer = nullptr;
    }
}

void ImageFilters::Prepare(RenderTexture* target)
{
    if (!CanRenderImageFilters())
        return;
    Cleanup();

    CameraCopyFilter& copy = CameraCopyFilter::Get();
    if (!gRender2TextureRequired || target != nullptr)
    {
        if (m_Filters.size() == 1 && m_Filters.front() == &copy)
            m_Filters.clear();
    }
    else if (m_Filters.empty())
        m_Filters.push_back(&copy);

    const size_t count = m_Filters.size();
    if (count == 0)
        return;
    if (count == 1 || IsRectangleTexture(target))
    {
        m_Buffers[0] = GetFullScreenTempBuffer(kDepthFormat24);
        return;
    }
    // The camera draws into the buffer with depth (step 0); the steps in
    // between only need colour.
    const size_t withoutDepth = count % 2;
    m_Buffers[withoutDepth] = GetFullScreenTempBuffer(kDepthFormatNone);
    m_Buffers[1 - withoutDepth] = GetFullScreenTempBuffer(kDepthFormat24);
}

RenderTexture* ImageFilters::CalcSourceTexture(int step, RenderTexture* target) const
{
    const int count = static_cast<int>(m_Filters.size());
    if (step < 0 || step >= count)
        return target;
    const int buffer = ((count - step) + 1) % 2;
    if (buffer == 1 && IsRectangleTexture(target))
        return target;
    return m_Buffers[buffer];
}

bool ImageFilters::DoRender(RenderTexture* target, int ownerID)
{
    if (!CanRenderImageFilters())
        return true;
    // A script filter may add or remove filters (itself among them) from its
    // callback: the run goes over the chain as it was, with the textures
    // chosen for it, and skips filters that have left meanwhile.
    const Filters filters = m_Filters;
    std::vector<RenderTexture*> steps(filters.size() + 1);
    for (size_t i = 0; i < steps.size(); i++)
        steps[i] = CalcSourceTexture(static_cast<int>(i), target);
    for (size_t i = 0; i < filters.size(); i++)
    {
        if (std::find(m_Filters.begin(), m_Filters.end(), filters[i]) == m_Filters.end())
            continue;
        filters[i]->RenderImageFilter(steps[i], steps[i + 1]);
        // It may also have destroyed the camera, and this chain with it.
        if (ownerID != 0 && Object::IDToPointer(ownerID) == nullptr)
            return false;
    }
    return true;
}

void ImageFilters::SetRender2TextureRequired(bool required)
{
    gRender2TextureRequired = required;
}

bool ImageFilters::GetRender2TextureRequired()
{
    return gRender2TextureRequired;
}

// ---------------------------------------------------------------------------
// Screenshots

void QueueScreenshot(const std::string& path)
{
    ScreenshotPath() = path;
}

const std::string& GetQueuedScreenshotPath()
{
    return ScreenshotPath();
}

bool WriteScreenshotPNG(const ImageReference& rgba, const std::string& path)
{
    if (path.empty() || !rgba.IsValidImage())
        return false;
    Image rgb(rgba.GetWidth(), rgba.GetHeight(), kTexFormatRGB24);
    if (!rgb.IsValidImage())
        return false;
    rgb.BlitImage(rgba);
    return ConvertImageToPNGFile(rgb, path);
}

void UpdateCaptureScreenshot()
{
    std::string& queued = ScreenshotPath();
    if (queued.empty())
        return;
    // The request goes whatever happens below.
    const std::string path = queued;
    queued.clear();

    bool captured = false;
    const RenderManager* manager = GetRenderManagerPtr();
    GfxDevice* device = GetGfxDevicePtr();
    if (manager != nullptr && device != nullptr)
    {
        const Rectf& window = manager->GetWindowRect();
        const bool sane = window.width >= 1.0F && window.height >= 1.0F && window.width <= kMaxScreenshotSide &&
                          window.height <= kMaxScreenshotSide && std::fabs(window.x) <= kMaxScreenshotSide &&
                          std::fabs(window.y) <= kMaxScreenshotSide;
        if (sane)
        {
            const int width = static_cast<int>(window.width);
            const int height = static_cast<int>(window.height);
            Image image(width, height, kTexFormatRGBA32);
            if (image.IsValidImage() &&
                device->CaptureScreenshot(static_cast<int>(window.x), static_cast<int>(window.y), width, height,
                                          image.GetImageData()))
            {
                captured = true;
                WriteScreenshotPNG(image, path);
            }
        }
    }
    if (!captured)
        DebugStringToFile("Failed to capture screen shot", 0, __FILE__, __LINE__, kError);
}

// ---------------------------------------------------------------------------
// Script behaviours as filters

namespace
{
class ScriptImageFilter : public ImageFilter
{
public:
    explicit ScriptImageFilter(MonoBehaviour& behaviour)
        : m_Behaviour(behaviour)
    {
    }

    // The script may take itself out (and so free this adapter) from inside
    // the call: nothing of the adapter is touched after it.
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override
    {
        m_Behaviour.RenderImageFilter(source, destination);
    }
    int GetImageFilterSortIndex() override { return m_Behaviour.GetImageFilterSortIndex(); }

    // The camera whose chain holds the adapter (0: none).
    int camera = 0;

private:
    // Valid while the adapter lives: a destroyed behaviour takes its adapter
    // with it.
    MonoBehaviour& m_Behaviour;
};

// By instance ID, which is never reused, unlike an address.
std::map<int, std::unique_ptr<ScriptImageFilter>>& ScriptFilters()
{
    static std::map<int, std::unique_ptr<ScriptImageFilter>> filters;
    return filters;
}

Camera* AsCamera(Torvu::Component& component)
{
    return component.IsDerivedFrom(ClassID(Camera)) ? static_cast<Camera*>(&component) : nullptr;
}

// Out of its camera's chain (if that camera still exists), then freed.
void DropScriptImageFilter(int behaviourID)
{
    std::map<int, std::unique_ptr<ScriptImageFilter>>& filters = ScriptFilters();
    std::map<int, std::unique_ptr<ScriptImageFilter>>::iterator found = filters.find(behaviourID);
    if (found == filters.end())
        return;
    std::unique_ptr<ScriptImageFilter> filter = std::move(found->second);
    filters.erase(found);
    if (Camera* camera = PPtr<Camera>(filter->camera))
        camera->GetImageFilters().RemoveImageFilter(filter.get());
}
} // namespace

void AddScriptImageFilter(MonoBehaviour& behaviour, Torvu::Component& component)
{
    Camera* camera = AsCamera(component);
    if (camera == nullptr)
        return;
    DropScriptImageFilter(behaviour.GetInstanceID());
    std::unique_ptr<ScriptImageFilter>& filter = ScriptFilters()[behaviour.GetInstanceID()];
    filter.reset(new ScriptImageFilter(behaviour));
    filter->camera = camera->GetInstanceID();
    camera->GetImageFilters().AddImageFilter(filter.get());
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera)
{
    // The adapter knows its camera; the one passed is the behaviour's
    // current one, which is the same unless the game object changed.
    (void)camera;
    DropScriptImageFilter(behaviour.GetInstanceID());
}

void ScriptImageFilterDestroyed(MonoBehaviour& behaviour)
{
    DropScriptImageFilter(behaviour.GetInstanceID());
}

int GetScriptImageFilterCount()
{
    return static_cast<int>(ScriptFilters().size());
}
