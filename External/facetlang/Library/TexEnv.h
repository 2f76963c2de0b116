#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/TexEnvProperty.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Facetlang
{
// The live state of one texture property in a property sheet: which texture
// it samples, how texture coordinates are generated and transformed, and the
// placement (scale, offset, rotation) scripts and materials give it.
//
// While it samples a texture object it sits in that texture's user list, so
// the texture's UV scale and mip bias changes reach it (and bump its change
// counter, which is what the per-unit cache of ApplyTexEnv compares).
class TexEnv
{
public:
    // Reset state: no texture, declared dimension "any".
    TexEnv();
    explicit TexEnv(const TexEnvProperty& property);
    // Everything but the instance number and the change counter; joins the
    // source's texture.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void Reset();

    // `textureName` 0 takes global sheet 0's texture under the default
    // texture name. A `textureID` naming a Texture object supplies the texel
    // scale and mip bias and is followed for changes.
    void SetTextureInfo(int textureID, int textureName, int dimension);
    // Samples a device texture that is no texture object (render targets of
    // special passes): plain texel scale, no bias, no user list.
    void OverrideTextureInfo(int textureName, float texelScaleX, float texelScaleY);

    void SetTexGen(int mode);
    // An explicit matrix replaces placement and matrix property alike.
    void SetTextureMatrix(const Matrix4x4f& matrix);
    void ClearMatrix();
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTextureRotation(float degrees);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(int index, float value);
    // matrix = rotation x (scale and offset).
    void CalculateFullMatrix();
    // The matrix property whose value the matrix comes from when applied (a
    // stage's "Matrix [name]"); -1: the environment's own matrix.
    void SetMatrixName(FastPropertyName name);
    void SetLightmapMode(bool on);

    // Binds the texture to `unit` and sends coordinate generation, matrix and
    // bias, unless the unit still holds exactly this environment's state.
    // `name` is the property the environment is applied for; its placement
    // goes to the program parameters of that name.
    void ApplyTexEnv(int unit, FastPropertyName name);

    // --- Reading back
    int GetDimension() const { return m_Dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    // Instance ID of the texture object; 0: none.
    int GetTextureID() const { return m_Texture; }
    // The device texture name; 0: none.
    int GetTextureName() const { return m_TextureName; }
    bool HasTexture() const { return m_TextureName != 0; }
    float GetTexelScaleX() const { return m_User.uvScale.x; }
    float GetTexelScaleY() const { return m_User.uvScale.y; }
    float GetMipBias() const { return m_User.mipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    float GetRotation() const { return m_Rotation; }
    // Scale x, scale y, offset x, offset y.
    const float* GetScaleAndOffset() const { return m_ScaleOffset; }
    float GetTextureScaleX() const { return m_ScaleOffset[0]; }
    float GetTextureScaleY() const { return m_ScaleOffset[1]; }
    float GetTextureOffsetX() const { return m_ScaleOffset[2]; }
    float GetTextureOffsetY() const { return m_ScaleOffset[3]; }
    // What the last ApplyTexEnv gave the device (after texel and lightmap scaling).
    const float* GetAppliedScaleAndOffset() const { return m_AppliedScaleOffset; }
    bool IsIdentity() const { return m_Identity; }
    bool GetLightmapMode() const { return m_LightmapMode; }
    int GetTexGen() const { return m_TexGen; }
    FastPropertyName GetDefaultTextureName() const { return m_DefaultTextureName; }
    FastPropertyName GetMatrixName() const { return m_MatrixName; }
    int GetInstanceNumber() const { return m_InstanceNumber; }
    // Grows with every change of the environment and of its texture's
    // scale or bias.
    int GetChangeCount() const { return m_ChangeCount + m_User.changeCount; }

    // Environments created so far (the source of instance numbers).
    static int s_CacheInstanceCounter;

private:
    void JoinTexture(int textureID);
    void LeaveTexture();

    int m_Dimension;
    int m_DeclaredDimension;
    int m_Texture;
    int m_TextureName;
    // Texel scale, mip bias, and the texture's own change count.
    TextureUserRecord m_User;
    Matrix4x4f m_Matrix;
    float m_Rotation;
    float m_ScaleOffset[4];
    float m_AppliedScaleOffset[4];
    bool m_Identity;
    bool m_LightmapMode;
    int m_TexGen;
    FastPropertyName m_DefaultTextureName;
    FastPropertyName m_MatrixName;
    int m_InstanceNumber;
    int m_ChangeCount;
};
} // namespace Facetlang
