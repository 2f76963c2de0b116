#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"

class ImageReference;

// What a texture keeps current in a texture stage that samples it. The stage
// embeds one record and links it into the texture's user list (Texture::AddUser)
// while it references the texture; the texture writes its UV scale and mip
// bias into the record and bumps the change counter, from which the stage
// knows to send its state again. A record unlinks itself when it dies.
struct TextureUserRecord
{
    TextureUserRecord()
        : node(this)
    {
    }
    TextureUserRecord(const TextureUserRecord&) = delete;
    TextureUserRecord& operator=(const TextureUserRecord&) = delete;

    ListNode<TextureUserRecord> node;
    Vector2f uvScale = Vector2f(1.0f, 1.0f);
    float mipBias = 0.0f;
    int changeCount = 0;
};

// Abstract base of every texture asset (2D, cube, volume, rectangle, render
// textures). Its GL texture name is its instance ID; a texture that keeps a
// second, unscaled copy on the device names it instance ID + 1.
//
// Two knobs act on every texture at once: the anisotropic filtering setting
// and the master texture limit (mip levels skipped on upload). The quality
// settings set both (InstallTextureQualityHooks) and so can scripts.
class Texture : public NamedObject
{
    REGISTER_DERIVED_CLASS(Texture, NamedObject)
public:
    typedef List<ListNode<TextureUserRecord>> UserList;

    explicit Texture(ObjectCreationMode mode);
    virtual ~Texture();

    // In slot order, after those of NamedObject.
    virtual TextureDimension GetDimension() const = 0;
    // Copies image `image` into `destination`, scaled to its size.
    virtual void ExtractImage(ImageReference* destination, int image = 0) const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetUnscaledGLTextureName() const { return GetInstanceID(); }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    // Sends the settings to the device and tells the users the mip bias.
    virtual void ApplySettings();
    virtual bool HasMipMap() const { return false; }
    // Deletes the device copy and uploads again (after a master texture limit change).
    virtual void Reload() = 0;

    int GetTextureID() const { return GetInstanceID(); }

    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettings() { return m_TextureSettings; }

    // Each stores, re-applies and marks the texture changed only when the
    // value differs; the mip bias always does.
    void SetFilterMode(int mode);
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    void SetAnisoLevel(int level);
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    void SetMipMapBias(float bias);
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }

    // The scale texture coordinates need for this texture (render textures
    // drawn into part of a larger surface) and the size of one device texel.
    const Vector2f& GetUVScale() const { return m_UVScale; }
    const Vector2f& GetTexelSize() const { return m_TexelSize; }
    float GetTexelSizeX() const { return m_TexelSize.x; }
    float GetTexelSizeY() const { return m_TexelSize.y; }

    void AddUser(TextureUserRecord& user);
    void RemoveUser(TextureUserRecord& user) { user.node.RemoveFromList(); }
    const UserList& GetUsers() const { return m_Users; }
    void NotifyUVScaleChanged();
    void NotifyMipBiasChanged();

    // 0 anisotropy off, 2 forced on (9..16), anything else per texture (1..16).
    // A change re-applies the settings of every loaded texture.
    static void SetAnisoLimit(int setting);
    static int GetAnisoLimit();
    // Mip levels every upload skips. A change reloads every texture, loading
    // those not in memory from their files.
    static void SetMasterTextureLimit(int levels);
    static int GetMasterTextureLimit();

protected:
    void SetUVScale(const Vector2f& scale)
    {
        m_UVScale = scale;
        NotifyUVScaleChanged();
    }
    void SetTexelSize(float x, float y) { m_TexelSize = Vector2f(x, y); }

    TextureSettings m_TextureSettings;
    Vector2f m_UVScale;
    Vector2f m_TexelSize;

private:
    UserList m_Users;
};
