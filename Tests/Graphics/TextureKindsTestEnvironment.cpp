#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// The object model with the base and graphics classes, once per process.
// No graphics device exists: textures keep their pixels and settings, and
// uploads reach nothing.
class TextureKindsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses}, kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextureKindsEnvironment());
} // namespace
