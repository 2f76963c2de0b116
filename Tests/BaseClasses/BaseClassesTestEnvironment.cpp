#include "Tests/BaseClasses/BaseClassesTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/Tags/Tags.h"

void ForceIncludeTestClasses();

namespace
{
class BaseClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterBaseClassesClasses();
        ForceIncludeTestClasses();
        Object::InitializeAllClasses();
        Torvu::GameObject::InitializeMessageIdentifiers();
        GetManagerContext().InitializeClasses();
        RegisterDefaultTagsAndLayerMasks();
        Object::CallInitializeClass();
        Torvu::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new BaseClassesEnvironment());
} // namespace

void RebuildMessageHandlers(void (*extraRegistrations)())
{
    Object::CallInitializeClass();
    if (extraRegistrations)
        extraRegistrations();
    Torvu::GameObject::InitializeMessageHandlers();
}
