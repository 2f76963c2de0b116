// The object model for the GUI element tests: the classes the elements rest
// on (base, graphics, misc, filters, mono, shaders, camera, text) and the GUI
// classes, with a render manager (a 480 x 320 window) and a scene.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GUI/RegisterGUIClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Text/RegisterTextClasses.h"

namespace
{
// GoogleTest calls SetUp once before the first test and TearDown after the last one, so the tests
// share both managers. A fixture that gives the window another size has to put 480 x 320 back or
// set its own size before it measures. Both objects are held here as plain pointers and destroyed
// by hand, since the context is given nothing more than their addresses.
class GUIEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterTextClasses, &RegisterGUIClasses},
                              kObjectModelRunning);
        m_RenderManager = Object::Produce(ClassID(RenderManager));
        // The manager has to be in the context before the next line reaches for it through
        // GetRenderManager().
        SetManagerPtrInContext(ManagerContext::kRenderManager, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Scene = Object::Produce(ClassID(Scene));
        SetManagerPtrInContext(ManagerContext::kScene, m_Scene);
    }

    // Undoes SetUp in reverse: the scene goes before the render manager. Each context slot is
    // cleared before its object is destroyed, so the context does not point at a dead manager at
    // any moment.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kScene, nullptr);
        DestroyObject(m_Scene);
        SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
        DestroyObject(m_RenderManager);
    }

private:
    Object* m_RenderManager = nullptr;
    Object* m_Scene = nullptr;
};

::testing::Environment* const gGUIEnvironment = ::testing::AddGlobalTestEnvironment(new GUIEnvironment);
} // namespace
