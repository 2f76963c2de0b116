#pragma once

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Tests/GfxDevice/ScopedGfxDeviceHooks.h"

#include <gtest/gtest.h>

#include <memory>

// A device over the recording GL table, made the global device, with the
// capabilities filled and the hooks cleared. The calls the constructor makes
// are dropped, so each test sees only its own.
class RecordedDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingGL gl;
    std::unique_ptr<GfxDevice> device;
    ScopedGfxDeviceHooks deviceHooks;

private:
    GfxDevice* m_PreviousDevice = nullptr;
};
