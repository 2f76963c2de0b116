/*
 * Builds a fresh device per test, empties the call log last, and restores the previous global
 * device before destroying its own.
 */
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

void RecordedDeviceTest::SetUp()
{
    gGraphicsCaps.InitGLES();
    device.reset(new GfxDevice());
    m_PreviousDevice = SetGfxDevice(device.get());
    gl.Clear();
}

void RecordedDeviceTest::TearDown()
{
    SetGfxDevice(m_PreviousDevice);
    device.reset();
}
