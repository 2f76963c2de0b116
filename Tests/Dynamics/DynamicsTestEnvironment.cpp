#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"

void ForceIncludeClass_PhysicsMessageProbe();

namespace
{
// The engine's start-up as far as the physics components need it: the
// physics classes initialise (the kit's SDK and scenes with them), then a
// time manager in slot 7 and a physics manager in slot 10, as the player
// loads them from its settings.
class DynamicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterDynamicsClasses,
                               &ForceIncludeClass_PhysicsMessageProbe},
                              kObjectModelRunning);

        m_TimeManager = Object::Produce(ClassID(TimeManager));
        m_TimeManager->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_TimeManager);
        m_TimeManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        m_PhysicsManager = Object::Produce(ClassID(PhysicsManager));
        m_PhysicsManager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_PhysicsManager);
        m_PhysicsManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroyObject(m_PhysicsManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_TimeManager);
    }

private:
    Object* m_TimeManager = nullptr;
    Object* m_PhysicsManager = nullptr;
};

::testing::Environment* const gDynamicsEnvironment = ::testing::AddGlobalTestEnvironment(new DynamicsEnvironment);
} // namespace
