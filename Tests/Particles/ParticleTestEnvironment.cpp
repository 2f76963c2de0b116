/*
 * Gives particle tests a minimal running engine: the registered classes plus time, delayed-call
 * and physics managers, each published in the manager context. The environment object registers
 * itself with GoogleTest during static initialisation, so its SetUp runs before the first test and
 * its TearDown after the last. The tests share these managers, so a time set by one test is still
 * there for the next. The functions in ParticleTest work only between SetUp and TearDown.
 */
#include "Tests/Particles/ParticleTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"

namespace
{
// Kept outside the class because the free functions below need it; null before SetUp and again
// after TearDown.
TimeManager* g_TimeManager = nullptr;

class ParticleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterDynamicsClasses, &RegisterParticleClasses},
                              kObjectModelRunning);

        // Classes must be registered above before Produce can create one by class ID. The three
        // managers follow the same sequence: produce, reset, publish in the context, awake.
        g_TimeManager = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        g_TimeManager->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, g_TimeManager);
        g_TimeManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        // The animator's autodestruction goes through delayed destruction.
        m_DelayedCallManager = Object::Produce(ClassID(DelayedCallManager));
        m_DelayedCallManager->Reset();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCallManager);
        m_DelayedCallManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        // The world collider casts its rays into the active physics scene.
        m_PhysicsManager = Object::Produce(ClassID(PhysicsManager));
        m_PhysicsManager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_PhysicsManager);
        m_PhysicsManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        // Managers go in reverse order of creation, and each context slot is cleared before its
        // object is destroyed, so the context never holds a dangling pointer.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroyObject(m_PhysicsManager);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroyObject(m_DelayedCallManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(g_TimeManager);
        g_TimeManager = nullptr;
    }

private:
    Object* m_DelayedCallManager = nullptr;
    Object* m_PhysicsManager = nullptr;
};

::testing::Environment* const gParticleEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleEnvironment);
} // namespace

namespace ParticleTest
{
TimeManager& GetTimeManager()
{
    return *g_TimeManager;
}

void SetFrameDeltaTime(float deltaTime)
{
    // Both times are exact in double, so the difference is `deltaTime` itself.
    g_TimeManager->SetTime(0.0);
    g_TimeManager->SetTime(static_cast<double>(deltaTime));
}
} // namespace ParticleTest
