#pragma once

#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"

// The shader language's texture stages as a probe: an empty entry does what
// the device does without the shader language.
struct TextureStageProbe : TextureStageSetup
{
    bool (*isTexEnvSupported)(const TextureBinding& binding) = nullptr;
    void (*applyTexEnv)(const TextureBinding& binding, int unit) = nullptr;

    bool IsTexEnvSupported(const TextureBinding& binding) override
    {
        return isTexEnvSupported != nullptr ? isTexEnvSupported(binding)
                                            : TextureStageSetup::IsTexEnvSupported(binding);
    }
    void ApplyTexEnv(GfxDevice& device, const TextureBinding& binding, int unit) override
    {
        if (applyTexEnv != nullptr)
            applyTexEnv(binding, unit);
        else
            TextureStageSetup::ApplyTexEnv(device, binding, unit);
    }
};

// An empty surface table and probe services in place of whatever was
// installed, put back when this goes. Tests fill in the entries they probe; a
// service's empty entry does what the device does without that service.
struct ScopedGfxDeviceHooks
{
    struct FrameTimingProbe : GfxFrameTiming
    {
        void (*readFrameTimings)(TorvuFrameStats& stats) = nullptr;
        void ReadFrameTimings(TorvuFrameStats& stats) override
        {
            if (readFrameTimings != nullptr)
                readFrameTimings(stats);
        }
    };
    struct OrientationProbe : GfxOrientation
    {
        bool (*isPortrait)() = nullptr;
        bool IsPortrait() override { return isPortrait != nullptr ? isPortrait() : GfxOrientation::IsPortrait(); }
    };
    struct WindowRectProbe : GfxWindowRect
    {
        void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
        void SetWindowRect(int x, int y, int width, int height) override
        {
            if (setWindowRect != nullptr)
                setWindowRect(x, y, width, height);
        }
    };

    GfxSurfaceHooks surface;
    FrameTimingProbe frameTiming;
    OrientationProbe orientation;
    WindowRectProbe windowRect;

private:
    ScopedHooks<GfxSurfaceHooks> m_SurfaceScope{&surface};
    ScopedService<GfxFrameTiming> m_FrameTimingScope{&frameTiming};
    ScopedService<GfxOrientation> m_OrientationScope{&orientation};
    ScopedService<GfxWindowRect> m_WindowRectScope{&windowRect};
};
