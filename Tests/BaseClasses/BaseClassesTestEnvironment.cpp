/*
 * Registers a global GoogleTest environment that initialises the object model before the first
 * test, and lets a test repeat class initialisation with handlers of its own.
 */
#include "Tests/BaseClasses/BaseClassesTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"

void ForceIncludeTestClasses();

namespace
{
class BaseClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &ForceIncludeTestClasses}, kObjectModelComplete);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new BaseClassesEnvironment());
} // namespace

void RebuildMessageHandlers(void (*extraRegistrations)())
{
    Object::CallInitializeClass();
    if (extraRegistrations)
        extraRegistrations();
    // Comes last, so that handlers registered by the two steps above are in the tables it builds.
    Torvu::GameObject::InitializeMessageHandlers();
}
