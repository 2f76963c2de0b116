/*
 * Checks start-up from three sides: loading the global managers out of a written mainData,
 * creating managers by class, and the shell's sequence of steps. The loading tests write mainData
 * first, then run the phase without graphics and, where needed, the graphics phase, and compare
 * the manager slots with what was stored. The sequence tests put fakes in the table of start-up
 * steps; these log themselves into a shared list, so order and failure show without starting an
 * engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Input/WebViewController.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerEntryPoints.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Player/PlayerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Gives the instance ID that the manager of a slot has when it was read from mainData. Managers
// are stored under file ID slot + 1, so slot 3 is looked up as file ID 4. Comparing against it
// tells a loaded manager from one created on the spot.
int InstanceIDInMainData(int slot)
{
    return GetPersistentManager()->GetInstanceIDFromPathAndFileID("mainData", slot + 1);
}

// Removes the entry of `slot` from a "mainData" under construction.
void RemoveGlobalManager(std::vector<std::pair<Object*, int>>& file, int slot)
{
    // Only the first match is removed. Returning right after the erase also keeps the loop from
    // running on over elements that have moved down by one.
    for (size_t i = 0; i < file.size(); i++)
    {
        if (file[i].second == slot + 1)
        {
            delete file[i].first;
            file.erase(file.begin() + i);
            return;
        }
    }
}
} // namespace

TEST_F(PlayerTest, StartupWithoutMainDataPrintsAndFails)
{
    // The capture has to exist before the call, since the message goes to standard output rather
    // than to the caller.
    StdoutCapture out;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_DataFolder, m_Root));
    EXPECT_EQ("No mainData file was found, quitting player!\n", out.Stop());
    EXPECT_EQ(nullptr, GetPersistentManager());
}

TEST_F(PlayerTest, StartupWithoutGraphicsPreloadsTheSettingsManagers)
{
    WriteStandardData(1);

    StdoutCapture out;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_DataFolder, m_Root));
    EXPECT_EQ("", out.Stop());

    // Start-up moves the process into the data folder, which is why the fixture saves and restores
    // the current directory.
    EXPECT_EQ(m_DataFolder, File::GetCurrentDirectory());
    EXPECT_EQ(m_Root, gApplicationContentsFolderPath);
    EXPECT_EQ(AppendPathName(m_Root, "Data/torvu default resources"),
              GetPersistentManager()->RemapToAbsolutePath("library/torvu default resources"));

    const int preloaded[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                             ManagerContext::kBuildSettings, ManagerContext::kRenderManager,
                             ManagerContext::kQualitySettings};
    for (int slot : preloaded)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << "slot " << slot;
        EXPECT_EQ(GetManagerContext().m_SlotClassIDs[slot], manager->GetClassID());
        EXPECT_EQ(InstanceIDInMainData(slot), manager->GetInstanceID()) << "file ID is slot + 1";
        EXPECT_TRUE(manager->IsPersistent());
    }
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager)) << "loaded with graphics only";
    EXPECT_EQ(&DontDestroyOnLoad, GetHook(&DontDestroyOnLoadHooks::dontDestroyOnLoad))
        << "the scripting API reaches the level loader";
}

TEST_F(PlayerTest, ClosingTheWebScreenResumesAStartedPlayer)
{
    WriteStandardData(1);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_DataFolder, m_Root));

    // The pause is set by hand and nothing else here lifts it, so a running player afterwards is
    // the work of the controller's action.
    SetPlayerPause(true);
    ASSERT_TRUE(GetPlayerPause());
    WebViewController controller;
    controller.Action();
    EXPECT_FALSE(controller.IsShown());
    EXPECT_FALSE(GetPlayerPause());
}

TEST_F(PlayerTest, PreloadOfAMissingOrWrongManagerNamesItsSlot)
{
    const int slots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
                         ManagerContext::kQualitySettings};
    for (int slot : slots)
    {
        // Pass 0 leaves the slot out of the file. Pass 1 stores a TagManager under the slot's file
        // ID, so an object is found but its class does not match. Both must give the same message.
        for (int wrongClass = 0; wrongClass < 2; wrongClass++)
        {
            SCOPED_TRACE("slot " + std::to_string(slot) + (wrongClass ? " wrong class" : " missing"));
            FileContents mainData = MakeGlobalManagers(1);
            RemoveGlobalManager(mainData, slot);
            if (wrongClass)
                mainData.push_back(std::make_pair(CreateManager(ClassID(TagManager)), slot + 1));
            WriteDataFile("mainData", mainData);

            StdoutCapture out;
            EXPECT_FALSE(PlayerInitEngineNoGraphics(m_DataFolder, m_Root));
            EXPECT_EQ("PlayerInitEngineNoGraphics settings: Could not preload global game manager #" +
                          std::to_string(slot) + "\n",
                      out.Stop());
            EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot));
            // Nothing after the failing slot is loaded.
            if (slot != ManagerContext::kQualitySettings)
            {
                EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kQualitySettings));
            }
            // The test makes eight starts, four slots in two ways, and each leaves process-wide
            // state behind. The fixture is therefore recycled by hand; the TearDown that the
            // framework runs at the end pairs with the last SetUp here.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(PlayerTest, GraphicsStartupFillsEveryGlobalSlot)
{
    FileContents mainData = MakeGlobalManagers(1);
    // Not stored: the slot gets a manager with the class's defaults.
    RemoveGlobalManager(mainData, ManagerContext::kDelayedCallManager);
    WriteDataFile("mainData", mainData);

    StdoutCapture out;
    ASSERT_TRUE(StartEngine());
    EXPECT_EQ("", out.Stop());

    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        SCOPED_TRACE(ManagerContext::GetSlotClassName(slot));
        const int classID = GetManagerContext().m_SlotClassIDs[slot];
        Object* manager = GetManagerPtrFromContext(slot);
        // A class ID of -1 marks a slot without a class. MakeGlobalManagers stores nothing for it,
        // and start-up must leave it empty.
        if (classID == -1)
        {
            EXPECT_EQ(nullptr, manager);
            continue;
        }
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ(classID, manager->GetClassID());
        if (slot == ManagerContext::kDelayedCallManager)
        {
            // This manager was left out of mainData, so it was created instead of read: it is not
            // persistent and is named after its class.
            EXPECT_FALSE(manager->IsPersistent());
            EXPECT_STREQ("DelayedCallManager", manager->GetName());
        }
        else
        {
            EXPECT_EQ(InstanceIDInMainData(slot), manager->GetInstanceID());
        }
    }
    // Checked separately because the loop accepts an empty slot wherever the class ID is -1.
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

TEST_F(PlayerTest, GraphicsStartupRefusesAManagerOfTheWrongClass)
{
    FileContents mainData = MakeGlobalManagers(1);
    RemoveGlobalManager(mainData, ManagerContext::kTimeManager);
    // A global manager, but not a time manager, where the time manager belongs.
    mainData.push_back(std::make_pair(CreateManager(ClassID(TagManager)), ManagerContext::kTimeManager + 1));
    WriteDataFile("mainData", mainData);

    // The first phase passes because it does not load the time manager. The wrong class comes to
    // light only when the graphics phase reads that slot.
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_DataFolder, m_Root));
    StdoutCapture out;
    EXPECT_FALSE(PlayerInitEngineGraphics(false));
    EXPECT_EQ("PlayerInitEngineGraphics: Could not load global game manager #7\n\n", out.Stop());
}

TEST_F(PlayerTest, GlobalManagersReportSurplusInstances)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartEngine());
    // The engine start has already loaded one TimeManager, so this makes a second.
    Object* surplus = CreateManager(ClassID(TimeManager));
    ASSERT_NE(nullptr, surplus);
    // The loader is called again with two instances alive. It reports through its returned string,
    // and the slot ends up empty rather than holding either of the two.
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", PlayerLoadGlobalManagers("mainData"));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(PlayerTest, CreateManagerResetsAndNamesAfterTheClass)
{
    const int classes[] = {ClassID(TimeManager), ClassID(DelayedCallManager), ClassID(PipelineManager),
                           ClassID(MasterServerInterface)};
    for (int classID : classes)
    {
        Object* manager = CreateManager(classID);
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ(classID, manager->GetClassID());
        EXPECT_EQ(Object::ClassIDToString(classID), manager->GetName());
        EXPECT_FALSE(manager->IsPersistent());
        // A negative instance ID belongs to an object made at run time. The probe's AwakeFromLoad
        // uses the same sign to pick out objects that came from a file.
        EXPECT_LT(manager->GetInstanceID(), 0);
        delete manager;
    }
    EXPECT_EQ(nullptr, CreateManager(ClassID(GameManager))) << "abstract";
}

TEST(PlayerClasses, BehaviourlessClassesRegisterWithTheirBases)
{
    struct Case
    {
        const char* name;
        int classID;
        int baseClassID;
    };
    // The class IDs are written out as numbers so that a renumbered class fails here; the ClassID
    // macro on both sides would merely agree with itself.
    const Case cases[] = {
        {"Pipeline", 17, ClassID(Component)},
        {"PipelineManager", 31, ClassID(LevelGameManager)},
        {"MasterServerInterface", 155, ClassID(GlobalGameManager)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.classID, Object::StringToClassID(c.name));
        EXPECT_EQ(c.baseClassID, Object::GetSuperCassID(c.classID)) << c.name;
    }
    // The manager slots must name the same classes, or start-up would look for the wrong class in
    // them.
    EXPECT_EQ(31, GetManagerContext().m_SlotClassIDs[ManagerContext::kPipelineManager]);
    EXPECT_EQ(155, GetManagerContext().m_SlotClassIDs[ManagerContext::kMasterServerInterface]);
}

// ---------------------------------------------------------------------------
// The shell's start-up sequence

namespace
{
// The step table holds plain function pointers, which cannot carry state, so the fakes share these
// globals. The fixture resets both before each test.
std::vector<std::string> gSteps;
// Index of the step that reports failure; -1 matches no step, so all succeed.
int gFailingStep = -1;

// Logs before it decides, so a failing step is in the list too. With gFailingStep at 2 the log
// ends with "device" and holds three entries.
bool Step(int index, const std::string& entry)
{
    gSteps.push_back(entry);
    return index != gFailingStep;
}

bool FakeMono(const std::string& runtime, const std::string& data)
{
    return Step(0, "mono " + runtime + " " + data);
}
bool FakeEngine(const std::string& data, const std::string& app)
{
    return Step(1, "engine " + data + " " + app);
}
bool FakeGfxDevice()
{
    return Step(2, "device");
}
bool FakeGraphics(bool)
{
    return Step(3, "graphics");
}
// Input and first level return nothing, so the sequence cannot learn of a failure in them. Only
// the steps with index 0 to 3 can stop it.
void FakeInput()
{
    Step(4, "input");
}
void FakeFirstLevel()
{
    Step(5, "first level");
}

// Swaps the live step table for the fakes and puts it back afterwards. The table is shared by the
// whole process, so it has to be copied before the first assignment; otherwise later tests would
// start on fakes.
class StartupSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetPlayerStartupSteps();
        PlayerStartupSteps& steps = GetPlayerStartupSteps();
        steps.initializeMono = &FakeMono;
        steps.initEngineNoGraphics = &FakeEngine;
        steps.initializeGfxDevice = &FakeGfxDevice;
        steps.initEngineGraphics = &FakeGraphics;
        steps.inputInit = &FakeInput;
        steps.loadFirstLevel = &FakeFirstLevel;
        gSteps.clear();
        gFailingStep = -1;
    }
    void TearDown() override { GetPlayerStartupSteps() = m_Saved; }

    PlayerStartupSteps m_Saved;
};
} // namespace

TEST_F(StartupSequence, RunsEveryStepInOrderOnTheDataFolder)
{
    StdoutCapture out;
    EXPECT_TRUE(TorvuInitApplicationSteps("/bundle"));
    EXPECT_EQ("", out.Stop());
    // From "/bundle" the sequence derives "/bundle/Data". Mono gets that folder for both of its
    // arguments, while the engine gets the data folder and then the bundle itself.
    const std::vector<std::string> expected = {
        "mono /bundle/Data /bundle/Data", "engine /bundle/Data /bundle", "device", "graphics", "input", "first level"};
    EXPECT_EQ(expected, gSteps);
}

TEST_F(StartupSequence, AFailingStepPrintsItsMessageAndStopsTheSequence)
{
    // The position of a message is the index of the step it belongs to.
    const char* const messages[] = {
        "   mono intialization failed\n",
        "   engine intialization failed\n",
        "   gfx device intialization failed\n",
        "   gfx intialization failed\n",
    };
    for (int failing = 0; failing < 4; failing++)
    {
        // SetUp runs once for the whole test, so the log has to be emptied for each round.
        gSteps.clear();
        gFailingStep = failing;
        StdoutCapture out;
        EXPECT_FALSE(TorvuInitApplicationSteps("/bundle"));
        EXPECT_EQ(messages[failing], out.Stop());
        EXPECT_EQ(static_cast<size_t>(failing + 1), gSteps.size()) << "later steps do not run";
    }
}

TEST_F(StartupSequence, TheEntryPointEndsTheProcessWithStatusOne)
{
    // Step 2 is the graphics device. EXPECT_EXIT runs the call in a child process, so ending the
    // process does not end the test run.
    gFailingStep = 2;
    EXPECT_EXIT(TorvuInitApplication("/bundle"), ::testing::ExitedWithCode(1), "");
}

TEST_F(StartupSequence, DefaultStepsAreTheEngineFunctions)
{
    // The defaults are asked for separately because the fixture has already replaced the live
    // table with fakes.
    const PlayerStartupSteps steps = GetDefaultPlayerStartupSteps();
    EXPECT_EQ(&PlayerInitEngineNoGraphics, steps.initEngineNoGraphics);
    EXPECT_EQ(&PlayerInitEngineGraphics, steps.initEngineGraphics);
    EXPECT_EQ(&PlayerLoadFirstLevel, steps.loadFirstLevel);
}
