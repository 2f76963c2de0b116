#pragma once

#include <map>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Facetlang
{
// Names of the property's dimension as messages write them: 0 "NONE" to 6 "any".
const char* GetTextureDimensionName(int dimension);

// Property values by name: a shader's default and static sheets, each
// material's live sheet and the global sheets. Colours and vectors are both
// vectors. A matrix is stored with its four rows as vectors ("_M_0" to
// "_M_3"), which is how fixed-function combiners and programs read them.
class PropertySheet
{
public:
    struct TexEnvEntry
    {
        // Owned.
        TexEnv* texEnv;
        // The "<name>_TexelSize" vector while a rectangle texture is assigned,
        // else null. Points into this sheet's vector map.
        Vector4f* texelSize;
    };

    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, Matrix4x4f> Matrices;
    typedef std::map<FastPropertyName, TexEnvEntry> TexEnvs;

    PropertySheet() = default;
    // Each texture environment gets its own copy.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    virtual ~PropertySheet();

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, float x, float y, float z, float w);
    void SetVector(FastPropertyName name, const float value[4]);
    // A missing vector starts as (0, 0, 0, 0). `index` 0 to 3; others are ignored.
    void SetVectorIndexed(FastPropertyName name, int index, float value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);

    // Null when absent.
    const Matrix4x4f* GetMatrix(FastPropertyName name) const;
    TexEnv* GetTexEnv(FastPropertyName name) const;
    float* FindFloat(FastPropertyName name);
    const float* FindFloat(FastPropertyName name) const;
    Vector4f* FindColor(FastPropertyName name);
    const Vector4f* FindColor(FastPropertyName name) const;
    // 0 and (0, 0, 0, 0) when absent.
    float GetFloat(FastPropertyName name) const;
    Vector4f GetVector(FastPropertyName name) const;

    bool HasProperty(FastPropertyName name) const;

    // The environment of `name`, made with reset state when missing.
    TexEnv& GetOrCreateTexEnvProperty(FastPropertyName name);
    // A new environment from a declaration (replacing one of that name); a
    // rectangle texture property also gets its "_TexelSize" vector.
    TexEnv& AddTexEnv(FastPropertyName name, const TexEnvProperty& declaration);
    // Null clears the environment's texture. A texture of another dimension
    // than the declared one is logged and assigned anyway. Returns the
    // environment.
    TexEnv* SetTexture(FastPropertyName name, Texture* texture);
    TexEnv* SetTextureWithPlacement(FastPropertyName name, Texture* texture, float scaleX, float scaleY, float offsetX,
                                    float offsetY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureRotation(FastPropertyName name, float degrees);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value);

    // Copies every value of `other`; without `overwrite` only names this
    // sheet lacks.
    void AddSheet(const PropertySheet& other, bool overwrite);
    // Floats and vectors of `a`, blended towards `b` (0 where `b` lacks them)
    // by t, written into this sheet.
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorsMap() const { return m_Vectors; }
    const Matrices& GetMatricesMap() const { return m_Matrices; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }

protected:
    Vector4f& GetOrCreateVector(FastPropertyName name);
    // The "<name>_TexelSize" vector of a rectangle texture property, made as
    // (1, 1, 0, 0) when missing.
    Vector4f& GetOrCreateTexelSize(FastPropertyName name);
    // The four row names of a matrix name, interned on first use.
    static const FastPropertyName* GetMatrixRowNames(FastPropertyName matrixName);

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    TexEnvs m_TexEnvs;

private:
    TexEnv* AssignTexture(FastPropertyName name, Texture* texture, bool placement, float scaleX, float scaleY,
                          float offsetX, float offsetY, int errorLine);
};

// Properties every drawn object sets: written through cached entries instead
// of map lookups.
enum CommonMatrixProperty
{
    kCommonObject2World = 0,
    kCommonWorld2Object,
    kCommonObject2Light0,
    kCommonSpotlightProjectionMatrix0,
    kCommonSpotlightProjectionMatrixB0,
    kCommonMatrixCount
};

enum CommonColorProperty
{
    // 0 to 19: the rows of the common matrices (matrix * 4 + row).
    kCommonObjectSpaceCameraPos = 20,
    kCommonLightColor0,
    kCommonLightHackedDiffuse0,
    kCommonModelLightColor0,
    kCommonSpecularLightColor0,
    kCommonObjectSpaceLightPos0,
    kCommonObjectCenterModelLightColor0,
    kCommonPPLAmbient,
    kCommonSceneAmbient,
    kCommonMultiModelAmbient,
    kCommonMultiAmbient,
    kCommonModelAmbient,
    kCommonAddFog,
    kCommonMultiplyFog,
    kCommonColorCount
};

// Names of the common properties; valid after InitCommonProperties (run by
// InitFacetlang, and by the accessors on first use).
extern FastPropertyName kCommonMatrixProps[kCommonMatrixCount];
extern FastPropertyName kCommonColorProps[kCommonColorCount];
void InitCommonProperties();
// Forgets the matrix row names and the common names; they belong to the name
// table, which CleanupFacetlang frees.
void CleanupMatrixRowNames();

class GlobalPropertySheet : public PropertySheet
{
public:
    GlobalPropertySheet();
    // The cached entries of the copy point into the copy.
    GlobalPropertySheet(const GlobalPropertySheet& other);

    // Adds the colour as (1, 0, 0, 0) when missing.
    void AddCommonColor(int index);
    // Adds the matrix as identity when missing, with its four row colours.
    void AddCommonMatrix(int index);
    // Both need the property added first.
    void SetCommonColor(int index, const Vector4f& value);
    void SetCommonMatrix(int index, const Matrix4x4f& matrix);
    Vector4f* GetCommonColor(int index) const { return m_CommonColors[index]; }
    Matrix4x4f* GetCommonMatrix(int index) const { return m_CommonMatrices[index]; }

private:
    Vector4f* m_CommonColors[kCommonColorCount];
    Matrix4x4f* m_CommonMatrices[kCommonMatrixCount];
};

enum GlobalSheetIndex
{
    kGlobalSheetDefault = 0,
    kGlobalSheetLight = 1,
    kGlobalSheetCount = 2
};

// Slot 0 is made by InitFacetlang and owned here; slot 1 belongs to whoever
// set it (a light) and is only borrowed.
extern GlobalPropertySheet* g_GlobalProperties[kGlobalSheetCount];
GlobalPropertySheet* GetGlobalProperties(int index);
void SetGlobalProperties(int index, GlobalPropertySheet* sheet);
// Makes global sheet 0 with the common properties and the encoding
// constants, and puts in every built-in texture published so far.
void CreateDefaultGlobalSheet();
// Destroys sheet 0 and forgets slot 1.
void DestroyGlobalSheets();

// Routes the built-in textures into global sheet 0 as they are published.
void InstallBuiltinTexturePublishing();
void UninstallBuiltinTexturePublishing();
} // namespace Facetlang
