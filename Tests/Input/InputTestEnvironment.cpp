#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"

namespace
{
// The engine's start-up without graphics or scripts, as far as input needs it.
class InputEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMiscClasses, &RegisterInputClasses},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new InputEnvironment());
} // namespace
