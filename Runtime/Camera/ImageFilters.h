#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

class ImageReference;
class MonoBehaviour;
class RenderTexture;
namespace Torvu
{
class Component;
class Material;
} // namespace Torvu

// A full-screen step of a camera's picture: reads `source` and writes
// `destination`. Either may be none: none as destination is the screen, and a
// temporary texture that could not be had is none as well.
class ImageFilter
{
public:
    virtual ~ImageFilter() {}
    virtual void RenderImageFilter(RenderTexture* source, RenderTexture* destination) = 0;
    // Filters run in ascending order of this index.
    virtual int GetImageFilterSortIndex() = 0;
};

// Copies the picture unchanged. It joins a camera's chain when some material
// needs the rendered picture as a texture and nothing else would put it into
// one. One shared instance that lives as long as the process.
class CameraCopyFilter : public ImageFilter
{
public:
    enum
    {
        kSortIndex = 100000
    };

    static CameraCopyFilter& Get();

    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override;
    int GetImageFilterSortIndex() override { return kSortIndex; }

    // The shared "Hidden/BlitCopy" material, made on first use (and again
    // should the object world have been torn down since).
    static Torvu::Material* GetCopyMaterial();

private:
    CameraCopyFilter() {}
};

// A camera's chain of image filters and the two temporary textures they
// ping-pong between. The camera renders into CalcSourceTexture(0, target);
// filter i reads step i and writes step i + 1, the last one the target.
class ImageFilters
{
public:
    typedef std::vector<ImageFilter*> Filters;

    ImageFilters() {}
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // After the last filter whose index is not greater than the new one's
    // (so equal indices keep the order they were added in).
    void AddImageFilter(ImageFilter* filter);
    // The first occurrence only.
    void RemoveImageFilter(ImageFilter* filter);
    const Filters& GetFilters() const { return m_Filters; }

    // Before the camera renders: hands the previous buffers back, adds or
    // drops the copy filter, and takes the buffers this chain needs. Nothing
    // happens unless render textures are on and the device does image effects.
    void Prepare(RenderTexture* target);
    // The texture filter `step` reads (and filter step - 1 writes); the target
    // for the last step.
    RenderTexture* CalcSourceTexture(int step, RenderTexture* target) const;
    // After the camera has rendered: runs the chain into the target. A filter
    // may destroy the object owning this chain (`ownerID`, the camera; 0: no
    // owner to watch): the run then stops at once and false is returned, and
    // the caller must not touch the chain or its owner any more.
    bool DoRender(RenderTexture* target, int ownerID = 0);
    // Hands both buffers back to the temporary pool.
    void Cleanup();

    // Buffer 0 or 1; none while not taken (or when it could not be had).
    RenderTexture* GetBuffer(int index) const;

    // Set when a material that needs the rendered picture as a texture comes
    // into use; a level load clears it before its materials set it again.
    static void SetRender2TextureRequired(bool required);
    static bool GetRender2TextureRequired();

private:
    Filters m_Filters;
    // By reference: the pool's clean-up may destroy them under us.
    PPtr<RenderTexture> m_Buffers[2];
};

// --- Screenshots

// Remembers the file for the end of the frame; a later call in the same
// frame replaces it, and an empty path takes the request back: nothing is
// written without a file name.
void QueueScreenshot(const std::string& path);
// Empty when nothing is queued.
const std::string& GetQueuedScreenshotPath();
// Once a frame, after everything is drawn: reads the window back and writes
// the queued file, or logs "Failed to capture screen shot". The request is
// dropped either way.
void UpdateCaptureScreenshot();
// The captured RGBA picture (bottom row first, as the device reads it) as an
// RGB PNG file; false when it could not be written.
bool WriteScreenshotPNG(const ImageReference& rgba, const std::string& path);

// --- Script behaviours as image filters (what the ScriptRenderRegistration
// service does). The scripting layer sits below cameras, so
// each behaviour with OnRenderImage gets an adapter that forwards to its
// RenderImageFilter and GetImageFilterSortIndex.

// Adds the behaviour's adapter to the camera's filters (camera: a Camera
// component; anything else is ignored). A behaviour is in one chain at most:
// adding it again moves it.
void AddScriptImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera);
// Takes the adapter out of the camera's filters and frees it.
void RemoveScriptImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera);
// The behaviour is being destroyed: out of whichever camera still has it.
void ScriptImageFilterDestroyed(MonoBehaviour& behaviour);
// Behaviours that currently have an adapter.
int GetScriptImageFilterCount();
