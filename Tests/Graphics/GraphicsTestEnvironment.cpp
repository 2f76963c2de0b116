#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

void ForceIncludeClass_TransformChangeRecorder();
void ForceIncludeClass_TemplateTransform();

namespace
{
// The start-up the object model needs, once per test process: classes
// register, message IDs are assigned, classes initialise (registering their
// message handlers) and the message tables are frozen.
class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses,
                               &ForceIncludeClass_TransformChangeRecorder, &ForceIncludeClass_TemplateTransform},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment());
} // namespace
