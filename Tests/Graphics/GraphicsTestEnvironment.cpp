#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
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
        RegisterBaseClassesClasses();
        RegisterGraphicsClasses();
        ForceIncludeClass_TransformChangeRecorder();
        ForceIncludeClass_TemplateTransform();
        Object::InitializeAllClasses();
        Torvu::GameObject::InitializeMessageIdentifiers();
        GetManagerContext().InitializeClasses();
        Object::CallInitializeClass();
        Torvu::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment());
} // namespace
