#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"

namespace
{
// The engine's start-up without graphics or scripts, as far as input needs it.
class InputEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterBaseClassesClasses();
        RegisterMiscClasses();
        RegisterInputClasses();
        Object::InitializeAllClasses();
        Torvu::GameObject::InitializeMessageIdentifiers();
        GetManagerContext().InitializeClasses();
        Object::CallInitializeClass();
        Torvu::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new InputEnvironment());
} // namespace
