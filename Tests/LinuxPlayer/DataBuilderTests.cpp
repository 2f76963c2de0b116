#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/SceneRecipe.h"
#include "Tools/FileDumper/FileDumper.h"

namespace
{
class DataBuilderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeDataBuilderClasses(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DataBuilderEnvironment());

class DataBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_Root.empty()); }

    std::string Dump(const std::string& file)
    {
        FileDumperOptions options;
        options.printTypeTrees = false;
        std::ostringstream out;
        EXPECT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/" + file, options, out)) << file;
        return out.str();
    }

    DataBuilderOptions Options()
    {
        DataBuilderOptions options;
        options.outputFolder = m_Root + "/Data";
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        return options;
    }

    TempFolder m_Temp{ "torvu-databuilder" };
    const std::string m_Root = m_Temp.Path();
};

std::string NamesOf(const std::vector<const SceneRecipe*>& recipes)
{
    std::string names;
    for (const SceneRecipe* recipe : recipes)
        names += std::string(names.empty() ? "" : " ") + recipe->name;
    return names;
}
} // namespace

TEST(SceneRecipe, FirstSceneLeadsAndTheOthersKeepTheirOrder)
{
    EXPECT_EQ("First Second Bench", NamesOf(OrderSceneRecipes("")));
    EXPECT_EQ("First Second Bench", NamesOf(OrderSceneRecipes("first")));
    EXPECT_EQ("Bench First Second", NamesOf(OrderSceneRecipes("Bench")));
    EXPECT_EQ("Second First Bench", NamesOf(OrderSceneRecipes("SECOND")));
    EXPECT_TRUE(OrderSceneRecipes("Missing").empty());
}

TEST(SceneRecipe, BenchSceneHoldsThreeHundredBehaviours)
{
    const SceneRecipe* bench = FindSceneRecipe("bench");
    ASSERT_NE(nullptr, bench);
    EXPECT_EQ(300, bench->spinnerCount);
    EXPECT_EQ(nullptr, FindSceneRecipe(""));
}

TEST_F(DataBuilderTest, WritesEveryFileOfTheDataFolder)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    for (const char* file : { "mainData", "level0", "level1", "torvu default resources", "TorvuEngine.dll", "TorvuDomainLoad.exe",
                              "GameScripts.dll" })
        EXPECT_EQ(0, access((m_Root + "/Data/" + file).c_str(), R_OK)) << file;
    EXPECT_NE(0, access((m_Root + "/Data/level2").c_str(), F_OK));
}

TEST_F(DataBuilderTest, GlobalManagersSitAtTheirSlotPlusOne)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("mainData");
    const ManagerContext& context = GetManagerContext();
    int written = 0;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
        const std::string header = "Object " + std::to_string(slot + 1) + " (class ";
        if (rtti == nullptr || rtti->isAbstract)
        {
            EXPECT_EQ(std::string::npos, dump.find(header)) << "slot " << slot;
            continue;
        }
        EXPECT_NE(std::string::npos, dump.find(header + std::to_string(classID) + ",")) << "slot " << slot;
        written++;
    }
    // Settings, input, tags, scripts, time, delayed calls, build and quality
    // settings at least.
    EXPECT_GE(written, 8);
    EXPECT_NE(std::string::npos, dump.find("\"GameScripts.dll\""));
    EXPECT_NE(std::string::npos, dump.find("\"Scenes/First.scene\""));
    EXPECT_NE(std::string::npos, dump.find("m_Name (string) = \"First\""));
}

TEST_F(DataBuilderTest, LevelsReferToTheScriptsInMainData)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string level = Dump("level1");
    EXPECT_NE(std::string::npos, level.find("\"mainData\"")) << level.substr(0, 2000);
    EXPECT_NE(std::string::npos, level.find("m_Name (string) = \"Spinner 299\""));
    EXPECT_NE(std::string::npos, level.find("m_Script (PPtr<MonoScript>) = {file 1, id"));
}

TEST_F(DataBuilderTest, ChosenFirstSceneGoesIntoMainData)
{
    DataBuilderOptions options = Options();
    options.firstScene = "Bench";
    ASSERT_TRUE(BuildDataFolder(options));
    EXPECT_NE(std::string::npos, Dump("mainData").find("m_Name (string) = \"Spinner 299\""));
    EXPECT_NE(std::string::npos, Dump("level0").find("m_Name (string) = \"First\""));
}

TEST_F(DataBuilderTest, RefusesAnUnknownSceneAndMissingAssemblies)
{
    {
        LogCapture log;
        DataBuilderOptions options = Options();
        options.firstScene = "Nowhere";
        EXPECT_FALSE(BuildDataFolder(options));
        EXPECT_TRUE(log.Contains("Unknown scene Nowhere")) << log.Dump();
    }
    {
        LogCapture log;
        DataBuilderOptions options = Options();
        options.assemblyFolder = m_Root + "/no-assemblies";
        EXPECT_FALSE(BuildDataFolder(options));
        EXPECT_TRUE(log.Contains("Missing assembly " + m_Root + "/no-assemblies/TorvuEngine.dll")) << log.Dump();
    }
}
