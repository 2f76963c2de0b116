#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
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
        RegisterBaseClassesClasses();
        RegisterMiscClasses();
        ForceIncludeClass_ScheduledObject();
        Object::InitializeAllClasses();
        Torvu::GameObject::InitializeMessageIdentifiers();
        GetManagerContext().InitializeClasses();
        Object::CallInitializeClass();
        Torvu::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new MiscEnvironment());
} // namespace
