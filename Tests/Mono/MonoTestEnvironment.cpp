/*
 * Hooks the engine and script runtime start-up into googletest and supplies the manager through
 * which tests load assemblies. Adding the global environment during static initialisation makes
 * googletest run its set-up ahead of the tests. ScopedMonoManager then produces a manager,
 * publishes it in the manager context and destroys it when the scope ends.
 */
#include "Tests/Mono/MonoTestEnvironment.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Mono/MonoTestSupport.h"

void ForceIncludeMonoTestClasses();

namespace
{
class MonoEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMonoClasses, &ForceIncludeMonoTestClasses},
                              kObjectModelComplete);

        // This runs after class registration. A fatal failure here makes googletest skip the tests
        // rather than run them without a runtime.
        ASSERT_TRUE(StartTestRuntime(GetEngineDataFolder()));
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new MonoEnvironment());
} // namespace

std::string GetEngineDataFolder()
{
    return TORVU_TEST_ENGINE_DATA_DIR;
}

std::string GetTestAssemblyFolder()
{
    return TORVU_TEST_ASSEMBLY_DIR;
}

std::string GetTestAssemblyPath(const char* fileName)
{
    return AppendPathName(GetTestAssemblyFolder(), fileName);
}

ScopedMonoManager::ScopedMonoManager()
    : m_Manager(static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager))))
{
    SetManagerPtrInContext(ManagerContext::kMonoManager, m_Manager);
}

ScopedMonoManager::~ScopedMonoManager()
{
    DestroyObject(m_Manager);
}

int ScopedMonoManager::LoadEngineAndScripts()
{
    // The names must be set before the load call at the end, which works from this list. Index 1
    // is left unset.
    m_Manager->SetAssemblyName(MonoManager::kEngineAssembly, gTorvuEngineDLL, "Torvu Engine Special");
    m_Manager->SetAssemblyName(2, GetTestAssemblyPath("GameScriptsFirstPass.dll"), "GameScriptsFirstPass.dll");
    m_Manager->SetAssemblyName(3, GetTestAssemblyPath("GameScripts.dll"), "GameScripts.dll");
    return m_Manager->LoadAllNecessaryAssemblies();
}
