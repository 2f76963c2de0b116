/*
 * Makes the object classes usable by the tests: a static initializer hands an environment to
 * GoogleTest, which owns it and runs its SetUp before the tests. Classes are registered first and
 * initialized afterwards.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Tests/Serialize/SerializedFileTestClasses.h"

namespace
{
// Classes register once per test process, before the first test.
class SerializedFileEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterBaseClassesClasses();
        ForceIncludeSerializedFileTestClasses();
        Object::InitializeAllClasses();
        Object::CallInitializeClass();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SerializedFileEnvironment());
} // namespace
