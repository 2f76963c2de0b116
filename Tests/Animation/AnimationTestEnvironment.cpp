#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"

namespace
{
// The object model once per process (renderers, materials and meshes
// included, for bound targets and skinning), with the animation classes and the states'
// clip-modified callback in place, as the Animation component's class
// initialiser leaves them.
class AnimationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterAnimationClasses},
                              kObjectModelRunning);
        AnimationState::InitializeClass();
        // Animation components register with the manager in slot 8.
        SetManagerPtrInContext(ManagerContext::kAnimationManager, Object::Produce(ClassID(AnimationManager)));
        // Bound targets are watched for destruction through slot 12.
        SetManagerPtrInContext(ManagerContext::kNotificationManager, Object::Produce(ClassID(NotificationManager)));
    }
    void TearDown() override
    {
        Object* notifications = GetManagerPtrFromContext(ManagerContext::kNotificationManager);
        SetManagerPtrInContext(ManagerContext::kNotificationManager, nullptr);
        DestroyObject(notifications);
        Object* manager = GetManagerPtrFromContext(ManagerContext::kAnimationManager);
        SetManagerPtrInContext(ManagerContext::kAnimationManager, nullptr);
        DestroyObject(manager);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment());
} // namespace
