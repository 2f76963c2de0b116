/*
 * Keeps the texture, coordinate generation and placement of one texture property and sends them to
 * a texture unit, skipping the transform when the unit already holds it. The setters store their
 * values, keep m_Matrix in step with scale, offset and rotation, and raise the change counter.
 * ApplyTexEnv compares that counter and the instance number with the unit's tag, so a setter that
 * failed to raise it would leave old state on the device. Joining a texture's user list lets that
 * texture update the scale and bias in m_User.
 */
#include "External/facetlang/Library/TexEnv.h"

#include <cmath>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/ScaleOffsetShaderParams.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/MathUtility.h"

namespace Facetlang
{
// Incremented before use, so the first environment gets 1 and 0 stays free to mean "matches no
// environment" in a unit's tag.
int TexEnv::s_CacheInstanceCounter = 0;

namespace
{
// Applies factor and add after the transform the row already holds, so the old offset is scaled
// too: a row with scale 3 and offset 0.5, given factor 2 and add 0.25, ends with scale 6 and
// offset 1.25.
void SetRow(float* matrix, int row, float factor, float add)
{
    // Column-major: row i is elements i, i + 4, i + 8, i + 12.
    matrix[row] *= factor;
    matrix[row + 4] *= factor;
    matrix[row + 8] *= factor;
    matrix[row + 12] = matrix[row + 12] * factor + add;
}

Texture* TextureFromID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // The ID may name no object, or one that is not a texture; both give null, and callers then
    // join no list.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Texture)))
        return nullptr;
    return static_cast<Texture*>(object);
}
} // namespace

TexEnv::TexEnv()
    : m_InstanceNumber(++s_CacheInstanceCounter)
    , m_ChangeCount(0)
{
    Reset();
}

// Only the declaration is taken over here. No texture is looked up: the default texture name is
// used by SetTextureInfo, and ApplyTexEnv picks a built-in texture if the name is still 0.
TexEnv::TexEnv(const TexEnvProperty& property)
    : m_Dimension(property.dimension)
    , m_DeclaredDimension(property.declaredDimension)
    , m_Texture(0)
    , m_TextureName(0)
    , m_Matrix(property.matrix)
    , m_Rotation(0.0F)
    , m_ScaleOffset{1.0F, 1.0F, 0.0F, 0.0F}
    , m_AppliedScaleOffset{1.0F, 1.0F, 0.0F, 0.0F}
    , m_Identity(!property.hasMatrix)
    , m_LightmapMode(property.lightmapMode)
    , m_TexGen(property.texGen)
    , m_DefaultTextureName(property.defaultTextureName)
    , m_MatrixName(property.matrixName)
    , m_InstanceNumber(++s_CacheInstanceCounter)
    , m_ChangeCount(0)
{
}

TexEnv::TexEnv(const TexEnv& other)
    : m_Dimension(other.m_Dimension)
    , m_DeclaredDimension(other.m_DeclaredDimension)
    , m_Texture(other.m_Texture)
    , m_TextureName(other.m_TextureName)
    , m_Matrix(other.m_Matrix)
    , m_Rotation(other.m_Rotation)
    , m_Identity(other.m_Identity)
    , m_LightmapMode(other.m_LightmapMode)
    , m_TexGen(other.m_TexGen)
    , m_DefaultTextureName(other.m_DefaultTextureName)
    , m_MatrixName(other.m_MatrixName)
    , m_InstanceNumber(++s_CacheInstanceCounter)
    , m_ChangeCount(0)
{
    m_User.uvScale = other.m_User.uvScale;
    m_User.mipBias = other.m_User.mipBias;
    for (int i = 0; i < 4; i++)
    {
        m_ScaleOffset[i] = other.m_ScaleOffset[i];
        m_AppliedScaleOffset[i] = other.m_AppliedScaleOffset[i];
    }
    // List membership decides, not m_Texture: OverrideTextureInfo leaves the list but keeps the
    // old ID, and joining by that ID would replace the overriding scale and bias copied above.
    if (other.m_User.node.IsInList())
    {
        if (Texture* texture = TextureFromID(m_Texture))
            texture->AddUser(m_User);
    }
}

TexEnv::~TexEnv()
{
    // The texture's user list must not keep pointing at a record that is about to be destroyed.
    LeaveTexture();
}

void TexEnv::Reset()
{
    m_DeclaredDimension = kTexDimAny;
    m_Texture = 0;
    m_TextureName = 0;
    m_Dimension = kTexDimNone;
    m_TexGen = kTexGenDisabled;
    // Leaving comes before the scale and bias are cleared, so the old texture no longer has a hold
    // on the record. The default texture name is not reset.
    LeaveTexture();
    m_User.uvScale = Vector2f(1.0F, 1.0F);
    m_User.mipBias = 0.0F;
    m_Matrix.SetIdentity();
    m_MatrixName = FastPropertyName();
    m_Identity = true;
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0F;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0F;
    for (int i = 0; i < 4; i++)
        m_AppliedScaleOffset[i] = m_ScaleOffset[i];
    m_Rotation = 0.0F;
    m_LightmapMode = false;
    // The counter grows instead of restarting, so a tag recorded before the reset does not match
    // afterwards.
    m_ChangeCount += 2;
}

void TexEnv::JoinTexture(int textureID)
{
    LeaveTexture();
    if (Texture* texture = TextureFromID(textureID))
        texture->AddUser(m_User);
}

void TexEnv::LeaveTexture()
{
    m_User.node.RemoveFromList();
}

void TexEnv::SetTextureInfo(int textureID, int textureName, int dimension)
{
    m_TextureName = textureName != 0 ? textureName : FindGlobalTexture(m_DefaultTextureName);
    // If the ID gives no texture object, nothing fills the record, so the scale falls back to 1
    // here and the bias to 0 after the join.
    m_User.uvScale = Vector2f(1.0F, 1.0F);
    m_Texture = textureID;
    m_Dimension = dimension;
    // Joining takes the texture's UV scale and mip bias into the record.
    JoinTexture(textureID);
    if (!m_User.node.IsInList())
        m_User.mipBias = 0.0F;
    m_ChangeCount++;
}

void TexEnv::OverrideTextureInfo(int textureName, float texelScaleX, float texelScaleY)
{
    // Without leaving first, a later change of the old texture could overwrite the scale and bias
    // given here.
    LeaveTexture();
    m_TextureName = textureName;
    m_User.uvScale = Vector2f(texelScaleX, texelScaleY);
    m_User.mipBias = 0.0F;
    m_ChangeCount++;
}

void TexEnv::SetTexGen(int mode)
{
    m_TexGen = mode;
    m_ChangeCount++;
}

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    m_MatrixName = FastPropertyName();
    m_Identity = false;
    m_ChangeCount++;
}

void TexEnv::ClearMatrix()
{
    m_Matrix.SetIdentity();
    m_MatrixName = FastPropertyName();
    m_Identity = true;
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0F;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0F;
    m_Rotation = 0.0F;
    m_ChangeCount++;
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Values within tolerance of 1 are snapped to exactly 1. m_Identity is left alone in that case
    // rather than set, because an offset or rotation may still be in effect; only ClearMatrix and
    // Reset set it again.
    if (CompareApproximately(x, 1.0F) && CompareApproximately(y, 1.0F))
    {
        x = 1.0F;
        y = 1.0F;
    }
    else
    {
        m_Identity = false;
    }
    m_ScaleOffset[0] = x;
    m_ScaleOffset[1] = y;
    // Without rotation, scale sits alone on the diagonal and can be written directly. With
    // rotation it is mixed into the 2x2 block, which has to be rebuilt.
    if (m_Rotation == 0.0F)
    {
        m_Matrix.Get(0, 0) = x;
        m_Matrix.Get(1, 1) = y;
    }
    else
    {
        CalculateFullMatrix();
    }
    m_ChangeCount++;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (CompareApproximately(x, 0.0F) && CompareApproximately(y, 0.0F))
    {
        x = 0.0F;
        y = 0.0F;
    }
    else
    {
        // As with the scale, this flag is only lowered here, since the scale may differ from 1
        // even when the offset is zero.
        m_Identity = false;
    }
    m_ScaleOffset[2] = x;
    m_ScaleOffset[3] = y;
    if (m_Rotation == 0.0F)
        m_Matrix.SetPosition(Vector3f(x, y, 0.0F));
    else
        CalculateFullMatrix();
    m_ChangeCount++;
}

void TexEnv::SetTextureRotation(float degrees)
{
    m_Rotation = degrees;
    m_Identity = false;
    CalculateFullMatrix();
    m_ChangeCount++;
}

void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    // An index outside 0 to 3 is ignored and leaves the change counter as it was.
    if (index < 0 || index > 3)
        return;
    m_ScaleOffset[index] = value;
    m_Identity = false;
    if (m_Rotation == 0.0F)
    {
        m_Matrix.Get(0, 0) = m_ScaleOffset[0];
        m_Matrix.Get(1, 1) = m_ScaleOffset[1];
        m_Matrix.Get(0, 3) = m_ScaleOffset[2];
        m_Matrix.Get(1, 3) = m_ScaleOffset[3];
    }
    else
    {
        CalculateFullMatrix();
    }
    m_ChangeCount++;
}

void TexEnv::CalculateFullMatrix()
{
    const double angle = m_Rotation / 360.0 * 2.0 * M_PI;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));

    // The 2x2 block is rebuilt whole: taking its off-diagonal entries from
    // the previous matrix would compound an earlier rotation into this one.
    Matrix4x4f scaleOffset = m_Matrix;
    scaleOffset.Get(0, 1) = 0.0F;
    scaleOffset.Get(1, 0) = 0.0F;
    scaleOffset.Get(0, 0) = m_ScaleOffset[0];
    scaleOffset.Get(1, 1) = m_ScaleOffset[1];
    scaleOffset.Get(0, 3) = m_ScaleOffset[2];
    scaleOffset.Get(1, 3) = m_ScaleOffset[3];

    Matrix4x4f rotation;
    rotation.Get(0, 0) = c;
    rotation.Get(0, 1) = s;
    rotation.Get(1, 0) = -s;
    rotation.Get(1, 1) = c;

    // Rotation is applied after scale and offset, so the offset turns too: at 90 degrees c is 0
    // and s is 1, and an offset of (0.5, 0) ends up as (0, -0.5) in the matrix.
    rotation *= scaleOffset;
    m_Matrix = rotation;
    m_ChangeCount++;
}

void TexEnv::SetMatrixName(FastPropertyName name)
{
    m_MatrixName = name;
    m_ChangeCount++;
}

void TexEnv::SetLightmapMode(bool on)
{
    m_LightmapMode = on;
    m_ChangeCount++;
}

void TexEnv::ApplyTexEnv(int unit, FastPropertyName name)
{
    GfxDevice& device = GetGfxDevice();

    // The built-in texture's name is stored, so later applies skip this block. If there is none,
    // the name stays 0 and the block runs on each apply, raising the counter so that the tag check
    // below fails.
    if (m_TextureName == 0)
    {
        int dimension = m_DeclaredDimension;
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
        // A device without cube, volume or rectangle textures has no default
        // for them; the unit then stays without a texture.
        if (Texture* fallback = builtintex::GetDefaultTexture(dimension))
            m_TextureName = fallback->GetTextureID();
        m_Dimension = dimension;
        m_ChangeCount++;
    }

    int textureName = m_TextureName;
    // The lightmap replaces the bound texture only for this call; m_TextureName keeps the
    // environment's own. Binding happens before the tag check because the current lightmap can
    // change without touching the change counter.
    if (m_LightmapMode && GetCurrentLightmapTexture() != 0)
        textureName = GetCurrentLightmapTexture();
    const TextureDimension dimension = static_cast<TextureDimension>(m_Dimension);
    if (textureName != 0)
        device.SetTexture(unit, textureName, dimension, false);
    else
        device.ClearTexture(unit);

    GfxDevice::StateTag& tag = device.GetTextureStageTag(unit);
    // Both numbers must match: a tag of instance 5 at count 12 fails for another environment, and
    // also for instance 5 once its count is 13. The placement is still sent on a match, because
    // the tag says nothing about which property name it was last sent for.
    if (tag.identity == m_InstanceNumber && tag.version == GetChangeCount())
    {
        device.ActivateTextureUnit(unit);
        GetScaleOffsetShaderParams().SetValue(name, m_AppliedScaleOffset);
        return;
    }

    Matrix4x4f matrix;
    bool identity;
    // Set when what is sent depends on state outside the environment; the
    // unit's tag then matches nothing, so the next apply sends it again.
    bool sendEveryTime = false;
    float scaleOffset[4] = {m_ScaleOffset[0], m_ScaleOffset[1], m_ScaleOffset[2], m_ScaleOffset[3]};
    if (!m_MatrixName.IsValid())
    {
        matrix = m_Matrix;
        identity = m_Identity;
    }
    else
    {
        // A matrix property may change behind the environment's back (a
        // camera or light writes it), so it is sent every time.
        if (currentShader != nullptr)
            matrix = currentShader->GetMatrix(m_MatrixName);
        // The property's value is not inspected, so it can't be reported as identity.
        identity = false;
        sendEveryTime = true;
    }

    const float texelX = m_User.uvScale.x;
    const float texelY = m_User.uvScale.y;
    // With a texel scale of 0.5, a texture scale of 2 is sent as 1. The local copies are changed,
    // not the members, so the factor does not build up over repeated applies.
    if (texelX != 1.0F || texelY != 1.0F)
    {
        SetRow(matrix.GetPtr(), 0, texelX, 0.0F);
        SetRow(matrix.GetPtr(), 1, texelY, 0.0F);
        scaleOffset[0] *= texelX;
        scaleOffset[1] *= texelY;
        identity = false;
    }

    if (m_LightmapMode)
    {
        const Vector4f& st = GetCurrentLightmapST();
        if (st.x != 1.0F || st.y != 1.0F || st.z != 0.0F || st.w != 0.0F)
        {
            SetRow(matrix.GetPtr(), 0, st.x, st.z);
            SetRow(matrix.GetPtr(), 1, st.y, st.w);
            scaleOffset[0] *= st.x;
            scaleOffset[1] *= st.y;
            scaleOffset[2] += st.z;
            scaleOffset[3] += st.w;
            identity = false;
            sendEveryTime = true;
        }
    }

    // The version is read after the default texture step, which may have raised the counter; an
    // earlier value would make the next apply send everything again.
    tag.identity = sendEveryTime ? 0 : m_InstanceNumber;
    tag.version = GetChangeCount();

    device.ActivateTextureUnit(unit);
    device.SetTextureTransform(unit, dimension, static_cast<TexGenMode>(m_TexGen), identity, matrix.GetPtr());
    // Kept for the early return above, which sends these values without working them out again.
    for (int i = 0; i < 4; i++)
        m_AppliedScaleOffset[i] = scaleOffset[i];
    GetScaleOffsetShaderParams().SetValue(name, m_AppliedScaleOffset);
    device.SetTextureBias(unit, m_User.mipBias);
}
} // namespace Facetlang
