/*
 * Drives fixed-function OpenGL ES through the gGL function table while mirroring the last values
 * sent in a DeviceStateGL object. Most state setters compare the request with that mirror and call
 * GL only on a difference, so GL state changed elsewhere has to be followed by InvalidateState or
 * later requests may be skipped. Engine enums become GL values through lookup tables, two of which
 * have "App" slots that can be changed at run time. Frames end in PresentFrame, which hands
 * statistics to a surface hook and then frees memory queued during the frame.
 */
#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TorvuFrameStats.h"
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Indexed by CompareFunction; entry 0 (test off) is never sent.
const GLenum s_GLDepthMode[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// GL uses the same comparison enums for the alpha and depth tests, so one table serves both.
const GLenum* const s_GLAlphaMode = s_GLDepthMode;

// Guards the table lookups. kFuncDisabled passes too, so callers must branch on it before indexing
// s_GLDepthMode.
bool IsCompareFunction(int func)
{
    return func >= 0 && func < kFuncCount;
}
} // namespace

GfxDevice::GfxDevice()
    : m_State(new DeviceStateGL())
    , m_Renderer(kRendererOpenGLES)
    , m_RenderTexturesUpright(true)
    , m_UsesHalfTexelOffset(false)
    , m_NPOTRenderTexturesUsePixelCoords(true)
{
    std::memset(m_TextureStageTags, 0, sizeof(m_TextureStageTags));
    std::memset(m_LightTags, 0, sizeof(m_LightTags));
    m_Stats.ResetFrame();

    // Indexed by BlendMode, so the order must follow that enum. The -1 entries, indices 11 to 14,
    // mark factors that SetBlending refuses with an error.
    static const int kBlendModeToGL[kBlendCount] = {GL_ZERO,
                                                    GL_ONE,
                                                    GL_DST_COLOR,
                                                    GL_SRC_COLOR,
                                                    GL_ONE_MINUS_DST_COLOR,
                                                    GL_SRC_ALPHA,
                                                    GL_ONE_MINUS_SRC_COLOR,
                                                    GL_DST_ALPHA,
                                                    GL_ONE_MINUS_DST_ALPHA,
                                                    GL_SRC_ALPHA_SATURATE,
                                                    GL_ONE_MINUS_SRC_ALPHA,
                                                    -1,
                                                    -1,
                                                    -1,
                                                    -1,
                                                    GL_ONE,
                                                    GL_ZERO};
    // Copied into a member because SetAppBlendModes rewrites two of its slots per device. The byte
    // copy relies on both arrays having the same element type and length.
    std::memcpy(m_BlendModeToGL, kBlendModeToGL, sizeof(m_BlendModeToGL));
    m_DepthWriteModeToGL[kDepthWriteOff] = 0;
    m_DepthWriteModeToGL[kDepthWriteOn] = 1;
    // The app-controlled mode writes depth until SetAppDepthWriteMode(false) is called.
    m_DepthWriteModeToGL[kDepthWriteApp] = 1;
}

GfxDevice::~GfxDevice()
{
    // Blocks queued since the last PresentFrame are still owned here and would leak otherwise.
    for (void* block : m_DeferredFree)
        std::free(block);
    // The buffer is reached through m_State, so it has to go first.
    delete m_State->dynamicVBO;
    delete m_State;
}

// --- Frame

void GfxDevice::PresentFrame()
{
    // Discarded drawing skips only the present; the queued blocks are still released and the
    // dynamic buffer is still notified.
    if (!m_DrawingDiscarded)
        PresentContextGLES();
    for (void* block : m_DeferredFree)
        std::free(block);
    // Emptying the list keeps the next frame or the destructor from freeing the same blocks twice.
    m_DeferredFree.clear();
    if (m_State->dynamicVBO != nullptr)
        m_State->dynamicVBO->OnFramePresented();
}

void GfxDevice::PresentContextGLES()
{
    TorvuFrameStats stats;
    // Timings are read into the struct first, so the counters assigned below cannot be overwritten
    // by that call.
    GetService<GfxFrameTiming>().ReadFrameTimings(stats);
    stats.drawTime = m_Stats.GetDrawTime();
    stats.drawCalls = m_Stats.GetDrawCalls();
    stats.triangles = m_Stats.GetTriangles();
    stats.vertices = m_Stats.GetVertices();
    // The hook is optional. It receives a pointer to a local, which is valid only for the duration
    // of the call.
    if (void (*presentSurface)(const TorvuFrameStats*) = GetHook(&GfxSurfaceHooks::presentSurface))
        presentSurface(&stats);
}

// Drops what is remembered about the GL context, for use when it may no longer match. The blend
// and depth-write tables are settings rather than mirrored state, so the App choices survive.
void GfxDevice::InvalidateState()
{
    m_State->Invalidate();
    std::memset(m_TextureStageTags, 0, sizeof(m_TextureStageTags));
    std::memset(m_LightTags, 0, sizeof(m_LightTags));
}

// Takes ownership of the block until the end of the next PresentFrame. It must come from malloc or
// a relative, since std::free releases it, and must be queued only once. Null is ignored.
void GfxDevice::FreeAfterPresent(void* block)
{
    if (block != nullptr)
        m_DeferredFree.push_back(block);
}

// --- Render state

void GfxDevice::SetDepthParams(DepthWriteMode writeMode, CompareFunction func)
{
    // Both arguments index arrays below, so the range check has to come first.
    AssertReturnMsg(IsCompareFunction(func) && writeMode >= 0 && writeMode < kDepthWriteCount,
                    "SetDepthParams: not a depth compare function or depth write mode.");
    DeviceStateGL& state = *m_State;
    if (func != state.depthFunc)
    {
        if (func == kFuncDisabled)
        {
            // With the test disabled GL also stops writing depth, whatever the depth mask says.
            gGL.glDisable(GL_DEPTH_TEST);
        }
        else
        {
            gGL.glDepthFunc(s_GLDepthMode[func]);
            gGL.glEnable(GL_DEPTH_TEST);
        }
        state.depthFunc = func;
    }
    // The resolved mask is compared, not the mode. After SetAppDepthWriteMode(false), a request
    // for kDepthWriteApp yields 0, and if 1 was sent last, glDepthMask(GL_FALSE) goes out.
    const int mask = m_DepthWriteModeToGL[writeMode];
    if (mask != state.depthWrite)
    {
        gGL.glDepthMask(mask ? GL_TRUE : GL_FALSE);
        state.depthWrite = mask;
    }
}

// Changes only the table; GL sees the new value at the next SetDepthParams call that uses
// kDepthWriteApp.
void GfxDevice::SetAppDepthWriteMode(bool on)
{
    m_DepthWriteModeToGL[kDepthWriteApp] = on ? 1 : 0;
}

void GfxDevice::SetAlphaTest(CompareFunction func, float reference, bool alphaToCoverage)
{
    AssertReturnMsg(IsCompareFunction(func), "SetAlphaTest: not an alpha compare function.");
    DeviceStateGL& state = *m_State;
    // The GL call carries function and reference together, so a change in either resends both.
    if (func != state.alphaFunc || reference != state.alphaValue)
    {
        if (func == kFuncDisabled)
        {
            gGL.glDisable(GL_ALPHA_TEST);
        }
        else
        {
            gGL.glAlphaFunc(s_GLAlphaMode[func], reference);
            gGL.glEnable(GL_ALPHA_TEST);
        }
        state.alphaFunc = func;
        state.alphaValue = reference;
    }
    // Tracked apart from the alpha test, so either can change without resending the other. Without
    // the capability the request is ignored and the mirror stays untouched.
    if (gGraphicsCaps.hasAlphaToCoverage)
    {
        const int on = alphaToCoverage ? 1 : 0;
        if (on != state.alphaToMask)
        {
            if (on)
                gGL.glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            else
                gGL.glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            state.alphaToMask = on;
        }
    }
}

void GfxDevice::SetBlending(BlendMode src, BlendMode dst)
{
    if (src < 0 || src >= kBlendCount || dst < 0 || dst >= kBlendCount)
        return;
    const int glSrc = m_BlendModeToGL[src];
    const int glDst = m_BlendModeToGL[dst];
    if (glSrc == -1 || glDst == -1)
    {
        ErrorString("Blend mode with constant color/alpha are not supported by OpenGLES!");
        return;
    }

    DeviceStateGL& state = *m_State;
    // Source times one plus destination times zero is plain overwriting, so blending is switched
    // off instead. The mirrored factors stay as they were: going from alpha blending to ONE/ZERO
    // and back to the same factors needs only glEnable.
    if (glSrc == GL_ONE && glDst == GL_ZERO)
    {
        // An unknown (reset) state counts as "on", so the first request after a
        // reset is sent.
        if (state.blending != 0)
        {
            gGL.glDisable(GL_BLEND);
            state.blending = 0;
        }
        return;
    }

    if (glSrc != state.srcBlend || glDst != state.destBlend)
    {
        gGL.glBlendFunc(glSrc, glDst);
        state.srcBlend = glSrc;
        state.destBlend = glDst;
    }
    if (state.blending != 1)
    {
        gGL.glEnable(GL_BLEND);
        state.blending = 1;
    }
}

// Copies the GL factors as they are now, and SetBlending picks them up on its next call. A factor
// mapped to -1 is copied as well, so using the App slot then reports the same error.
void GfxDevice::SetAppBlendModes(BlendMode src, BlendMode dst)
{
    if (src < 0 || src >= kBlendCount || dst < 0 || dst >= kBlendCount)
        return;
    m_BlendModeToGL[kBlendAppSrc] = m_BlendModeToGL[src];
    m_BlendModeToGL[kBlendAppDst] = m_BlendModeToGL[dst];
}

void GfxDevice::SetColorWriteMask(int mask)
{
    DeviceStateGL& state = *m_State;
    if (mask == state.colorWriteMask)
        return;
    // Bit 8 is red, 4 green, 2 blue and 1 alpha. A mask of 14 writes colour and leaves destination
    // alpha alone.
    gGL.glColorMask((mask & 8) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE,
                    (mask & 1) ? GL_TRUE : GL_FALSE);
    state.colorWriteMask = mask;
}

void GfxDevice::SetCulling(CullMode mode)
{
    DeviceStateGL& state = *m_State;
    if (mode == state.culling)
        return;
    switch (mode)
    {
    case kCullOff: gGL.glDisable(GL_CULL_FACE); break;
    case kCullFront:
        gGL.glCullFace(GL_FRONT);
        gGL.glEnable(GL_CULL_FACE);
        break;
    case kCullBack:
        gGL.glCullFace(GL_BACK);
        gGL.glEnable(GL_CULL_FACE);
        break;
    default: break;
    }
    state.culling = mode;
}

void GfxDevice::SetNormalization(NormalizationMode mode)
{
    DeviceStateGL& state = *m_State;
    if (mode == state.normalization)
        return;
    // The two GL switches are kept mutually exclusive: rescaling is the cheaper path and suits
    // uniformly scaled matrices, while full normalization handles any scale.
    switch (mode)
    {
    case kNormalizationDisabled:
        gGL.glDisable(GL_NORMALIZE);
        gGL.glDisable(GL_RESCALE_NORMAL);
        break;
    case kNormalizationScale:
        gGL.glDisable(GL_NORMALIZE);
        gGL.glEnable(GL_RESCALE_NORMAL);
        break;
    case kNormalizationFull:
        gGL.glEnable(GL_NORMALIZE);
        gGL.glDisable(GL_RESCALE_NORMAL);
        break;
    default: break;
    }
    state.normalization = mode;
}

void GfxDevice::SetLighting(bool on, bool separateSpecular)
{
    DeviceStateGL& state = *m_State;
    const int value = on ? 1 : 0;
    if (value == state.lighting)
        return;
    if (on)
        gGL.glEnable(GL_LIGHTING);
    else
        gGL.glDisable(GL_LIGHTING);
    state.lighting = value;
}

void GfxDevice::SetColorMaterial(ColorMaterialMode mode)
{
    DeviceStateGL& state = *m_State;
    if (mode == state.colorMaterial)
        return;
    // OpenGL ES tracks ambient and diffuse together, with no call to choose otherwise. Another
    // mode is reported but still enables that tracking, and since it is then mirrored, repeating
    // it logs nothing more.
    if (mode != kColorMatDisabled && mode != kColorMatAmbientAndDiffuse)
        ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    if (mode == kColorMatDisabled)
        gGL.glDisable(GL_COLOR_MATERIAL);
    else
        gGL.glEnable(GL_COLOR_MATERIAL);
    state.colorMaterial = mode;
}

// Sent unconditionally, as are the scissor rectangle and viewport; the mirror is only written
// here, not consulted.
void GfxDevice::SetScissor(bool on)
{
    if (on)
        gGL.glEnable(GL_SCISSOR_TEST);
    else
        gGL.glDisable(GL_SCISSOR_TEST);
    m_State->scissor = on ? 1 : 0;
}

void GfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    int* r = m_State->scissorRect;
    r[0] = x;
    r[1] = y;
    r[2] = width;
    r[3] = height;
    gGL.glScissor(x, y, width, height);
}

void GfxDevice::SetViewport(int x, int y, int width, int height)
{
    int* r = m_State->viewport;
    r[0] = x;
    r[1] = y;
    r[2] = width;
    r[3] = height;
    gGL.glViewport(x, y, width, height);
}

// Answers from the mirror without querying GL. The caller provides room for four ints: x, y,
// width, height.
void GfxDevice::GetViewport(int* values) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State->viewport[i];
}

void GfxDevice::SetColor(const float* rgba)
{
    gGL.glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void GfxDevice::Clear(bool clearColor, bool clearDepth, const float* rgba, float depth)
{
    GLbitfield buffers = 0;
    if (clearColor)
    {
        // glClear obeys the colour mask, so a channel left masked would keep its old contents. The
        // full mask stays in force afterwards.
        SetColorWriteMask(15);
        gGL.glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        buffers |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        // Depth clears are likewise blocked by a false depth mask. Going through the setter keeps
        // the mirror right, but depth writes and the less-equal test remain set after the clear.
        SetDepthParams(kDepthWriteOn, kFuncLEqual);
        gGL.glClearDepthf(depth);
        buffers |= GL_DEPTH_BUFFER_BIT;
    }
    if (buffers != 0)
        gGL.glClear(buffers);
}

// --- Programs

void GfxDevice::SetShaders(int vertexType, unsigned int vertexProgram, int fragmentType, unsigned int fragmentProgram)
{
    // A type of -1 means no program for that stage, so passing -1 for both is the silent case.
    if (vertexType != -1 || fragmentType != -1)
        ErrorString("Shaders are not supported by OpenGLES!");
}

// --- Read-back

bool GfxDevice::ReadPixelsRGBA(int x, int y, int width, int height, uint8_t* rgba32) const
{
    if (width <= 0 || height <= 0 || rgba32 == nullptr)
        return false;
    // Four-byte pixels always meet this alignment, so rows are packed without padding and the
    // buffer needs width * height * 4 bytes: 24 for a 3 by 2 area. GL counts y from the bottom, so
    // the lowest row comes first.
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gGL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}
