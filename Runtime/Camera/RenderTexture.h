#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

#include <vector>

namespace Facetlang
{
struct FastPropertyName;
class TexEnv;
} // namespace Facetlang

// Depth buffer of a render texture, as stored: none, 16 bits, 24 bits.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

// Colour layout of a render texture; 1 is a depth texture.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1
};

// A texture that cameras and passes draw into. The device makes the GL
// object on demand (Create, or SetActive of a texture without one); a device
// that makes none leaves every render texture uncreated and drawing on the
// screen, while the asset, its stored form and its settings behave as usual.
class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
public:
    DECLARE_OBJECT_SERIALIZE()

    explicit RenderTexture(ObjectCreationMode mode);
    ~RenderTexture() override;

    // Makes stored settings consistent: sides at least 1, power-of-two
    // textures at the nearest power (the larger on a tie), cube maps square,
    // depth textures without mip maps and clamped, no repeat wrap unless
    // power of two.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Texture
    TextureDimension GetDimension() const override;
    // The pixels live on the device only: leaves the destination as it is.
    void ExtractImage(ImageReference* destination, int image = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    void ApplySettings() override;
    void Reload() override {}

    // Render textures are on when the device supports them and the switch
    // is set. Switching off makes the screen active and releases them all.
    static bool IsEnabled();
    static void SetEnabled(bool enabled);

    // False, with the reason logged, when the device cannot make it. Cube
    // maps and power-of-two textures larger than the device allows are
    // halved until they fit (sides not below 4), changing the stored size.
    bool Create();
    void Release();
    bool IsCreated() const { return m_RenderTexture.IsValid(); }

    // None is the screen. A texture without a device object is created
    // first; one that cannot be created leaves the screen active.
    static void SetActive(RenderTexture* texture, int cubeFace = -1);
    static RenderTexture* GetActive();
    static int GetActiveFace();
    static void ReleaseAll();

    // Each is refused with a logged error while the device object exists.
    void SetWidth(int width);
    int GetWidth() const { return m_Width; }
    void SetHeight(int height);
    int GetHeight() const { return m_Height; }
    void SetDepthFormat(int format);
    int GetDepthFormat() const { return m_DepthFormat; }
    void SetColorFormat(int format);
    int GetColorFormat() const { return m_ColorFormat; }
    void SetIsCubemap(bool cube);
    bool GetIsCubemap() const { return m_IsCubemap; }
    void SetMipMap(bool mipMap);
    bool GetMipMap() const { return m_MipMap; }
    void SetIsPowerOfTwo(bool pot);
    bool GetIsPowerOfTwo() const { return m_IsPowerOfTwo; }

    // Publishes the texture in the global property sheet under `name` and
    // clears that entry's texture matrix. Returns the entry (null without a
    // global sheet) for callers that place the texture themselves.
    Facetlang::TexEnv* SetGlobalProperty(const Facetlang::FastPropertyName& name);

    // Power-of-two textures (and every texture on a device that samples them
    // in the unit square) get UV scale 1 and a texel size of one over the
    // size; the others are sampled in pixels.
    void UpdateUVScaleAndTexelSize();

    RenderTextureHandle GetDeviceHandle() const { return m_RenderTexture; }

    // Every live render texture, in order of creation.
    static const std::vector<RenderTexture*>& GetLiveTextures();

private:
    // Logs the refusal and answers true while the device object exists.
    bool RefuseWhileCreated(const char* message);

    // Stored fields, in stored order (the depth format before the colour
    // format), then the texture settings after an alignment.
    int m_Width;
    int m_Height;
    int m_DepthFormat;
    int m_ColorFormat;
    bool m_IsPowerOfTwo;
    bool m_IsCubemap;
    bool m_MipMap;
    RenderTextureHandle m_RenderTexture;
    // What the device hands back with the object and wants again with it.
    int m_DeviceExtra;
};
