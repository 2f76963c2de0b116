#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct DeviceStateGL;
struct GfxVertexLight;
struct TextureBinding;
class VBO;
class DynamicVBO;
class Matrix4x4f;

// The one object through which the engine drives the OpenGL ES 1.1
// fixed-function pipeline. Every render-state change runs through the state
// cache (DeviceStateGL) and is skipped when GL already holds the value.
// Render textures, programs, cube and volume textures, immediate-mode drawing
// and frame read-back do not exist on this device: those calls answer none,
// false or -1, or log an error.
class GfxDevice
{
public:
    // Lets a texture stage or a light skip re-sending what it set up last time
    // on the same unit or light index: {identity, change counter}.
    struct StateTag
    {
        int32_t identity;
        int32_t version;
    };

    enum
    {
        kRendererOpenGLES = 3
    };

    // Resets the cache (which sends the few states it assumes) and zeroes the
    // tags and statistics. The GL context must be current.
    GfxDevice();
    // The player never destroys its device; tests do.
    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- Frame
    bool BeginFrame() { return true; }
    void EndFrame() {}
    // Presents through the shell, then frees the memory retired during the frame
    // and hands the dynamic vertex buffer's retired blocks back to its pool.
    void PresentFrame();
    void PresentContextGLES();
    // Forces every state to be sent again (after a level load). The dynamic
    // vertex buffer and the retired memory stay.
    void InvalidateState();

    // Memory that a draw of this frame may still read: freed (with free())
    // after the frame is presented.
    void FreeAfterPresent(void* block);
    size_t GetPendingFreeCount() const { return m_DeferredFree.size(); }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }

    // While set, draw calls are dropped after their buffers' bookkeeping and
    // a presented frame is not handed to the surface, so a frame's game work
    // (its GUI code included) runs without rendering; the memory the frame
    // retired is still freed when it is presented.
    void SetDrawingDiscarded(bool discarded) { m_DrawingDiscarded = discarded; }
    bool IsDrawingDiscarded() const { return m_DrawingDiscarded; }
    DeviceStateGL& GetState() { return *m_State; }
    StateTag& GetTextureStageTag(int unit) { return m_TextureStageTags[unit]; }
    StateTag& GetLightTag(int index) { return m_LightTags[index]; }

    int GetRenderer() const { return m_Renderer; }
    bool GetRenderTexturesUpright() const { return m_RenderTexturesUpright; }
    bool GetUsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    bool GetNPOTRenderTexturesUsePixelCoords() const { return m_NPOTRenderTexturesUsePixelCoords; }

    // --- Render state
    void SetDepthParams(DepthWriteMode writeMode, CompareFunction func);
    void SetAppDepthWriteMode(bool on);
    void SetAlphaTest(CompareFunction func, float reference, bool alphaToCoverage);
    void SetBlending(BlendMode src, BlendMode dst);
    void SetAppBlendModes(BlendMode src, BlendMode dst);
    // Bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha.
    void SetColorWriteMask(int mask);
    void SetCulling(CullMode mode);
    void SetNormalization(NormalizationMode mode);
    void SetLighting(bool on, bool separateSpecular);
    void SetColorMaterial(ColorMaterialMode mode);
    void SetScissor(bool on);
    void SetScissorRect(int x, int y, int width, int height);
    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int* values) const;
    void SetPolygonOffset(float factor, float units) {}
    void SetBlendColor(const float* color) {}
    void SetColor(const float* rgba);
    void Clear(bool clearColor, bool clearDepth, const float* rgba, float depth);

    // --- Transforms (model-view unless said otherwise)
    void SetProjectionMatrix(const float* matrix, bool unused);
    void SetMatrix(const float* matrix);
    void MultMatrix(const float* matrix);
    void GetMatrix(float* matrix) const;
    void PushMatrix();
    void PopMatrix();
    void SetIdentityMatrix();
    void PushMVPMatrices();
    void PopMVPMatrices();
    void SetInvertProjectionMatrix(bool invert);
    bool GetInvertProjectionMatrix() const;
    void SetAppBackfaceMode(bool backface);
    void SetUserBackfaceMode(bool backface);

    // --- Lighting, material, fog
    void SetLight(int index, const GfxVertexLight& light, bool unused);
    void EnableLight(int index);
    void DisableLight(int index);
    void SetAmbient(const float* rgba);
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess);
    void EnableFog(FogMode mode, float start, float end, float density, const float* rgba);
    void DisableFog();

    // --- Texture units and textures
    void SetTexture(int unit, int textureID, TextureDimension dim, bool unused);
    void ClearTexture(int unit);
    void ActivateTextureUnit(int unit);
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix);
    void SetTextureBias(int unit, float bias);
    void SetTextureBorder(int textureID, TextureDimension dim, const float* color);
    void SetTextureParams(int textureID, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMaps);
    bool IsTextureCreated(int textureID) const;
    // Deletes the GL texture and forgets it on every unit that had it bound,
    // and a deferred upload of it.
    void DeleteTexture(int textureID);
    // A texture whose upload waits until it is first bound: SetTexture on
    // `textureID` first calls `upload(ownerID)`, which uploads through this
    // device as usual (and drops what it uploads with DropDeferredTextureUpload).
    // What unit 0 had bound before is bound there again afterwards, so a
    // texture first bound in the middle of setting up a draw leaves the other
    // units as they were.
    typedef void DeferredTextureUpload(int ownerID);
    void DeferTextureUpload(int textureID, DeferredTextureUpload* upload, int ownerID);
    // Whether loaded textures wait for their first bind (the default) or go
    // up as they load. A run's first scenes wait, so that their first frames
    // come sooner; later scenes upload as they load, so that the frames after
    // a load are not held up by pictures shown for the first time.
    bool AreTextureUploadsDeferred() const { return m_TextureUploadsDeferred; }
    void SetTextureUploadsDeferred(bool deferred) { m_TextureUploadsDeferred = deferred; }
    // Runs every upload still waiting for its first bind.
    void RunDeferredTextureUploads();
    void DropDeferredTextureUpload(int textureID);
    bool IsTextureUploadDeferred(int textureID) const { return m_DeferredUploads.count(textureID) != 0; }
    void UploadTextureCube(int textureID, const uint8_t* data, int size, int format, int mipCount);
    void UploadTexture3D(int textureID, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount);
    void UploadTextureRect(int textureID, const uint8_t* data, int width, int height, int format) {}

    // Defined with the texture combiners.
    TextureCombinersHandle CreateSetTextures(int count, const TextureBinding* bindings, bool unused1, bool unused2);
    void DeleteSetTextures(TextureCombinersHandle& textures);
    void ApplySetTextures(TextureCombinersHandle textures, int firstUnit);
    // Defined with the texture upload.
    void UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int width, int height, int format,
                         int mipCount, bool unused, int masterTextureLimit);

    // --- Vertex input (defined with the vertex buffers)
    VBO* CreateVBO();
    void DeleteVBO(VBO* vbo);
    DynamicVBO& GetDynamicVBO();

    // Every draw path calls this after setting up its vertex input and before
    // the GL draw call: loads the texture matrices, emulating texture
    // coordinate generation, which OpenGL ES 1.1 lacks.
    void BeforeDrawCall();
    bool IsPositionRequiredForTexGen(int unit) const;
    bool IsNormalRequiredForTexGen(int unit) const;

    // --- Programs (none on this device). A type of -1 means no program.
    void SetShaders(int vertexType, unsigned int vertexProgram, int fragmentType, unsigned int fragmentProgram);
    bool IsShaderActive(ShaderType type) const { return false; }

    // --- Render textures (none on this device)
    RenderTextureHandle CreateRenderTexture(int textureID, int width, int height, int depthFormat, bool isPowerOfTwo,
                                            bool isCube, bool mipMap, int colorFormat, int& extra)
    {
        return RenderTextureHandle();
    }
    void DestroyRenderTexture(RenderTextureHandle& rt) {}
    void SetActiveRenderTexture(RenderTextureHandle rt, int face) {}
    RenderTextureHandle GetActiveRenderTexture() const { return RenderTextureHandle(); }
    int GetActiveRenderFace() const { return -1; }

    // --- Immediate mode (empty on this device); mode is an ImmediatePrimitive.
    void ImmediateBegin(int mode) {}
    void ImmediateVertex(float x, float y, float z) {}
    void ImmediateColor(float r, float g, float b, float a) {}
    void ImmediateTexCoord(int unit, float x, float y, float z) {}
    void ImmediateTexCoordAll(float x, float y, float z) {}
    void ImmediateEnd() {}

    // --- Read-back. Scripts' screenshots and texture reads get nothing on this
    // device; ReadPixelsRGBA serves pixel tests and frame dumps.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) { return false; }
    bool ReadbackImage(int x, int y, int width, int height, uint8_t* image, int destX, int destY) { return false; }
    // Reads the colour buffer's rectangle as RGBA bytes, bottom row first.
    // False (nothing written) for an empty or negative rectangle.
    bool ReadPixelsRGBA(int x, int y, int width, int height, uint8_t* rgba32) const;

private:
    void SetTextureGenMatrices();
    void RunDeferredTextureUpload(int textureID);

    struct PendingTextureUpload
    {
        DeferredTextureUpload* upload;
        int ownerID;
    };

    DeviceStateGL* m_State;
    std::vector<void*> m_DeferredFree;
    std::unordered_map<int, PendingTextureUpload> m_DeferredUploads;
    StateTag m_TextureStageTags[kMaxSupportedTextureUnits];
    StateTag m_LightTags[kMaxSupportedVertexLights];
    GfxDeviceStats m_Stats;
    bool m_DrawingDiscarded = false;
    bool m_TextureUploadsDeferred = true;
    int m_Renderer;
    bool m_RenderTexturesUpright;
    bool m_UsesHalfTexelOffset;
    bool m_NPOTRenderTexturesUsePixelCoords;

    // Entries 15 and 16 are the application's blend factors.
    int m_BlendModeToGL[kBlendCount];
    int m_DepthWriteModeToGL[kDepthWriteCount];
};

// Creates the device over the shell's drawing surface and makes it the global
// device; false when no surface could be opened.
bool InitializeGfxDevice();
GfxDevice* CreateGLESGfxDevice();
// The device; only valid once InitializeGfxDevice has succeeded.
GfxDevice& GetGfxDevice();
// The device, or null before InitializeGfxDevice.
GfxDevice* GetGfxDevicePtr();
// Replaces the global device (tests); returns the previous one.
GfxDevice* SetGfxDevice(GfxDevice* device);
