/*
 * Ties a texture's stored size and format to a device object that Create makes and Release
 * destroys. SetActive is the path into drawing: it creates the object on demand, switches the
 * device to it, then sets the projection inversion and viewport to match, or falls back to the
 * screen. Size, format, cube and mip map setters refuse while the object exists, whereas
 * SetIsPowerOfTwo rebuilds it. The list of live textures, the active pointer and the on/off switch
 * are shared by all instances, so ReleaseAll and SetEnabled can act on every texture at once.
 */
#include "Runtime/Camera/RenderTexture.h"

#include <algorithm>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kCreateFailed[] = "RenderTexture.Create failed";
const char kNotPowerOfTwo[] = "RenderTexture.Create failed: width or height is not a power of two";
const char kNotPositive[] = "RenderTexture.Create failed: width & height must be larger than 0";
const char kBadCube[] = "RenderTexture.Create failed: cube maps must be power of two and width must match height";
const char kTooLarge[] = "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size";

// Every live render texture; constructors add, destructors remove. Never
// freed, so that a texture destroyed late in the process still finds it.
std::vector<RenderTexture*>& LiveTextures()
{
    static std::vector<RenderTexture*>* textures = new std::vector<RenderTexture*>();
    return *textures;
}

// Not owned; null stands for the screen. SetActive writes it after telling the device to switch,
// and Release clears it so that it does not outlive the texture's device object.
RenderTexture* gActiveTexture = nullptr;
bool gRenderTexturesEnabled = true;

// The largest power of two an int holds.
constexpr int kLargestPowerOfTwo = 1 << 30;

// A side of a power-of-two texture: the closest power of two, at least 1 and
// at most the largest one an int holds.
int PowerOfTwoSide(int side)
{
    // Also catches zero and negative sides, which the unsigned cast below would turn into huge
    // values: -1 would become 4294967295.
    if (side <= 1)
        return 1;
    // Sides from 1.5 x 2^30 upwards are closer to 2^31, which does not fit an int, so the result
    // is capped before rounding.
    if (side >= kLargestPowerOfTwo)
        return kLargestPowerOfTwo;
    return static_cast<int>(ClosestPowerOfTwo(static_cast<uint32_t>(side)));
}
} // namespace

RenderTexture::RenderTexture(ObjectCreationMode mode)
    : Texture(mode)
    , m_Width(256)
    , m_Height(256)
    , m_DepthFormat(kDepthFormat24)
    , m_ColorFormat(kRTFormatARGB32)
    , m_IsPowerOfTwo(false)
    , m_IsCubemap(false)
    , m_MipMap(false)
    , m_DeviceExtra(0)
{
    // Render textures are drawn into whole; repeating them is never wanted.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    LiveTextures().push_back(this);
}

RenderTexture::~RenderTexture()
{
    // The device object goes first, while this texture is still in the live list. If the texture
    // is active, Release also puts the screen back.
    Release();
    std::vector<RenderTexture*>& live = LiveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void RenderTexture::Reset()
{
    Super::Reset();
    m_Width = 256;
    m_Height = 256;
    m_DepthFormat = kDepthFormat24;
    m_ColorFormat = kRTFormatARGB32;
    m_IsPowerOfTwo = false;
    m_IsCubemap = false;
    m_MipMap = false;
    m_TextureSettings.Reset();
    // Set after the settings reset, so that the clamp chosen by the constructor is what remains.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);

    // The order of these steps matters: sides are made positive, then rounded, and only then is a
    // cube made square. No device object is made here; that waits for Create.
    m_Width = std::max(1, m_Width);
    m_Height = std::max(1, m_Height);
    if (m_IsPowerOfTwo)
    {
        m_Width = PowerOfTwoSide(m_Width);
        m_Height = PowerOfTwoSide(m_Height);
    }
    if (m_ColorFormat == kRTFormatDepth)
        m_MipMap = false;
    // The height copies the width after rounding, so the square side is still a power of two. A
    // power-of-two cube stored as 300 x 500 is rounded to 256 x 512 and ends as 256 x 256.
    if (m_IsCubemap)
        m_Height = m_Width;
    // Only power-of-two textures can repeat; depth textures are compared,
    // not tiled.
    if (!m_IsPowerOfTwo && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (m_ColorFormat == kRTFormatDepth)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;

    UpdateUVScaleAndTexelSize();
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored layout, so moving one changes how existing data is
    // read. The three bools are followed by an alignment before the settings. The device handle
    // and its extra value are not stored.
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_IsPowerOfTwo, "m_IsPowerOfTwo");
    transfer.Transfer(m_IsCubemap, "m_IsCubemap");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

TextureDimension RenderTexture::GetDimension() const
{
    // The cube flag wins over the power-of-two flag. Flat textures that are not power of two use
    // the rectangle target.
    if (m_IsCubemap)
        return kTexDimCUBE;
    return m_IsPowerOfTwo ? kTexDim2D : kTexDimRect;
}

void RenderTexture::ExtractImage(ImageReference* destination, int image) const
{
    // The pixels live on the device only; there is nothing to copy from.
    (void)destination;
    (void)image;
}

void RenderTexture::ApplySettings()
{
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), m_ColorFormat == kRTFormatDepth);
    NotifyMipBiasChanged();
}

void RenderTexture::UpdateUVScaleAndTexelSize()
{
    // Two ways of sampling: a 256 x 128 power-of-two texture gets texel size 1/256 by 1/128 and
    // scale 1, while a 640 x 480 one that is not, on a device using pixel coordinates, gets texel
    // size 1 and scale 640 by 480.
    const GfxDevice* device = GetGfxDevicePtr();
    const bool pixelCoords = device != nullptr && device->GetNPOTRenderTexturesUsePixelCoords();
    if (m_IsPowerOfTwo || !pixelCoords)
    {
        // A size not yet set (0 or less) counts as one texel.
        SetTexelSize(1.0F / static_cast<float>(std::max(1, m_Width)), 1.0F / static_cast<float>(std::max(1, m_Height)));
        SetUVScale(Vector2f(1.0F, 1.0F));
    }
    else
    {
        SetTexelSize(1.0F, 1.0F);
        SetUVScale(Vector2f(static_cast<float>(m_Width), static_cast<float>(m_Height)));
    }
}

// ---------------------------------------------------------------------------
// The device object

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures] && gRenderTexturesEnabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
        ReleaseAll();
    gRenderTexturesEnabled = enabled;
}

bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;

    GfxDevice* device = GetGfxDevicePtr();
    if (m_RenderTexture.IsValid() && device != nullptr)
        device->DestroyRenderTexture(m_RenderTexture);
    // The old object is given up before the checks, so a failure from here on leaves the texture
    // uncreated even if it had an object before.
    m_RenderTexture.Reset();
    m_DeviceExtra = 0;

    if (m_IsPowerOfTwo && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)))
    {
        ErrorStringObject(kNotPowerOfTwo, this);
        return false;
    }
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject(kNotPositive, this);
        return false;
    }
    if (m_IsCubemap && (!m_IsPowerOfTwo || m_Width != m_Height))
    {
        ErrorStringObject(kBadCube, this);
        return false;
    }
    const int maxSize = gGraphicsCaps.maxRenderTextureSize;
    // A side equal to the limit still fits.
    const bool fits = m_Width <= maxSize && m_Height <= maxSize;
    if (!fits)
    {
        // Cube maps and power-of-two textures are halved until they fit, each
        // side not below 4; a device whose limit is below 4 (or that has none)
        // can never fit them, so they fail like every other oversized texture.
        if ((!m_IsCubemap && !m_IsPowerOfTwo) || maxSize < 4)
        {
            ErrorStringObject(kTooLarge, this);
            return false;
        }
        // Both sides are halved together, which keeps the proportions until one reaches 4. With a
        // limit of 1024, 4096 x 8 becomes 2048 x 4 and then 1024 x 4. A side below 4 is raised to
        // 4. The loop ends because the limit is at least 4 here.
        while (m_Width > maxSize || m_Height > maxSize)
        {
            m_Width = std::max(4, m_Width / 2);
            m_Height = std::max(4, m_Height / 2);
        }
    }

    if (device != nullptr)
        m_RenderTexture = device->CreateRenderTexture(GetTextureID(), m_Width, m_Height, m_DepthFormat, m_IsPowerOfTwo,
                                                      m_IsCubemap, m_MipMap, m_ColorFormat, m_DeviceExtra);
    // Also reached without a device, since the handle was reset above.
    if (!m_RenderTexture.IsValid())
    {
        ErrorStringObject(kCreateFailed, this);
        return false;
    }
    // The sampling settings and UV scale follow the creation, because the halving may have changed
    // the size and the settings apply to the new object.
    ApplySettings();
    UpdateUVScaleAndTexelSize();
    return true;
}

void RenderTexture::Release()
{
    if (gActiveTexture == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", this);
        // The device is moved off this texture before its object is destroyed below.
        SetActive(nullptr);
        // A device that would not switch leaves no stale pointer behind.
        gActiveTexture = nullptr;
    }
    if (m_RenderTexture.IsValid())
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DestroyRenderTexture(m_RenderTexture);
        m_RenderTexture.Reset();
        m_DeviceExtra = 0;
    }
}

void RenderTexture::SetActive(RenderTexture* texture, int cubeFace)
{
    // A texture that cannot be used is replaced by null, so the caller ends up drawing on the
    // screen instead of getting an error back.
    if (!IsEnabled())
        texture = nullptr;
    else if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr;

    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // A default handle stands for the screen, so both cases share the comparison and the switch
    // below.
    const RenderTextureHandle handle = texture != nullptr ? texture->m_RenderTexture : RenderTextureHandle();
    if (device->GetActiveRenderTexture() == handle)
        return;

    device->SetActiveRenderTexture(handle, cubeFace);
    gActiveTexture = texture;
    if (texture != nullptr)
    {
        // Devices that do not store render textures upright need the projection inverted while
        // drawing into one.
        device->SetInvertProjectionMatrix(!device->GetRenderTexturesUpright());
        device->SetViewport(0, 0, texture->m_Width, texture->m_Height);
    }
    else
    {
        // The screen is never drawn flipped on this platform. The inversion
        // goes first: the window rectangle is flipped by it.
        device->SetInvertProjectionMatrix(false);
        int viewport[4] = {0, 0, 0, 0};
        if (const RenderManager* manager = GetRenderManagerPtr())
            RectfToViewport(manager->GetWindowRect(), viewport);
        FlipScreenRectIfNeeded(*device, viewport);
        device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

RenderTexture* RenderTexture::GetActive()
{
    return gActiveTexture;
}

int RenderTexture::GetActiveFace()
{
    const GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr ? device->GetActiveRenderFace() : -1;
}

void RenderTexture::ReleaseAll()
{
    // The screen is made active first, so that Release does not report the active texture as an
    // error.
    SetActive(nullptr);
    // Releasing never adds or removes live textures.
    for (RenderTexture* texture : LiveTextures())
        texture->Release();
}

// The reference is to the list itself, not a copy: creating or destroying a render texture while
// iterating over it invalidates the iteration.
const std::vector<RenderTexture*>& RenderTexture::GetLiveTextures()
{
    return LiveTextures();
}

// ---------------------------------------------------------------------------
// Settings

bool RenderTexture::RefuseWhileCreated(const char* message)
{
    // Setters call this before changing anything, so a refused call leaves the setting and the
    // device object in agreement.
    if (!m_RenderTexture.IsValid())
        return false;
    ErrorStringObject(message, this);
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    // The value is taken unchecked; a side of 0 or less is reported later, by Create.
    m_Width = width;
    UpdateUVScaleAndTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateUVScaleAndTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (RefuseWhileCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefuseWhileCreated("Changing format of render texture that is loaded not supported!"))
        return;
    m_ColorFormat = format;
}

void RenderTexture::SetIsCubemap(bool cube)
{
    if (RefuseWhileCreated("Setting cubemap mode of render texture that is loaded not supported!"))
        return;
    m_IsCubemap = cube;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhileCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    // Where the device cannot make mip maps for render textures the request is dropped silently,
    // and GetMipMap then answers false.
    m_MipMap = mipMap && gGraphicsCaps.canMipMapRenderTextures;
}

void RenderTexture::SetIsPowerOfTwo(bool pot)
{
    if (m_IsPowerOfTwo == pot)
        return;
    m_IsPowerOfTwo = pot;
    SetDirty();
    if (m_RenderTexture.IsValid())
    {
        // The new mode needs a new device object, and Create also refreshes the UV scale. Create
        // can refuse: a 300 x 200 texture switched to power of two is logged as an error and stays
        // uncreated.
        Release();
        Create();
    }
}

Facetlang::TexEnv* RenderTexture::SetGlobalProperty(const Facetlang::FastPropertyName& name)
{
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return nullptr;
    Facetlang::TexEnv* environment = sheet->SetTexture(name, this);
    // Callers that place the texture must set their matrix after this call, since it clears the
    // one in the entry.
    if (environment != nullptr)
        environment->ClearMatrix();
    return environment;
}

IMPLEMENT_CLASS(RenderTexture, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
