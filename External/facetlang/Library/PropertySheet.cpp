/*
 * Keeps shader property values in maps keyed by interned name, and gives per-draw values a faster
 * path that writes through cached pointers. Matrices are written twice, whole and as four row
 * vectors, so row names must be built the same way wherever they are made. Cached pointers and
 * texel-size pointers aim into the sheet's own std::map nodes, which stay put when other entries
 * are inserted; the code here erases none. Common names must be interned before a common entry is
 * added. Built-in textures reach global sheet 0 from the published list when the sheet is created,
 * and through the publishing service afterwards.
 */
#include "External/facetlang/Library/PropertySheet.h"

#include <array>
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace Facetlang
{
// These hold usable names only after InitCommonProperties has run. In kCommonColorProps the first
// 20 entries are matrix row names, so the row 2 name of matrix 1 sits at 1 * 4 + 2 = 6.
FastPropertyName kCommonMatrixProps[kCommonMatrixCount];
FastPropertyName kCommonColorProps[kCommonColorCount];
GlobalPropertySheet* g_GlobalProperties[kGlobalSheetCount] = {nullptr, nullptr};

namespace
{
const char* const kCommonMatrixNames[kCommonMatrixCount] = {
    "_Object2World", "_World2Object", "_Object2Light0", "_SpotlightProjectionMatrix0", "_SpotlightProjectionMatrixB0"};
// The order must follow CommonColorProperty from kCommonObjectSpaceCameraPos on, because
// InitCommonProperties pairs entry i - 20 with enum value i. A new colour needs both an enum value
// and a name at the same position.
const char* const kCommonColorNames[kCommonColorCount - 20] = {"_ObjectSpaceCameraPos",
                                                               "_LightColor0",
                                                               "_LightHackedDiffuse0",
                                                               "_ModelLightColor0",
                                                               "_SpecularLightColor0",
                                                               "_ObjectSpaceLightPos0",
                                                               "_ObjectCenterModelLightColor0",
                                                               "_PPLAmbient",
                                                               "_SceneAmbient",
                                                               "_MultiModelAmbient",
                                                               "_MultiAmbient",
                                                               "_ModelAmbient",
                                                               "_AddFog",
                                                               "_MultiplyFog"};

// Cleared together with the row names, so that the next InitCommonProperties interns the common
// names again in the new name table.
bool s_CommonPropertiesReady = false;

// Row names by matrix name index. Indices are only meaningful for the name
// table they came from, so this is dropped together with it.
typedef std::map<int, std::array<FastPropertyName, 4>> MatrixRowNames;
MatrixRowNames* s_MatrixProps = nullptr;

// Indexed directly by dimension number, so the seven entries must keep the order of the dimension
// constants, from 0 to kTexDimAny.
const char* const kDimensionNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "2D rectangle", "any"};

FastPropertyName TexelSizeName(FastPropertyName name)
{
    return FastPropertyName((std::string(name.GetName()) + "_TexelSize").c_str());
}

// Elements of one row lie four apart in the matrix. Row 1, for example, takes elements 1, 5, 9 and
// 13.
void WriteRows(Vector4f* rows[4], const Matrix4x4f& matrix)
{
    for (int row = 0; row < 4; row++)
        rows[row]->Set(matrix[row], matrix[row + 4], matrix[row + 8], matrix[row + 12]);
}
} // namespace

const char* GetTextureDimensionName(int dimension)
{
    if (dimension < 0 || dimension > kTexDimAny)
        return "unknown";
    return kDimensionNames[dimension];
}

// Sheets filled before this call still have keys from the old name table, so they should not be
// looked up with names interned later. Deleting is harmless when no matrix was ever set, as the
// pointer is then null.
void CleanupMatrixRowNames()
{
    delete s_MatrixProps;
    s_MatrixProps = nullptr;
    s_CommonPropertiesReady = false;
}

void InitCommonProperties()
{
    if (s_CommonPropertiesReady)
        return;
    s_CommonPropertiesReady = true;
    for (int i = 0; i < kCommonMatrixCount; i++)
    {
        kCommonMatrixProps[i].SetName(kCommonMatrixNames[i]);
        for (int row = 0; row < 4; row++)
        {
            // The longest text, "_SpotlightProjectionMatrixB0_3", has 30 characters, so 64 leaves
            // ample room. The "_%d" ending must match the one GetMatrixRowNames builds; otherwise
            // SetMatrix and SetCommonMatrix would write different vectors for the same matrix.
            char text[64];
            std::snprintf(text, sizeof(text), "%s_%d", kCommonMatrixNames[i], row);
            kCommonColorProps[i * 4 + row].SetName(text);
        }
    }
    for (int i = kCommonObjectSpaceCameraPos; i < kCommonColorCount; i++)
        kCommonColorProps[i].SetName(kCommonColorNames[i - kCommonObjectSpaceCameraPos]);
}

// --- PropertySheet

PropertySheet::PropertySheet(const PropertySheet& other)
    : m_Floats(other.m_Floats)
    , m_Vectors(other.m_Vectors)
    , m_Matrices(other.m_Matrices)
{
    // The environments are copied one by one because a plain map copy would leave two sheets
    // deleting the same TexEnv.
    for (TexEnvs::const_iterator i = other.m_TexEnvs.begin(); i != other.m_TexEnvs.end(); ++i)
    {
        TexEnvEntry entry = {new TexEnv(*i->second.texEnv), nullptr};
        // The other sheet's pointer aims into its own map, so it is looked up again here. The
        // initialiser list has already copied the vectors, so this finds the copied size and does
        // not make a new one.
        if (i->second.texelSize != nullptr)
            entry.texelSize = &GetOrCreateVector(TexelSizeName(i->first));
        m_TexEnvs.insert(std::make_pair(i->first, entry));
    }
}

// Only the environments are deleted. A texelSize pointer aims into m_Vectors, which frees its own
// entries.
PropertySheet::~PropertySheet()
{
    for (TexEnvs::iterator i = m_TexEnvs.begin(); i != m_TexEnvs.end(); ++i)
        delete i->second.texEnv;
}

Vector4f& PropertySheet::GetOrCreateVector(FastPropertyName name)
{
    return m_Vectors[name];
}

Vector4f& PropertySheet::GetOrCreateTexelSize(FastPropertyName name)
{
    // The insert leaves an existing entry alone and returns it, so a size already measured from a
    // texture survives a second call.
    return m_Vectors.insert(std::make_pair(TexelSizeName(name), Vector4f(1.0F, 1.0F, 0.0F, 0.0F))).first->second;
}

// The cache is keyed by name index, so the strings are built once for each matrix name and later
// SetMatrix calls only do a lookup. The returned array of four stays valid until
// CleanupMatrixRowNames.
const FastPropertyName* PropertySheet::GetMatrixRowNames(FastPropertyName matrixName)
{
    if (s_MatrixProps == nullptr)
        s_MatrixProps = new MatrixRowNames();
    MatrixRowNames::iterator found = s_MatrixProps->find(matrixName.index);
    if (found == s_MatrixProps->end())
    {
        std::array<FastPropertyName, 4> rows;
        const std::string base = matrixName.GetName();
        for (int row = 0; row < 4; row++)
            rows[row].SetName(base + "_" + std::to_string(row));
        found = s_MatrixProps->insert(std::make_pair(matrixName.index, rows)).first;
    }
    return found->second.data();
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    m_Floats[name] = value;
}

void PropertySheet::SetVector(FastPropertyName name, float x, float y, float z, float w)
{
    m_Vectors[name].Set(x, y, z, w);
}

void PropertySheet::SetVector(FastPropertyName name, const float value[4])
{
    m_Vectors[name].Set(value[0], value[1], value[2], value[3]);
}

void PropertySheet::SetVectorIndexed(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    // operator[] makes a missing vector (0, 0, 0, 0).
    m_Vectors[name][index] = value;
}

// Both forms are written so that GetMatrix and readers of the rows agree. For a matrix "_M", the
// vector "_M_2" receives elements 2, 6, 10 and 14. Writing a row vector directly does not change
// the stored matrix.
void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    m_Matrices[name] = matrix;
    const FastPropertyName* rowNames = GetMatrixRowNames(name);
    for (int row = 0; row < 4; row++)
        m_Vectors[rowNames[row]].Set(matrix[row], matrix[row + 4], matrix[row + 8], matrix[row + 12]);
}

const Matrix4x4f* PropertySheet::GetMatrix(FastPropertyName name) const
{
    Matrices::const_iterator found = m_Matrices.find(name);
    return found != m_Matrices.end() ? &found->second : nullptr;
}

// The sheet keeps ownership. The pointer is valid until the sheet is destroyed or the environment
// is replaced by AddTexEnv or an overwriting AddSheet.
TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    TexEnvs::const_iterator found = m_TexEnvs.find(name);
    return found != m_TexEnvs.end() ? found->second.texEnv : nullptr;
}

float* PropertySheet::FindFloat(FastPropertyName name)
{
    Floats::iterator found = m_Floats.find(name);
    return found != m_Floats.end() ? &found->second : nullptr;
}

const float* PropertySheet::FindFloat(FastPropertyName name) const
{
    Floats::const_iterator found = m_Floats.find(name);
    return found != m_Floats.end() ? &found->second : nullptr;
}

Vector4f* PropertySheet::FindColor(FastPropertyName name)
{
    Vectors::iterator found = m_Vectors.find(name);
    return found != m_Vectors.end() ? &found->second : nullptr;
}

const Vector4f* PropertySheet::FindColor(FastPropertyName name) const
{
    Vectors::const_iterator found = m_Vectors.find(name);
    return found != m_Vectors.end() ? &found->second : nullptr;
}

// An absent float and a stored 0 look the same here; FindFloat tells them apart.
float PropertySheet::GetFloat(FastPropertyName name) const
{
    const float* value = FindFloat(name);
    return value != nullptr ? *value : 0.0F;
}

Vector4f PropertySheet::GetVector(FastPropertyName name) const
{
    const Vector4f* value = FindColor(name);
    return value != nullptr ? *value : Vector4f();
}

// The four maps are independent, so one name may be present in several of them, and a hit does not
// tell which type it has.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_Matrices.count(name) != 0 ||
           m_TexEnvs.count(name) != 0;
}

TexEnv& PropertySheet::GetOrCreateTexEnvProperty(FastPropertyName name)
{
    TexEnvs::iterator found = m_TexEnvs.find(name);
    if (found == m_TexEnvs.end())
    {
        TexEnvEntry entry = {new TexEnv(), nullptr};
        found = m_TexEnvs.insert(std::make_pair(name, entry)).first;
    }
    return *found->second.texEnv;
}

TexEnv& PropertySheet::AddTexEnv(FastPropertyName name, const TexEnvProperty& declaration)
{
    // The new entry is complete before the old environment is deleted. Callers that kept a pointer
    // or reference to the old one must fetch it again.
    TexEnvEntry entry = {new TexEnv(declaration), nullptr};
    if (declaration.dimension == kTexDimRect)
    {
        entry.texelSize = &GetOrCreateTexelSize(name);
    }
    TexEnvs::iterator found = m_TexEnvs.find(name);
    if (found != m_TexEnvs.end())
    {
        delete found->second.texEnv;
        found->second = entry;
    }
    else
    {
        found = m_TexEnvs.insert(std::make_pair(name, entry)).first;
    }
    return *found->second.texEnv;
}

TexEnv* PropertySheet::AssignTexture(FastPropertyName name, Texture* texture, bool placement, float scaleX,
                                     float scaleY, float offsetX, float offsetY, int errorLine)
{
    // This call must come before the map access below: operator[] on a missing name would make an
    // entry whose texEnv is null.
    TexEnv& texEnv = GetOrCreateTexEnvProperty(name);
    TexEnvEntry& entry = m_TexEnvs[name];
    if (texture == nullptr)
    {
        texEnv.SetTextureInfo(0, 0, kTexDimNone);
        // Only the pointer is dropped. The "_TexelSize" vector itself stays in the vector map with
        // its last value, and scale and offset are not touched.
        entry.texelSize = nullptr;
        return &texEnv;
    }

    const int dimension = texture->GetDimension();
    texEnv.SetTextureInfo(texture->GetTextureID(), texture->GetTextureID(), dimension);
    // Without placement the environment keeps the scale and offset it had, so values set before
    // the texture was assigned still apply.
    if (placement)
    {
        texEnv.SetTextureOffset(offsetX, offsetY);
        texEnv.SetTextureScale(scaleX, scaleY);
    }
    if (dimension == kTexDimRect)
    {
        Vector4f& texelSize = GetOrCreateTexelSize(name);
        // The vector holds the texel size in x and y and the data width and height in z and w,
        // replacing the (1, 1, 0, 0) a new entry starts with.
        texelSize.Set(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetDataWidth()),
                      static_cast<float>(texture->GetDataHeight()));
        entry.texelSize = &texelSize;
    }
    else
    {
        entry.texelSize = nullptr;
    }

    // The check runs after the assignment, so a mismatch is only reported. A cubemap (4) given to
    // a property declared 2D (2) logs "Error assigning cubemap texture to 2D texture property
    // ...", and the cubemap stays assigned.
    const int declared = texEnv.GetDeclaredDimension();
    if (declared != kTexDimAny && declared != dimension)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                      GetTextureDimensionName(dimension), GetTextureDimensionName(declared), name.GetName());
        DebugStringToFile(message, 0, "External/facetlang/Library/properties", errorLine, kError);
    }
    return &texEnv;
}

TexEnv* PropertySheet::SetTexture(FastPropertyName name, Texture* texture)
{
    // The scale and offset arguments are ignored because placement is false; the last argument is
    // only the line number given to the log.
    return AssignTexture(name, texture, false, 1.0F, 1.0F, 0.0F, 0.0F, 256);
}

TexEnv* PropertySheet::SetTextureWithPlacement(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                               float offsetX, float offsetY)
{
    return AssignTexture(name, texture, true, scaleX, scaleY, offsetX, offsetY, 289);
}

// Like the other placement setters below, this makes the environment when the name is missing, so
// HasProperty is true for it afterwards even though no texture was assigned.
void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    GetOrCreateTexEnvProperty(name).SetTextureScale(x, y);
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    GetOrCreateTexEnvProperty(name).SetTextureOffset(x, y);
}

void PropertySheet::SetTextureRotation(FastPropertyName name, float degrees)
{
    GetOrCreateTexEnvProperty(name).SetTextureRotation(degrees);
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value)
{
    GetOrCreateTexEnvProperty(name).SetTextureScaleAndOffsetIndexed(index, value);
}

void PropertySheet::AddSheet(const PropertySheet& other, bool overwrite)
{
    // Adding a sheet to itself would change no value, but with overwrite it would replace each
    // TexEnv and leave pointers held by callers dangling.
    if (&other == this)
        return;
    for (Floats::const_iterator i = other.m_Floats.begin(); i != other.m_Floats.end(); ++i)
    {
        if (overwrite || m_Floats.count(i->first) == 0)
            m_Floats[i->first] = i->second;
    }
    for (Vectors::const_iterator i = other.m_Vectors.begin(); i != other.m_Vectors.end(); ++i)
    {
        if (overwrite || m_Vectors.count(i->first) == 0)
            m_Vectors[i->first] = i->second;
    }
    // The row vectors are not rebuilt here; they travel as ordinary vectors in the loop above.
    for (Matrices::const_iterator i = other.m_Matrices.begin(); i != other.m_Matrices.end(); ++i)
    {
        if (overwrite || m_Matrices.count(i->first) == 0)
            m_Matrices[i->first] = i->second;
    }
    for (TexEnvs::const_iterator i = other.m_TexEnvs.begin(); i != other.m_TexEnvs.end(); ++i)
    {
        TexEnvs::iterator mine = m_TexEnvs.find(i->first);
        if (mine != m_TexEnvs.end() && !overwrite)
            continue;
        // A fresh copy is made because each sheet deletes its own environments. The texel-size
        // pointer is set to this sheet's vector, never to the one in `other`, which may be
        // destroyed first.
        TexEnvEntry entry = {new TexEnv(*i->second.texEnv), nullptr};
        if (i->second.texelSize != nullptr)
        {
            Vector4f& texel = GetOrCreateVector(TexelSizeName(i->first));
            texel = *i->second.texelSize;
            entry.texelSize = &texel;
        }
        if (mine != m_TexEnvs.end())
        {
            delete mine->second.texEnv;
            mine->second = entry;
        }
        else
        {
            m_TexEnvs.insert(std::make_pair(i->first, entry));
        }
    }
}

// With 2 in `a`, 6 in `b` and t = 0.25 the result is 2 + (6 - 2) * 0.25 = 3; if `b` lacks the name
// it is 1.5. t is not clamped. Names found only in `b` are skipped, and matrices and texture
// environments are not blended, though a matrix's row vectors are.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (Floats::const_iterator i = a.m_Floats.begin(); i != a.m_Floats.end(); ++i)
    {
        const float from = i->second;
        const float to = b.GetFloat(i->first);
        m_Floats[i->first] = from + (to - from) * t;
    }
    for (Vectors::const_iterator i = a.m_Vectors.begin(); i != a.m_Vectors.end(); ++i)
    {
        // Both ends are copied before the result is written, so this sheet may itself be `a` or
        // `b`.
        const Vector4f from = i->second;
        const Vector4f to = b.GetVector(i->first);
        Vector4f& result = m_Vectors[i->first];
        for (int c = 0; c < 4; c++)
            result[c] = from[c] + (to[c] - from[c]) * t;
    }
}

// --- GlobalPropertySheet

GlobalPropertySheet::GlobalPropertySheet()
    : m_CommonColors()
    , m_CommonMatrices()
{
    // The names must exist before AddCommonColor or AddCommonMatrix uses them as map keys. The
    // cached pointers start null, which marks a property as not added.
    InitCommonProperties();
}

GlobalPropertySheet::GlobalPropertySheet(const GlobalPropertySheet& other)
    : PropertySheet(other)
    , m_CommonColors()
    , m_CommonMatrices()
{
    // A pointer copied from `other` would write into that sheet, so each one set there is found
    // again by name in the maps the base class has just copied. Those left null stay null.
    for (int i = 0; i < kCommonColorCount; i++)
    {
        if (other.m_CommonColors[i] != nullptr)
            m_CommonColors[i] = FindColor(kCommonColorProps[i]);
    }
    for (int i = 0; i < kCommonMatrixCount; i++)
    {
        if (other.m_CommonMatrices[i] != nullptr)
            m_CommonMatrices[i] = &m_Matrices[kCommonMatrixProps[i]];
    }
}

void GlobalPropertySheet::AddCommonColor(int index)
{
    if (index < 0 || index >= kCommonColorCount)
        return;
    Vectors::iterator found = m_Vectors.find(kCommonColorProps[index]);
    if (found == m_Vectors.end())
        found = m_Vectors.insert(std::make_pair(kCommonColorProps[index], Vector4f(1.0F, 0.0F, 0.0F, 0.0F))).first;
    // Caching the address is sound because later insertions do not move map nodes. A value already
    // stored under the name is kept.
    m_CommonColors[index] = &found->second;
}

void GlobalPropertySheet::AddCommonMatrix(int index)
{
    if (index < 0 || index >= kCommonMatrixCount)
        return;
    Matrices::iterator found = m_Matrices.find(kCommonMatrixProps[index]);
    if (found == m_Matrices.end())
        found = m_Matrices.insert(std::make_pair(kCommonMatrixProps[index], Matrix4x4f())).first;
    m_CommonMatrices[index] = &found->second;
    // Matrix 1 caches colours 4 to 7. With five matrices the highest row index is 19, just below
    // the first named colour at 20. SetCommonMatrix needs all four pointers.
    for (int row = 0; row < 4; row++)
        AddCommonColor(index * 4 + row);
}

// Neither setter checks the index or the pointer. CreateDefaultGlobalSheet does not add the light
// colours, for example, so writing kCommonLightColor0 to that sheet needs AddCommonColor first.
void GlobalPropertySheet::SetCommonColor(int index, const Vector4f& value)
{
    *m_CommonColors[index] = value;
}

void GlobalPropertySheet::SetCommonMatrix(int index, const Matrix4x4f& matrix)
{
    // The row pointers are already cached, so unlike SetMatrix this needs no name or map lookup.
    Vector4f* rows[4] = {m_CommonColors[index * 4], m_CommonColors[index * 4 + 1], m_CommonColors[index * 4 + 2],
                         m_CommonColors[index * 4 + 3]};
    WriteRows(rows, matrix);
    *m_CommonMatrices[index] = matrix;
}

// --- Global sheets

GlobalPropertySheet* GetGlobalProperties(int index)
{
    if (index < 0 || index >= kGlobalSheetCount)
        return nullptr;
    return g_GlobalProperties[index];
}

// The previous pointer is overwritten without being deleted, and the new sheet must outlive its
// stay in the slot.
void SetGlobalProperties(int index, GlobalPropertySheet* sheet)
{
    if (index < 0 || index >= kGlobalSheetCount)
        return;
    g_GlobalProperties[index] = sheet;
}

namespace
{
void PutPublishedTexture(GlobalPropertySheet& sheet, const builtintex::PublishedTexture& published, Texture& texture)
{
    TexEnv* texEnv = sheet.SetTexture(FastPropertyName(published.name), &texture);
    // A negative texGen means the environment's texture generation is left as it is. Lightmap mode
    // is likewise only switched on here, never off.
    if (published.texGen >= 0)
        texEnv->SetTexGen(published.texGen);
    if (published.lightmapMode)
        texEnv->SetLightmapMode(true);
}

void PutInDefaultSheet(const builtintex::PublishedTexture& published, Texture& texture)
{
    // Published before the sheet exists: CreateDefaultGlobalSheet takes it
    // from the published list.
    if (g_GlobalProperties[kGlobalSheetDefault] != nullptr)
        PutPublishedTexture(*g_GlobalProperties[kGlobalSheetDefault], published, texture);
}

class GlobalSheetPublishing final : public BuiltinTexturePublishing
{
public:
    void SetGlobalTexture(const builtintex::PublishedTexture& published, Texture& texture) override
    {
        PutInDefaultSheet(published, texture);
    }
};
// Has static storage and no state of its own, so its address stays valid while the service is
// installed.
GlobalSheetPublishing gPublishing;
} // namespace

void CreateDefaultGlobalSheet()
{
    InitCommonProperties();
    delete g_GlobalProperties[kGlobalSheetDefault];
    GlobalPropertySheet* sheet = new GlobalPropertySheet();
    sheet->AddCommonColor(kCommonSceneAmbient);
    sheet->AddCommonColor(kCommonMultiModelAmbient);
    sheet->AddCommonColor(kCommonPPLAmbient);
    sheet->AddCommonColor(kCommonModelAmbient);
    sheet->AddCommonColor(kCommonMultiAmbient);
    sheet->AddCommonColor(kCommonAddFog);
    sheet->AddCommonColor(kCommonMultiplyFog);
    sheet->AddCommonMatrix(kCommonObject2World);
    sheet->AddCommonMatrix(kCommonWorld2Object);
    sheet->AddCommonColor(kCommonObjectSpaceCameraPos);
    // 255^3 + 1 in the encoding, 255^3 in the decoding: the encoder's last
    // channel must not wrap for an input of exactly 1.
    sheet->SetVector(FastPropertyName("_RGBAEncodeDot"), 1.0F, 255.0F, 65025.0F, 160581376.0F);
    sheet->SetVector(FastPropertyName("_RGBADecodeDot"), 1.0F, 1.0F / 255.0F, 1.0F / 65025.0F, 1.0F / 160581375.0F);
    // Read once, so the graphics capabilities must be filled in before the sheet is created; a
    // later change does not reach it.
    const float bias = gGraphicsCaps.rgbaEncodeBias;
    sheet->SetVector(FastPropertyName("_RGBAEncodeBias"), bias, bias, bias, bias);

    for (const builtintex::PublishedTexture& published : builtintex::GetPublishedTextures())
    {
        Object* object = Object::IDToPointer(published.instanceID);
        // The published list holds instance IDs, not pointers. An ID that finds no object, or one
        // that is not a texture, is skipped, and the type check is what makes the cast valid.
        if (object != nullptr && object->IsDerivedFrom(ClassID(Texture)))
            PutPublishedTexture(*sheet, published, *static_cast<Texture*>(object));
    }
    g_GlobalProperties[kGlobalSheetDefault] = sheet;
}

void DestroyGlobalSheets()
{
    delete g_GlobalProperties[kGlobalSheetDefault];
    // The null lets PutInDefaultSheet and callers of GetGlobalProperties see that there is no
    // sheet, and makes a second call harmless.
    g_GlobalProperties[kGlobalSheetDefault] = nullptr;
    g_GlobalProperties[kGlobalSheetLight] = nullptr;
}

void InstallBuiltinTexturePublishing()
{
    InstallService<BuiltinTexturePublishing>(&gPublishing);
}

void UninstallBuiltinTexturePublishing()
{
    UninstallService<BuiltinTexturePublishing>(&gPublishing);
}
} // namespace Facetlang
