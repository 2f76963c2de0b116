/*
 * Holds the sampling settings common to all textures and passes changes on. A setter stores its
 * value, ApplySettings sends the settings to the device, and the linked user records get the new
 * mip bias. Two file-wide settings affect all textures, so changing one goes through the textures
 * and re-applies or reloads them.
 */
#include "Runtime/Graphics/Texture.h"

#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Starts at 1, so a first SetAnisoLimit(1) returns early and leaves the limits in TextureSettings
// untouched.
int gAnisoSetting = 1;
int gMasterTextureLimit = 0;
} // namespace

Texture::Texture(ObjectCreationMode mode)
    : NamedObject(mode)
    , m_UVScale(1.0f, 1.0f)
    , m_TexelSize(1.0f, 1.0f)
{
    m_TextureSettings.Reset();
}

Texture::~Texture()
{
    // The records belong to the texture stages, so they are only unlinked here.
    m_Users.clear();
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), false);
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
    SetDirty();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
    SetDirty();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
    SetDirty();
}

void Texture::SetMipMapBias(float bias)
{
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
    SetDirty();
}

void Texture::AddUser(TextureUserRecord& user)
{
    // A new user gets the current values at once, and the raised counter makes the stage send its
    // state again.
    m_Users.push_back(user.node);
    user.uvScale = m_UVScale;
    user.mipBias = m_TextureSettings.m_MipBias;
    user.changeCount++;
}

void Texture::NotifyUVScaleChanged()
{
    for (UserList::iterator i = m_Users.begin(); i != m_Users.end(); ++i)
    {
        TextureUserRecord& user = **i;
        user.uvScale = m_UVScale;
        user.changeCount++;
    }
}

void Texture::NotifyMipBiasChanged()
{
    for (UserList::iterator i = m_Users.begin(); i != m_Users.end(); ++i)
    {
        TextureUserRecord& user = **i;
        user.mipBias = m_TextureSettings.m_MipBias;
        user.changeCount++;
    }
}

void Texture::SetAnisoLimit(int setting)
{
    if (gAnisoSetting == setting)
        return;
    gAnisoSetting = setting;
    if (setting == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (setting == 2)
        TextureSettings::SetAnisoLimits(9, 16);
    else
        TextureSettings::SetAnisoLimits(1, 16);

    // The limits are set by now, so re-applying each loaded texture's settings picks them up.
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetMasterTextureLimit(int levels)
{
    if (gMasterTextureLimit == levels)
        return;
    // Stored before the loop so that the uploads made by Reload already use the new limit.
    gMasterTextureLimit = levels;

    std::vector<int> textures;
    Object::FindAllDerivedObjects(ClassID(Texture), &textures);
    for (int instanceID : textures)
    {
        // Look each one up again: reloading one texture may unload or replace
        // another (a render texture's owner, say).
        if (Texture* texture = static_cast<Texture*>(ReadObjectFromPersistentManager(instanceID)))
            texture->Reload();
    }
}

int Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

IMPLEMENT_ABSTRACT_CLASS(Texture, nullptr, nullptr)
