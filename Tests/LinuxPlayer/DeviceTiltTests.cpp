#include <gtest/gtest.h>

#include <cmath>

#include "PlatformDependent/LinuxPlayer/DeviceTilt.h"

TEST(DeviceTilt, ControlsGiveTheAccelerationOfATiltedPhone)
{
    const struct
    {
        TiltControls controls;
        Vector3f expected;
    } cases[] = {
        {{}, Vector3f(0.0F, 0.0F, -1.0F)},
        {{false, true, false, false, 0.0F, 0.0F}, Vector3f(0.5F, 0.0F, -std::sqrt(0.75F))},
        {{true, false, false, false, 0.0F, 0.0F}, Vector3f(-0.5F, 0.0F, -std::sqrt(0.75F))},
        {{false, false, true, false, 0.0F, 0.0F}, Vector3f(0.0F, 0.5F, -std::sqrt(0.75F))},
        {{true, true, true, true, 0.0F, 0.0F}, Vector3f(0.0F, 0.0F, -1.0F)},
        // The pad's y points down; pushing the stick up tilts forward.
        {{false, false, false, false, 0.0F, -0.6F}, Vector3f(0.0F, 0.6F, -0.8F)},
        // Past full tilt the values clamp and nothing is left for z.
        {{false, true, false, false, 1.0F, 0.0F}, Vector3f(1.0F, 0.0F, 0.0F)},
        {{false, true, true, false, 0.0F, 0.0F}, Vector3f(0.5F, 0.5F, -std::sqrt(0.5F))},
    };
    for (const auto& test : cases)
    {
        const Vector3f tilt = ComputeTilt(test.controls);
        EXPECT_NEAR(test.expected.x, tilt.x, 1e-5F);
        EXPECT_NEAR(test.expected.y, tilt.y, 1e-5F);
        EXPECT_NEAR(test.expected.z, tilt.z, 1e-5F);
    }
}
