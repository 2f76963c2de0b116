#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
class TextureEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses}, kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextureEnvironment());
} // namespace
