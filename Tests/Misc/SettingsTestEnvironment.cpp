#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Tests/TestSupport/TempFolder.h"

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
        m_Folder.reset(new TempFolder("SettingsTests"));
        ASSERT_FALSE(m_Folder->Path().empty());
        PlayerPrefs::SetStoreFolder(m_Folder->Path());

        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMiscClasses}, kObjectModelRunning);
    }

    void TearDown() override
    {
        PlayerPrefs::DeleteAll();
        m_Folder.reset();
    }

private:
    std::unique_ptr<TempFolder> m_Folder;
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment());
} // namespace
