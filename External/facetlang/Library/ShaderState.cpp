/*
 * Holds the render state that a shader block declares and sends it to the graphics device. A state
 * starts from the Reset defaults or as a copy of another; setters and AddProgram then change it.
 * IsShaderStateSupported checks it against the device's capabilities, and ApplyShaderState
 * resolves the property-driven values and makes the device calls. Copies share their program
 * pointers, so the programs must outlive each state that uses them. The base state and the control
 * flags are globals.
 */
#include "External/facetlang/Library/ShaderState.h"

#include "External/facetlang/Library/GpuProgram.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/SubProgram.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Word.h"

namespace Facetlang
{
ShaderState* baseState = nullptr;
uint32_t s_ControlFlags = 0xFFFFFFFFu;

uint32_t GetControlFlags()
{
    return s_ControlFlags;
}

bool TagNameLess::operator()(const std::string& a, const std::string& b) const
{
    // Keys that differ only in case are one key to the map, so AddTags drops "lightmode" when
    // "LightMode" is already there.
    return stricmp(a.c_str(), b.c_str()) < 0;
}

ShaderState::ShaderState()
{
    Reset();
}

// A new member must be added to this list as well, or copies will silently hold its default or an
// indeterminate value instead of the source's. Only m_Name is left out on purpose.
ShaderState::ShaderState(const ShaderState& other)
    : m_DepthTest(other.m_DepthTest)
    , m_AlphaTestFunc(other.m_AlphaTestFunc)
    , m_AlphaTestRef(other.m_AlphaTestRef)
    , m_Shininess(other.m_Shininess)
    , m_CullMode(other.m_CullMode)
    , m_DepthWrite(other.m_DepthWrite)
    , m_Lighting(other.m_Lighting)
    , m_AlphaToMask(other.m_AlphaToMask)
    , m_SrcBlend(other.m_SrcBlend)
    , m_DstBlend(other.m_DstBlend)
    , m_ColorMask(other.m_ColorMask)
    , m_Color(other.m_Color)
    , m_BlendColor(other.m_BlendColor)
    , m_Diffuse(other.m_Diffuse)
    , m_Ambient(other.m_Ambient)
    , m_Specular(other.m_Specular)
    , m_Emission(other.m_Emission)
    , m_ShadeModel(other.m_ShadeModel)
    , m_SeparateSpecular(other.m_SeparateSpecular)
    , m_FogStart(other.m_FogStart)
    , m_FogEnd(other.m_FogEnd)
    , m_FogDensity(other.m_FogDensity)
    , m_FogModeValue(other.m_FogModeValue)
    , m_FogColor(other.m_FogColor)
    , m_FogMode(other.m_FogMode)
    , m_OffsetFactor(other.m_OffsetFactor)
    , m_OffsetUnits(other.m_OffsetUnits)
    , m_Channels(other.m_Channels)
    , m_VertexProgram(other.m_VertexProgram)
    , m_FragmentProgram(other.m_FragmentProgram)
    , m_Tags(other.m_Tags)
    , m_ColorMaterial(other.m_ColorMaterial)
    , m_LOD(other.m_LOD)
    , m_Unsupported(other.m_Unsupported)
{
}

ShaderState::~ShaderState()
{
}

// The default constructor relies on this for its plain members, so a new enum, number, flag or
// pointer needs its default here or it starts out indeterminate.
void ShaderState::Reset()
{
    m_DepthTest = kFuncLEqual;
    m_AlphaTestFunc = kFuncDisabled;
    m_AlphaTestRef.SetVal(0.0F);
    m_Shininess.SetVal(0.0F);
    m_CullMode = kCullBack;
    m_DepthWrite = kDepthWriteApp;
    m_Lighting = false;
    m_AlphaToMask = false;
    // One and zero make the source replace the target: source * 1 + target * 0.
    m_SrcBlend = kBlendOne;
    m_DstBlend = kBlendZero;
    // 8 + 4 + 2 + 1, so all four channels are written.
    m_ColorMask = 15;
    m_Color.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_BlendColor.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_Diffuse.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_Ambient.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_Specular.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_Emission.set(0.0F, 0.0F, 0.0F, 1.0F);
    m_ShadeModel = kShadeSmooth;
    m_SeparateSpecular = false;
    m_FogStart.SetVal(0.0F);
    m_FogEnd.SetVal(1.0F);
    m_FogDensity.SetVal(1.0F);
    m_FogColor.set(0.0F, 0.0F, 0.0F, 0.0F);
    // The fog mode value can stay as it is, because it is read only while the mode is
    // kFogModeFromValue.
    m_FogMode = kFogDisabled;
    m_OffsetFactor.SetVal(0.0F);
    m_OffsetUnits.SetVal(0.0F);
    m_VertexProgram = nullptr;
    m_FragmentProgram = nullptr;
    m_ColorMaterial = kColorMatDisabled;
    m_LOD = 0;
    m_Unsupported = false;
}

void ShaderState::SetName(const std::string& name)
{
    // GetName returns the upper-case form, so names compared with it must be upper case too.
    m_Name = ToUpper(name);
}

void ShaderState::AddTags(const TagMap& tags)
{
    // insert leaves an existing key alone, which is the rule: inherited tags win.
    for (TagMap::const_iterator it = tags.begin(); it != tags.end(); ++it)
        m_Tags.insert(*it);
}

void ShaderState::AddChannels(const ChannelAssigns& channels)
{
    m_Channels.MergeWith(channels);
}

void ShaderState::AddProgram(Program* program)
{
    if (program == nullptr)
        return;
    // The mark sticks until Reset, even if a later program takes over the role.
    if (!program->IsSupported())
        m_Unsupported = true;
    // The kinds the text asked for decide the role, so a program this device
    // cannot run still marks the state as needing one.
    const int kinds = program->GetRequestedKinds();
    // The kinds are a mask: 3 puts the same program in both roles. A later program of a kind
    // replaces the earlier one.
    if (kinds & kProgramKindVertex)
        m_VertexProgram = program;
    if (kinds & kProgramKindFragment)
        m_FragmentProgram = program;
    if (kinds & (kProgramKindVertex | kProgramKindFragment))
        program->CollectChannelsAndShadows(m_Channels);
}

// Asks for all the given kinds at once: 3 needs both programs, and 0 is true for any state.
bool ShaderState::HasProgram(int kinds) const
{
    if ((kinds & kProgramKindVertex) && m_VertexProgram == nullptr)
        return false;
    if ((kinds & kProgramKindFragment) && m_FragmentProgram == nullptr)
        return false;
    return true;
}

void ShaderState::SetAlphaTest(CompareFunction func, const FloatVal& reference)
{
    m_AlphaTestFunc = func;
    m_AlphaTestRef = reference;
}

void ShaderState::SetBlendFactors(BlendMode src, BlendMode dst)
{
    m_SrcBlend = src;
    m_DstBlend = dst;
}

void ShaderState::SetPolygonOffset(const FloatVal& factor, const FloatVal& units)
{
    m_OffsetFactor = factor;
    m_OffsetUnits = units;
}

void ShaderState::SetFogModeValue(const FloatVal& value)
{
    // A later SetFogMode overrides this, since the stored value is then no longer read.
    m_FogMode = kFogModeFromValue;
    m_FogModeValue = value;
}

void ShaderState::SetFogRange(const FloatVal& start, const FloatVal& end)
{
    m_FogStart = start;
    m_FogEnd = end;
}

void ShaderState::CollectChannels(ChannelAssigns& target, bool&)
{
    target.MergeWith(m_Channels);
}

int ShaderState::GetSupportsShadows() const
{
    int flags = 0;
    if (m_VertexProgram != nullptr)
        flags |= m_VertexProgram->GetSupportsShadows();
    if (m_FragmentProgram != nullptr)
        flags |= m_FragmentProgram->GetSupportsShadows();
    return flags;
}

namespace
{
bool IsConstantColorFactor(BlendMode mode)
{
    // Relies on the constant colour and alpha factors being neighbours in BlendMode; another
    // factor placed between them would be caught too.
    return mode >= kBlendConstantColor && mode <= kBlendOneMinusConstantAlpha;
}

// The fog mode a state asks for; anything that is not a valid FogMode is off.
// A property can hold any float, so the value is range-checked before it is
// truncated rather than converted blindly.
int ResolveFogMode(int mode, const FloatVal& modeValue)
{
    // Passed on unchecked; the bounds test in ApplyShaderState turns fog off for a mode outside
    // the range.
    if (mode != kFogModeFromValue)
        return mode;
    const float value = modeValue.ToFloat();
    // Written as a negated range so that NaN, which fails every ordered comparison, also ends up
    // as off. Converting NaN or a huge float to int would be undefined. A value of 1.9 passes and
    // becomes 1.
    if (!(value >= 0.0F && value < static_cast<float>(kFogModeCount)))
        return kFogDisabled;
    return static_cast<int>(value);
}
} // namespace

bool ShaderState::IsShaderStateSupported() const
{
    if (m_Unsupported)
        return false;
    // m_Unsupported holds the answer given when a program was added; asking again also catches one
    // that reports no support later.
    if (m_VertexProgram != nullptr && !m_VertexProgram->IsSupported())
        return false;
    if (m_FragmentProgram != nullptr && !m_FragmentProgram->IsSupported())
        return false;
    if ((IsConstantColorFactor(m_SrcBlend) || IsConstantColorFactor(m_DstBlend)) && !gGraphicsCaps.hasBlendColor)
        return false;
    // These factors multiply a colour by itself: with kBlendSrcColor as the source factor, a
    // source of 0.5 contributes 0.25. Source colour as the target's factor is an ordinary product
    // and is not counted.
    const bool squareFactor = m_SrcBlend == kBlendSrcColor || m_SrcBlend == kBlendOneMinusSrcColor ||
                              m_DstBlend == kBlendDstColor || m_DstBlend == kBlendOneMinusDstColor;
    if (squareFactor && !gGraphicsCaps.hasBlendSquare)
        return false;
    return true;
}

bool ShaderState::ApplyShaderState() const
{
    GfxDevice& device = GetGfxDevice();

    SubProgram* vertex = m_VertexProgram != nullptr ? m_VertexProgram->GetSubProgram(kShaderVertex) : nullptr;
    SubProgram* fragment = m_FragmentProgram != nullptr ? m_FragmentProgram->GetSubProgram(kShaderFragment) : nullptr;
    // Any link of the chain may be null: no program, no sub-program or no GPU program. SetShaders
    // is called regardless, with type -1 and ID 0 for a stage that has none.
    GpuProgram* vertexGpu = vertex != nullptr ? vertex->GetGpuProgram() : nullptr;
    GpuProgram* fragmentGpu = fragment != nullptr ? fragment->GetGpuProgram() : nullptr;
    device.SetShaders(vertexGpu != nullptr ? vertexGpu->GetImplType() : -1,
                      vertexGpu != nullptr ? vertexGpu->GetProgramID() : 0,
                      fragmentGpu != nullptr ? fragmentGpu->GetImplType() : -1,
                      fragmentGpu != nullptr ? fragmentGpu->GetProgramID() : 0);
    // Depends on the sub-program alone, so it is applied even when it has no GPU program.
    if (vertex != nullptr)
        vertex->ApplySubProgram();
    if (fragment != nullptr)
        fragment->ApplySubProgram();

    const uint32_t flags = GetControlFlags();
    // With the bit clear, fog is neither enabled nor disabled here and the device is left as it
    // was.
    if (flags & kControlFog)
    {
        const int mode = ResolveFogMode(m_FogMode, m_FogModeValue);
        // Keeps the cast below within the enum: a mode of -5 set through SetFogMode disables fog.
        if (mode <= kFogDisabled || mode >= kFogModeCount)
            device.DisableFog();
        else
            device.EnableFog(static_cast<FogMode>(mode), m_FogStart.ToFloat(), m_FogEnd.ToFloat(),
                             m_FogDensity.ToFloat(), m_FogColor.ToFloats());
    }

    device.SetDepthParams(m_DepthWrite, m_DepthTest);
    device.SetPolygonOffset(m_OffsetFactor.ToFloat(), m_OffsetUnits.ToFloat());
    if (flags & kControlColorMask)
        device.SetColorWriteMask(m_ColorMask);
    device.SetAlphaTest(m_AlphaTestFunc, m_AlphaTestRef.ToFloat(), m_AlphaToMask);
    device.SetCulling(m_CullMode);
    device.SetBlending(m_SrcBlend, m_DstBlend);
    device.SetLighting(m_Lighting, m_SeparateSpecular);
    device.SetColorMaterial(m_ColorMaterial);
    // A vertex program gets the material even with lighting off. With neither, the material calls
    // are skipped and the device is not given these values.
    if (m_Lighting || m_VertexProgram != nullptr)
        device.SetMaterial(m_Ambient.ToFloats(), m_Diffuse.ToFloats(), m_Specular.ToFloats(), m_Emission.ToFloats(),
                           m_Shininess.ToFloat());
    device.SetColor(m_Color.ToFloats());
    device.SetBlendColor(m_BlendColor.ToFloats());
    return true;
}

void CopyMaterialVals(const ShaderState& from, ShaderState& to)
{
    to.m_Ambient = from.m_Ambient;
    to.m_Diffuse = from.m_Diffuse;
    to.m_Specular = from.m_Specular;
    to.m_Emission = from.m_Emission;
    to.m_Shininess = from.m_Shininess;
}

void CopyFogVals(const ShaderState& from, ShaderState& to)
{
    to.m_FogColor = from.m_FogColor;
    // The mode and its value travel together, because kFogModeFromValue means nothing without the
    // value it reads.
    to.m_FogMode = from.m_FogMode;
    to.m_FogModeValue = from.m_FogModeValue;
    to.m_FogDensity = from.m_FogDensity;
    to.m_FogStart = from.m_FogStart;
    to.m_FogEnd = from.m_FogEnd;
}

void SetBaseState(const ShaderState* state)
{
    // Copy before destroying: the caller may hand in the base state itself.
    ShaderState* replacement = state != nullptr ? new ShaderState(*state) : new ShaderState();
    // Only the channel bindings are dropped; tags, programs and the unsupported mark carry over
    // from the given state.
    replacement->GetChannels() = ChannelAssigns();
    // Pointers to the previous base state dangle from here on, so callers must read baseState
    // afresh after this call.
    delete baseState;
    baseState = replacement;
}
} // namespace Facetlang
