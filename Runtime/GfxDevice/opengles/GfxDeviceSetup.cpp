#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

GfxDeviceHooks gGfxDeviceHooks;

namespace
{
GfxDevice* gGfxDevice = nullptr;
}

GfxDevice* CreateGLESGfxDevice()
{
	gGraphicsCaps.InitGLES();

	int width = 0;
	int height = 0;
	if (gGfxDeviceHooks.openSurface == nullptr || !gGfxDeviceHooks.openSurface(&width, &height))
		return nullptr;
	if (gGfxDeviceHooks.setWindowRect != nullptr)
		gGfxDeviceHooks.setWindowRect(0, 0, width, height);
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

GfxDevice* SetGfxDevice(GfxDevice* device)
{
	GfxDevice* previous = gGfxDevice;
	gGfxDevice = device;
	return previous;
}
