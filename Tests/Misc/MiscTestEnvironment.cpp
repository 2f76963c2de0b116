#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"

void ForceIncludeClass_ScheduledObject();

namespace
{
// The engine's start-up without graphics, as far as these tests need it.
class MiscEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMiscClasses, &ForceIncludeClass_ScheduledObject},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new MiscEnvironment());
} // namespace
