/*
 * Builds the object model and the shared managers that the camera tests run on. A global object
 * hands the environment to GoogleTest during static initialization; GoogleTest then owns it, calls
 * SetUp before the first test and TearDown after the last. The two helper functions create and
 * destroy game objects on top of that model.
 */
#include "Tests/Camera/CameraTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"

namespace
{
class CameraEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses},
                              kObjectModelRunning);
        m_RenderManager = Object::Produce(ClassID(RenderManager));
        // The slot is filled before GetRenderManager is used on the next line.
        SetManagerPtrInContext(ManagerContext::kRenderManager, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Scene = Object::Produce(ClassID(Scene));
        SetManagerPtrInContext(ManagerContext::kScene, m_Scene);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order. Each slot is emptied before its object is destroyed, so
        // the context does not hold a dead pointer.
        SetManagerPtrInContext(ManagerContext::kScene, nullptr);
        DestroyObject(m_Scene);
        SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
        DestroyObject(m_RenderManager);
    }

private:
    Object* m_RenderManager = nullptr;
    Object* m_Scene = nullptr;
};

::testing::Environment* const gCameraEnvironment = ::testing::AddGlobalTestEnvironment(new CameraEnvironment);
} // namespace

Torvu::GameObject& MakeGameObject(const std::string& name, const char* component1, const char* component2,
                                  const char* component3)
{
    // The name list ends at the first null, so a null component1 would hide the names after it.
    // The cast gives the terminator the same pointer type as the names.
    return CreateGameObject(name, "Transform", component1, component2, component3, static_cast<const char*>(nullptr));
}

void DestroyGameObject(Torvu::GameObject& gameObject)
{
    // The object is named by instance ID; the caller's reference must not be used afterwards.
    DestroyObjectMonoImmediate(PPtr<Object>(gameObject.GetInstanceID()), false);
}
