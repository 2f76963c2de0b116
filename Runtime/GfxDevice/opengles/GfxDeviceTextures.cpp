/*
 * Binds textures to units, sets their sampling parameters, runs postponed uploads and loads the
 * texture matrices before a draw. The cached unit state in m_State ties these together: SetTexture
 * and ClearTexture keep the bound name and the enabled flag, SetTextureTransform only records a
 * matrix and a generation mode, and BeforeDrawCall later turns those into GL matrices for the
 * enabled units. A texture with a postponed upload is filled by the first SetTexture that names
 * it, so that call can run a whole upload before it binds.
 */
#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Indexed by TextureWrapMode; -1 is a mode this device cannot sample with.
const int s_GLESWrapModes[kTexWrapCount] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, -1, -1, -1};
// Indexed by TextureFilterMode, for textures with mip maps.
const GLenum s_GLESMinFilters[kTexFilterCount] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                  GL_LINEAR_MIPMAP_LINEAR};

bool IsTextureUnit(int unit)
{
    return unit >= 0 && unit < kMaxSupportedTextureUnits;
}

// Sphere mapping from the eye-space normal: x and y from [-1, 1] to [0, 1], z dropped.
const GLfloat kSphereMapMatrix[16] = {0.5F, 0.0F, 0.0F, 0.0F, 0.0F, 0.5F, 0.0F, 0.0F,
                                      0.0F, 0.0F, 0.0F, 0.0F, 0.5F, 0.5F, 0.0F, 1.0F};
} // namespace

void GfxDevice::SetTexture(int unit, int textureID, TextureDimension dim, bool unused)
{
    AssertReturnMsg(IsTextureUnit(unit), "The graphics device has no texture unit of that index.");
    // This comes before the cache check because the upload may bind on unit 0 and change the
    // cached state that is checked below. It also runs when the texture is already bound on this
    // unit.
    if (!m_DeferredUploads.empty())
        RunDeferredTextureUpload(textureID);
    TextureUnitStateGLES& cached = m_State->textures[unit];
    // A matching name is not enough: ClearTexture switches the unit off but leaves the name in the
    // cache, so a cleared unit has to be enabled again.
    if (cached.enabled && cached.textureID == textureID)
    {
        m_Stats.AddSkippedStateChange(GfxDeviceStats::kStateChangeTexture);
        return;
    }
    // Every kind of texture binds as two-dimensional: the only kind there is here.
    ActivateTextureUnit(unit);
    gGL.glEnable(GL_TEXTURE_2D);
    gGL.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureID));
    m_Stats.AddStateChange(GfxDeviceStats::kStateChangeTexture);
    cached.textureID = textureID;
    cached.enabled = true;
}

void GfxDevice::ClearTexture(int unit)
{
    AssertReturnMsg(IsTextureUnit(unit), "The graphics device has no texture unit of that index.");
    TextureUnitStateGLES& cached = m_State->textures[unit];
    if (!cached.enabled)
    {
        m_Stats.AddSkippedStateChange(GfxDeviceStats::kStateChangeTexture);
        return;
    }
    ActivateTextureUnit(unit);
    gGL.glDisable(GL_TEXTURE_2D);
    // What the tag describes is no longer in effect, so the stage must be set up in full next
    // time.
    m_TextureStageTags[unit].identity = 0;
    m_Stats.AddStateChange(GfxDeviceStats::kStateChangeTexture);
    cached.enabled = false;
}

void GfxDevice::ActivateTextureUnit(int unit)
{
    gGL.glActiveTexture(GL_TEXTURE0 + unit);
}

// Makes no GL call. The values take effect at the next BeforeDrawCall, and only if the unit is
// enabled by then; of several calls before a draw, the last one counts.
void GfxDevice::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                    const float* matrix)
{
    AssertReturnMsg(IsTextureUnit(unit), "The graphics device has no texture unit of that index.");
    TextureUnitStateGLES& cached = m_State->textures[unit];
    cached.texGen = texGen;
    if (identity || matrix == nullptr)
        cached.textureMatrix.SetIdentity();
    else
        cached.textureMatrix = Matrix4x4f(matrix);
}

void GfxDevice::SetTextureBias(int unit, float bias)
{
    AssertReturnMsg(IsTextureUnit(unit), "The graphics device has no texture unit of that index.");
    TextureUnitStateGLES& cached = m_State->textures[unit];
    if (bias == cached.bias)
        return;
    gGL.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
    cached.bias = bias;
}

void GfxDevice::SetTextureBorder(int textureID, TextureDimension dim, const float* color)
{
    ErrorString("Texture borders are not supported by OpenGLES!");
}

void GfxDevice::SetTextureParams(int textureID, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
                                 int anisoLevel, bool hasMipMaps)
{
    SetTexture(0, textureID, dim, false);

    if (gGraphicsCaps.hasAnisoFilter)
    {
        // GL refuses an anisotropy below 1, which is what "no anisotropy" means.
        const int aniso = std::max(1, std::min(gGraphicsCaps.maxAnisoLevel, anisoLevel));
        // With a device maximum of 4, a level of 0 gives 1 and a level of 9 gives 4.
        gGL.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(aniso));
    }

    // A value outside the table is treated like an unsupported mode: it is logged and the texture
    // clamps to its edge.
    int glWrap = (wrap >= 0 && wrap < kTexWrapCount) ? s_GLESWrapModes[wrap] : -1;
    if (glWrap == -1)
    {
        ErrorString("Wrap mode not supported by OpenGLES!");
        glWrap = GL_CLAMP_TO_EDGE;
    }
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap);

    if (filter < 0 || filter >= kTexFilterCount)
        filter = kTexFilterBilinear;
    if (!hasMipMaps && filter == kTexFilterTrilinear)
        filter = kTexFilterBilinear;

    // Magnification never reads smaller mip levels, so only nearest and linear exist for it.
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
    GLenum minFilter;
    // A mip-map filter on a texture without a full set of levels makes it incomplete, and GL then
    // draws as if texturing were off on that unit. Textures without mip maps therefore get the
    // plain filters.
    if (hasMipMaps)
        minFilter = s_GLESMinFilters[filter];
    else
        minFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// GL counts a name as a texture only once it has been bound, so a name that was merely generated
// gives false.
bool GfxDevice::IsTextureCreated(int textureID) const
{
    return gGL.glIsTexture(static_cast<GLuint>(textureID)) == GL_TRUE;
}

void GfxDevice::DeferTextureUpload(int textureID, DeferredTextureUpload* upload, int ownerID)
{
    // Deferring the same texture again replaces the earlier callback and owner.
    m_DeferredUploads[textureID] = PendingTextureUpload{upload, ownerID};
}

void GfxDevice::DropDeferredTextureUpload(int textureID)
{
    m_DeferredUploads.erase(textureID);
}

// Takes the first entry afresh on each pass, because an upload may change the map and invalidate
// iterators. Each pass removes its own entry, so the loop ends unless uploads keep deferring
// others.
void GfxDevice::RunDeferredTextureUploads()
{
    // An upload drops the entries it makes (a scaled texture makes two).
    while (!m_DeferredUploads.empty())
        RunDeferredTextureUpload(m_DeferredUploads.begin()->first);
}

void GfxDevice::RunDeferredTextureUpload(int textureID)
{
    const auto found = m_DeferredUploads.find(textureID);
    if (found == m_DeferredUploads.end())
        return;
    // Copied because erasing invalidates the iterator. The entry must be gone before the callback
    // runs: binding this texture inside the upload comes back here through SetTexture and would
    // otherwise start the same upload again without end.
    const PendingTextureUpload pending = found->second;
    m_DeferredUploads.erase(found);

    // The upload binds on unit 0.
    TextureUnitStateGLES& zero = m_State->textures[0];
    const int boundID = zero.textureID;
    const bool boundEnabled = zero.enabled;
    pending.upload(pending.ownerID);
    // If unit 0 held texture 7 and the upload left 12 there, 7 is bound again below; if nothing
    // changed, no GL call is needed.
    if (zero.textureID == boundID && zero.enabled == boundEnabled)
        return;
    // A disabled unit samples nothing, whatever is bound there.
    ActivateTextureUnit(0);
    if (boundEnabled)
        gGL.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundID));
    else
        gGL.glDisable(GL_TEXTURE_2D);
    // For a unit that was off, GL may still have the uploaded texture bound while the cache names
    // the old one. That difference does not matter, because SetTexture binds again whenever the
    // cached unit is disabled.
    zero.textureID = boundID;
    zero.enabled = boundEnabled;
}

void GfxDevice::DeleteTexture(int textureID)
{
    // Without this, a later RunDeferredTextureUploads would call back for a texture that has been
    // deleted.
    m_DeferredUploads.erase(textureID);
    const GLuint name = static_cast<GLuint>(textureID);
    gGL.glDeleteTextures(1, &name);
    // GL can hand out a deleted name again. A unit still caching it would make SetTexture skip the
    // bind for the new texture.
    for (int unit = 0; unit < kMaxSupportedTextureUnits; ++unit)
    {
        if (m_State->textures[unit].textureID == textureID)
            m_State->textures[unit].Invalidate();
    }
}

void GfxDevice::UploadTextureCube(int textureID, const uint8_t* data, int size, int format, int mipCount)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDevice::UploadTexture3D(int textureID, const uint8_t* data, int width, int height, int depth, int format,
                                int mipCount)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

bool GfxDevice::IsPositionRequiredForTexGen(int unit) const
{
    if (!IsTextureUnit(unit))
        return false;
    const int texGen = m_State->textures[unit].texGen;
    // In these two modes the texture matrix works on object-space positions, so the vertex input
    // has to supply them as this unit's coordinates.
    return texGen == kTexGenObject || texGen == kTexGenEyeLinear;
}

bool GfxDevice::IsNormalRequiredForTexGen(int unit) const
{
    if (!IsTextureUnit(unit))
        return false;
    return m_State->textures[unit].texGen == kTexGenSphereMap;
}

void GfxDevice::BeforeDrawCall()
{
    SetTextureGenMatrices();
}

// OpenGL ES 1.1 has no texture-coordinate generation. The vertex input feeds
// object-space positions or normals as texture coordinates of the unit, and
// the texture matrix built here turns them into the generated coordinates.
void GfxDevice::SetTextureGenMatrices()
{
    bool switched = false;
    GLfloat modelView[16];
    for (int unit = 0; unit < kMaxSupportedTextureUnits; ++unit)
    {
        const TextureUnitStateGLES& cached = m_State->textures[unit];
        if (!cached.enabled)
            continue;
        // Read once per draw and only when some unit is enabled, since asking GL for state can be
        // slow.
        if (!switched)
            gGL.glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        ActivateTextureUnit(unit);
        gGL.glMatrixMode(GL_TEXTURE);
        switched = true;

        switch (cached.texGen)
        {
        // Either way the coordinates need only the unit's own matrix: the mesh's coordinates when
        // generation is off, object-space positions otherwise.
        case kTexGenDisabled:
        case kTexGenObject: gGL.glLoadMatrixf(cached.textureMatrix.GetPtr()); break;
        case kTexGenSphereMap:
        {
            GLfloat rotation[16];
            for (int i = 0; i < 16; ++i)
                rotation[i] = modelView[i];
            // Elements 12 to 14 hold the translation of a column-major matrix. Normals are
            // directions, so moving the object must not shift their coordinates.
            rotation[12] = rotation[13] = rotation[14] = 0.0F;
            // GL applies the matrix multiplied last first, so the normal is turned into eye space
            // and then mapped. A normal facing the viewer, (0, 0, 1), lands on the centre (0.5,
            // 0.5), and (0, 1, 0) on (0.5, 1). The unit's own texture matrix plays no part in this
            // mode.
            gGL.glLoadMatrixf(kSphereMapMatrix);
            gGL.glMultMatrixf(rotation);
            break;
        }
        case kTexGenEyeLinear:
            // Positions go to eye space through the model-view matrix first and then through the
            // unit's texture matrix; swapping the two calls would reverse that.
            gGL.glLoadMatrixf(cached.textureMatrix.GetPtr());
            gGL.glMultMatrixf(modelView);
            break;
        case kTexGenCubeReflect:
        case kTexGenCubeNormal:
            gGL.glLoadIdentity();
            ErrorString("TexGen cube modes are not supported by OpenGLES!");
            break;
        default: break;
        }
    }
    // Matrix calls act on the current mode, so leaving it at GL_TEXTURE would send later
    // model-view changes to a texture matrix.
    if (switched)
        gGL.glMatrixMode(GL_MODELVIEW);
}
