/*
 * Pins the starting values of a default-constructed Viewport with exact comparisons, so changing a
 * default fails here at once.
 */
#include <gtest/gtest.h>

#include "Runtime/Geometry/Viewport.h"

TEST(Viewport, DefaultsMatchTheOldCameraDefaults)
{
    Viewport viewport;
    EXPECT_EQ(100.0F, viewport.m_OrthographicSize);
    EXPECT_EQ(0.1F, viewport.m_NearClip);
    EXPECT_EQ(1000.0F, viewport.m_FarClip);
    EXPECT_EQ(47.0F, viewport.m_FieldOfView);
    EXPECT_EQ(1.0F, viewport.m_Aspect);
    EXPECT_FALSE(viewport.m_Orthographic);
}
