#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// The object model once per process, with the clip class and the states'
// clip-modified callback in place, as the Animation component's class
// initialiser leaves them.
class AnimationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterAnimationClasses},
                              kObjectModelRunning);
        AnimationState::InitializeClass();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment());
} // namespace
