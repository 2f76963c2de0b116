/*
 * Opens the drawing surface, builds the device on it and keeps the global pointer that the
 * accessors return.
 */
#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"

namespace
{
GfxDevice* gGfxDevice = nullptr;
}

GfxDevice* CreateGLESGfxDevice()
{
    gGraphicsCaps.InitGLES();

    int width = 0;
    int height = 0;
    bool (*openSurface)(int*, int*) = GetHook(&GfxSurfaceHooks::openSurface);
    // The device's constructor needs a current GL context, so the surface comes first; on failure
    // the global device stays unchanged.
    if (openSurface == nullptr || !openSurface(&width, &height))
        return nullptr;
    GetService<GfxWindowRect>().SetWindowRect(0, 0, width, height);
    return new GfxDevice();
}

bool InitializeGfxDevice()
{
    GfxDevice* device = CreateGLESGfxDevice();
    if (device == nullptr)
        return false;
    SetGfxDevice(device);
    return true;
}

GfxDevice& GetGfxDevice()
{
    return *gGfxDevice;
}

GfxDevice* GetGfxDevicePtr()
{
    return gGfxDevice;
}

// Deletes neither device; the caller takes charge of the returned one.
GfxDevice* SetGfxDevice(GfxDevice* device)
{
    GfxDevice* previous = gGfxDevice;
    gGfxDevice = device;
    return previous;
}
