#pragma once

#include "External/facetlang/Library/FloatVal.h"
#include "External/facetlang/Library/Vec4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace Facetlang
{
class Program;

// Tag names are matched without regard to case ("LightMode" finds "LIGHTMODE").
struct TagNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};
typedef std::map<std::string, std::string, TagNameLess> TagMap;

enum ShaderControlFlags : uint32_t
{
    kControlFog = 1u << 0,
    kControlColorMask = 1u << 1
};

enum ShadeModel
{
    kShadeSmooth = 0,
    kShadeFlat = 1
};

// A fog mode of this value means: read the fog mode value (a property
// reference such as [_FogMode]) when the state is applied.
const int kFogModeFromValue = -1;

// Program kinds as HasProgram asks for them.
enum ProgramKindMask
{
    kProgramKindVertex = 1,
    kProgramKindFragment = 2
};

// The fixed-function state a shader text writes with its state commands.
// Every block starts as a copy of its enclosing block's state, so commands
// written outside are inherited inside; SubShader and Pass extend it.
class ShaderState
{
public:
    ShaderState();
    // Copies everything but the name: a block inherits state, not identity.
    // Programs are shared, not owned.
    ShaderState(const ShaderState& other);
    ShaderState& operator=(const ShaderState&) = delete;
    virtual ~ShaderState();

    virtual TagMap& GetTags() { return m_Tags; }
    virtual const TagMap& GetTags() const { return m_Tags; }
    // Merges this state's bindings into `target`; the flag is handed through.
    virtual void CollectChannels(ChannelAssigns& target, bool& flag);
    virtual ChannelAssigns& GetChannels() { return m_Channels; }
    // Or of the vertex and fragment programs' shadow flags.
    virtual int GetSupportsShadows() const;

    // The defaults; the name, channels, tags and fog mode value stay.
    void Reset();

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_Name; }
    // An existing tag keeps its value.
    void AddTags(const TagMap& tags);
    void AddChannels(const ChannelAssigns& channels);
    // Null is ignored. Not owned: the parsed shader owns its programs.
    void AddProgram(Program* program);
    bool HasProgram(int kinds) const;
    Program* GetVertexProgram() const { return m_VertexProgram; }
    Program* GetFragmentProgram() const { return m_FragmentProgram; }

    bool IsShaderStateSupported() const;
    bool IsUnsupported() const { return m_Unsupported; }

    // Sends the whole state to the graphics device (properties resolved
    // against the current shader). Texture stages are the pass's business.
    bool ApplyShaderState() const;

    // --- State commands
    void SetDepthTest(CompareFunction func) { m_DepthTest = func; }
    void SetDepthWrite(DepthWriteMode mode) { m_DepthWrite = mode; }
    // kFuncDisabled turns the test off.
    void SetAlphaTest(CompareFunction func, const FloatVal& reference);
    void SetCullMode(CullMode mode) { m_CullMode = mode; }
    void SetLighting(bool on) { m_Lighting = on; }
    void SetAlphaToMask(bool on) { m_AlphaToMask = on; }
    void SetSeparateSpecular(bool on) { m_SeparateSpecular = on; }
    void SetBlendFactors(BlendMode src, BlendMode dst);
    // Bits A 1, B 2, G 4, R 8.
    void SetColorMask(int mask) { m_ColorMask = mask & 15; }
    void SetColor(const vec4& color) { m_Color = color; }
    void SetBlendColor(const vec4& color) { m_BlendColor = color; }
    void SetShadeModel(ShadeModel model) { m_ShadeModel = model; }
    void SetColorMaterial(ColorMaterialMode mode) { m_ColorMaterial = mode; }
    void SetPolygonOffset(const FloatVal& factor, const FloatVal& units);
    void SetLOD(int lod) { m_LOD = lod; }

    // --- Material commands
    void SetAmbient(const vec4& c) { m_Ambient = c; }
    void SetDiffuse(const vec4& c) { m_Diffuse = c; }
    void SetSpecular(const vec4& c) { m_Specular = c; }
    void SetEmission(const vec4& c) { m_Emission = c; }
    void SetShininess(const FloatVal& v) { m_Shininess = v; }

    // --- Fog commands
    void SetFogColor(const vec4& c) { m_FogColor = c; }
    // A FogMode (0 off to 3 exp2).
    void SetFogMode(int mode) { m_FogMode = mode; }
    // "Mode [_FogMode]": the mode becomes kFogModeFromValue.
    void SetFogModeValue(const FloatVal& value);
    void SetFogDensity(const FloatVal& v) { m_FogDensity = v; }
    void SetFogRange(const FloatVal& start, const FloatVal& end);

    // --- Reading back
    CompareFunction GetDepthTest() const { return m_DepthTest; }
    DepthWriteMode GetDepthWrite() const { return m_DepthWrite; }
    CompareFunction GetAlphaTestFunc() const { return m_AlphaTestFunc; }
    const FloatVal& GetAlphaTestRef() const { return m_AlphaTestRef; }
    CullMode GetCullMode() const { return m_CullMode; }
    bool GetLighting() const { return m_Lighting; }
    bool GetAlphaToMask() const { return m_AlphaToMask; }
    bool GetSeparateSpecular() const { return m_SeparateSpecular; }
    BlendMode GetSrcBlend() const { return m_SrcBlend; }
    BlendMode GetDstBlend() const { return m_DstBlend; }
    int GetColorMask() const { return m_ColorMask; }
    const vec4& GetColor() const { return m_Color; }
    const vec4& GetBlendColor() const { return m_BlendColor; }
    ShadeModel GetShadeModel() const { return m_ShadeModel; }
    ColorMaterialMode GetColorMaterial() const { return m_ColorMaterial; }
    const FloatVal& GetPolygonOffsetFactor() const { return m_OffsetFactor; }
    const FloatVal& GetPolygonOffsetUnits() const { return m_OffsetUnits; }
    int GetLOD() const { return m_LOD; }
    const vec4& GetAmbient() const { return m_Ambient; }
    const vec4& GetDiffuse() const { return m_Diffuse; }
    const vec4& GetSpecular() const { return m_Specular; }
    const vec4& GetEmission() const { return m_Emission; }
    const FloatVal& GetShininess() const { return m_Shininess; }
    const vec4& GetFogColor() const { return m_FogColor; }
    int GetFogMode() const { return m_FogMode; }
    const FloatVal& GetFogModeValue() const { return m_FogModeValue; }
    const FloatVal& GetFogDensity() const { return m_FogDensity; }
    const FloatVal& GetFogStart() const { return m_FogStart; }
    const FloatVal& GetFogEnd() const { return m_FogEnd; }

private:
    friend void CopyMaterialVals(const ShaderState& from, ShaderState& to);
    friend void CopyFogVals(const ShaderState& from, ShaderState& to);

    std::string m_Name;
    CompareFunction m_DepthTest;
    CompareFunction m_AlphaTestFunc;
    FloatVal m_AlphaTestRef;
    FloatVal m_Shininess;
    CullMode m_CullMode;
    DepthWriteMode m_DepthWrite;
    bool m_Lighting;
    bool m_AlphaToMask;
    BlendMode m_SrcBlend;
    BlendMode m_DstBlend;
    int m_ColorMask;
    vec4 m_Color;
    vec4 m_BlendColor;
    vec4 m_Diffuse;
    vec4 m_Ambient;
    vec4 m_Specular;
    vec4 m_Emission;
    ShadeModel m_ShadeModel;
    bool m_SeparateSpecular;
    FloatVal m_FogStart;
    FloatVal m_FogEnd;
    FloatVal m_FogDensity;
    FloatVal m_FogModeValue;
    vec4 m_FogColor;
    int m_FogMode;
    FloatVal m_OffsetFactor;
    FloatVal m_OffsetUnits;
    ChannelAssigns m_Channels;
    Program* m_VertexProgram;
    Program* m_FragmentProgram;
    TagMap m_Tags;
    ColorMaterialMode m_ColorMaterial;
    int m_LOD;
    bool m_Unsupported;
};

// Ambient, diffuse, specular, emission and shininess ("Material { }").
void CopyMaterialVals(const ShaderState& from, ShaderState& to);
// Fog colour, mode, mode value, density, start and end ("Fog { }").
void CopyFogVals(const ShaderState& from, ShaderState& to);

// The state every parse starts from (bottom of the parser's state stack).
// Owned here; null only before InitFacetlang and after CleanupFacetlang.
extern ShaderState* baseState;
// Replaces the base state with a copy of `state` without its channel
// bindings, or with a default state when `state` is null.
void SetBaseState(const ShaderState* state);

// Bit 0 lets ApplyShaderState touch fog, bit 1 the colour mask. All set.
extern uint32_t s_ControlFlags;
uint32_t GetControlFlags();
} // namespace Facetlang
