#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Input/PlayerPrefs.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/SettingsServices.h"

namespace
{
// Classes registered and initialised as the engine's start-up without
// graphics leaves them. Preferences go to a folder of the test's own, never
// the user's.
class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/SettingsTests.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        PlayerPrefs::SetStoreFolder(m_Folder);

        RegisterBaseClassesClasses();
        RegisterMiscClasses();
        RegisterSettingsClasses();
        Object::InitializeAllClasses();
        Torvu::GameObject::InitializeMessageIdentifiers();
        GetManagerContext().InitializeClasses();
        Object::CallInitializeClass();
        Torvu::GameObject::InitializeMessageHandlers();
    }

    void TearDown() override
    {
        PlayerPrefs::DeleteAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

private:
    std::string m_Folder;
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment());
} // namespace
