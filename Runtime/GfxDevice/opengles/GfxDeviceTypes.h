#pragma once

// Enumerations the engine hands to the graphics device. Their values are
// written by the shader language and stored in files: never renumber them.
// Each is an int underneath, so a stray number read from a file is still a
// value the device can refuse rather than undefined behaviour.

enum CompareFunction : int
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode : int
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendConstantColor,
    kBlendOneMinusConstantColor,
    kBlendConstantAlpha,
    kBlendOneMinusConstantAlpha,
    kBlendAppSrc,
    kBlendAppDst,
    kBlendCount
};

enum DepthWriteMode : int
{
    kDepthWriteOff = 0,
    kDepthWriteOn,
    kDepthWriteApp,
    kDepthWriteCount
};

enum CullMode : int
{
    kCullOff = 0,
    kCullFront,
    kCullBack
};

enum NormalizationMode : int
{
    kNormalizationDisabled = 0,
    kNormalizationScale,
    kNormalizationFull
};

enum ColorMaterialMode : int
{
    kColorMatDisabled = 0,
    kColorMatAmbient,
    kColorMatDiffuse,
    kColorMatSpecular,
    kColorMatEmission,
    kColorMatAmbientAndDiffuse
};

enum FogMode : int
{
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
    kFogModeCount
};

enum TexGenMode : int
{
    kTexGenDisabled = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal
};

enum TextureDimension : int
{
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimRect = 5
};

enum TextureFilterMode : int
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear,
    kTexFilterCount
};

// Only repeat and clamp are produced by texture settings; the higher codes
// exist in the numbering and are refused by this device.
enum TextureWrapMode : int
{
    kTexWrapRepeat = 0,
    kTexWrapClamp,
    kTexWrapClampToEdge,
    kTexWrapMirror,
    kTexWrapMirrorOnce,
    kTexWrapBorder,
    kTexWrapCount
};

enum ShaderType : int
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2
};

// Primitives of the device's immediate mode (GfxDevice::ImmediateBegin).
enum ImmediatePrimitive : int
{
    kImmediateTriangles = 0,
    kImmediateTriangleStrip = 1,
    kImmediateQuads = 2,
    kImmediateLines = 3
};

// Limits of the device's caches (the GL unit and light counts can be lower;
// GraphicsCaps tells what is really there).
enum
{
    kMaxSupportedTextureUnits = 16,
    kMaxSupportedVertexLights = 8
};

// An opaque handle to device-side data; "none" is a null object pointer.
template<typename Tag>
struct ObjectHandle
{
    void* object = nullptr;

    ObjectHandle() = default;
    explicit ObjectHandle(void* o)
        : object(o)
    {
    }
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const ObjectHandle& o) const { return object == o.object; }
    bool operator!=(const ObjectHandle& o) const { return object != o.object; }
};

struct SetTextures_Tag;
struct RenderTexture_Tag;
typedef ObjectHandle<SetTextures_Tag> TextureCombinersHandle;
typedef ObjectHandle<RenderTexture_Tag> RenderTextureHandle;
