#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Tests/SerializeFiles/SerializedFileTestClasses.h"

namespace
{
// Classes register once per test process, before the first test.
class SerializedFileEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Files are read and written here, never run: no messages, no managers.
        InitializeObjectModel({&RegisterBaseClassesClasses, &ForceIncludeSerializedFileTestClasses},
                              kObjectModelSerialization);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SerializedFileEnvironment());
} // namespace
