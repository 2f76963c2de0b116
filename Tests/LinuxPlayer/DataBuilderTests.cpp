/*
 * Builds data folders into a temporary folder, either by calling BuildDataFolder in this process
 * or by running the builder program, and checks the results. Content is checked in two ways: by
 * searching the text dump of a serialized file, and by loading the file through the engine's own
 * managers and comparing live objects. Loading has to come after building, and the loaded objects,
 * the manager and the current directory are put back before a test ends. Tests of failing builds
 * compare the folder before and after to show that it is untouched. The fixture gives each test
 * its own root folder and the options of a normal build, which a test then changes one at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/AssemblyDigests.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/TorvuVersion.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/BuiltinResourceFont.h"
#include "Tools/DataBuilder/BuiltinResourceShaders.h"
#include "Tools/DataBuilder/BuiltinResourceSkin.h"
#include "Tools/DataBuilder/BuiltinResourceTextures.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/FileDumper/FileDumper.h"

namespace data_builder_tests
{
namespace
{
// Registered with GoogleTest by the constant below, before the tests run. The framework calls
// SetUp once ahead of the first test and owns the object, so nothing here deletes it.
class DataBuilderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeDataBuilderClasses(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DataBuilderEnvironment());
} // namespace

// The builds start the script runtime in this process; it keeps allocations
// until the process ends and never frees some of them.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its plain C name, which is why it has C linkage and
    // stands outside the unnamed namespaces: inside one it would have internal linkage and not be
    // found. The text holds one pattern per line, and a leak is left out of the report when a
    // frame of its allocation stack matches.
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{

// One temporary root per test, with the data folder at "Data" under it. Tests that put other
// things beside it rely on the root starting out empty, since several compare its whole listing.
class DataBuilderTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running. With an empty root the paths
    // below would become "/Data" and the like, at the top of the file system.
    void SetUp() override { ASSERT_FALSE(m_Root.empty()); }

    // Gives the text dump of one file of the built "Data" folder, leaving out the type trees. The
    // check is an EXPECT because a function that returns a value can't use ASSERT; after a failed
    // dump the caller goes on with whatever text was written.
    std::string Dump(const std::string& file)
    {
        FileDumperOptions options;
        options.printTypeTrees = false;
        std::ostringstream out;
        EXPECT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/" + file, options, out)) << file;
        return out.str();
    }

    // The options of a build that succeeds, returned by value so that a test can spoil or redirect
    // one field and leave the rest as they are. The first scene and the font file are not set here
    // and keep the defaults of DataBuilderOptions.
    DataBuilderOptions Options()
    {
        DataBuilderOptions options;
        options.outputFolder = m_Root + "/Data";
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        options.shaderFolder = TORVU_BUILTIN_SHADER_DIR;
        options.contentFolder = TORVU_CONTENT_DIR;
        options.sceneList = TORVU_DEMO_SCENE_LIST;
        return options;
    }

    // Must be declared before m_Root: members are initialised in the order of their declaration,
    // and m_Root takes its value from this one.
    TempFolder m_Temp{"torvu-databuilder"};
    const std::string m_Root = m_Temp.Path();
};

// Every file under `folder` with its contents, keyed by its relative path.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    // Folders get an entry too, so an empty folder that appears or goes away changes the map. The
    // map sorts by path, which makes two snapshots comparable whatever order the file system lists
    // its entries in. A link to a file is read through and shows up with the contents of its
    // target; TreeWithLinks below is the variant that tells links apart.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        contents[relative] = entry.is_regular_file() ? TempFolder::ReadFile(entry.path().string()) : "<folder>";
    }
    return contents;
}

// The builder on the demonstration scenes' list.
ProcessResult RunBuilder(const std::vector<std::string>& arguments)
{
    // The two literals join at compile time, which needs TORVU_DEMO_SCENE_LIST to be a string
    // literal. The caller's arguments follow the list option, so a test can give a second
    // --scene-list after it.
    std::vector<std::string> command = {TORVU_DATABUILDER_PATH, "--scene-list=" TORVU_DEMO_SCENE_LIST};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess(command, 120.0);
}
} // namespace

TEST_F(DataBuilderTest, WritesEveryFileOfTheDataFolder)
{
    // The demonstration list has six scenes. The first goes into mainData and the other five into
    // level0 to level4, so level5 must not exist.
    ASSERT_TRUE(BuildDataFolder(Options()));
    for (const char* file : {"mainData", "level0", "level1", "level2", "level3", "level4", "torvu default resources",
                             "TorvuEngine.dll", "TorvuDomainLoad.exe", "GameScripts.dll", "GameSupport.dll"})
        EXPECT_EQ(0, access((m_Root + "/Data/" + file).c_str(), R_OK)) << file;
    EXPECT_NE(0, access((m_Root + "/Data/level5").c_str(), F_OK));
}

TEST_F(DataBuilderTest, RecordsTheDigestOfEveryAssemblyBesideThem)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // Rebuilt by hand in the order the builder writes: each assembly, then its symbols file. The
    // whole text is compared below, so a missing line, an extra one or another order fails as well
    // as a wrong digest.
    std::string expected;
    for (const char* file : {"TorvuEngine.dll", "TorvuDomainLoad.exe", "GameScripts.dll", "GameSupport.dll"})
    {
        expected += AssemblyDigestLine(file, TempFolder::ReadFile(m_Root + "/Data/" + file));
        // The debug symbols, which the runtime reads as well.
        const std::string symbols = std::string(file) + ".mdb";
        // Fatal, so that no digest line is worked out for a symbols file that isn't there.
        ASSERT_EQ(0, access((m_Root + "/Data/" + symbols).c_str(), R_OK)) << symbols;
        expected += AssemblyDigestLine(symbols, TempFolder::ReadFile(m_Root + "/Data/" + symbols));
    }
    EXPECT_EQ(expected, TempFolder::ReadFile(m_Root + "/Data/AssemblyDigests.txt"));
    // The player's reader takes what the builder wrote.
    AssemblyDigests digests;
    std::string error;
    ASSERT_TRUE(digests.Load(m_Root + "/Data", error)) << error;
    // Three outcomes of the reader: the recorded bytes pass, other bytes under a recorded name
    // fail, and a name without a line in the digest file fails too, even with empty contents.
    std::string reason;
    EXPECT_TRUE(digests.Check("GameScripts.dll", TempFolder::ReadFile(m_Root + "/Data/GameScripts.dll"), reason));
    EXPECT_FALSE(digests.Check("GameScripts.dll", "changed", reason));
    EXPECT_FALSE(digests.Check("Other.dll", "", reason));
}

TEST_F(DataBuilderTest, RecordsTheDigestOfEverySerializedFileItWrites)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // The same whole-text comparison as for the assemblies, in the order mainData, levels,
    // built-in resources. The bytes are read back from the finished folder, so a file changed
    // after its digest was taken would show here.
    std::string expected;
    for (const char* file : {"mainData", "level0", "level1", "level2", "level3", "level4", "torvu default resources"})
        expected += DigestLine(file, TempFolder::ReadFile(m_Root + "/Data/" + file));
    EXPECT_EQ(expected, TempFolder::ReadFile(m_Root + "/Data/FileDigests.txt"));
}

TEST_F(DataBuilderTest, GlobalManagersSitAtTheirSlotPlusOne)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("mainData");
    const ManagerContext& context = GetManagerContext();
    // Counts the slots that were found written. Without the lower bound at the end, a table in
    // which every slot were skipped would pass the loop with nothing checked.
    int written = 0;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
        // The space and bracket after the number keep object 1 from matching object 10, and the
        // comma added below does the same for the class ID: slot 3 holding class 7 is looked for
        // as "Object 4 (class 7,".
        const std::string header = "Object " + std::to_string(slot + 1) + " (class ";
        // A slot without a class, with an unregistered class or with an abstract one can't be
        // written, so its object ID has to stay unused rather than be taken by the next manager.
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
    // The third scene of the list, since mainData holds the first and level0 the second. It is the
    // Bench scene, as its "Spinner 299" shows.
    const std::string level = Dump("level1");
    EXPECT_NE(std::string::npos, level.find("\"mainData\"")) << level.substr(0, 2000);
    EXPECT_NE(std::string::npos, level.find("m_Name (string) = \"Spinner 299\""));
    // File 0 in a dumped reference is the file itself and higher numbers count its external files,
    // so "file 1" says that the script object is shared from another file and not copied into the
    // level.
    EXPECT_NE(std::string::npos, level.find("m_Script (PPtr<MonoScript>) = {file 1, id"));
}

TEST_F(DataBuilderTest, ChosenFirstSceneGoesIntoMainData)
{
    // Choosing Bench moves it to the front: its objects land in mainData, and First, which the
    // list puts there by default, drops to level0.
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
        // This folder is never made. The message names TorvuEngine.dll, the first assembly that is
        // looked for.
        options.assemblyFolder = m_Root + "/no-assemblies";
        EXPECT_FALSE(BuildDataFolder(options));
        EXPECT_TRUE(log.Contains("Missing assembly " + m_Root + "/no-assemblies/TorvuEngine.dll")) << log.Dump();
    }
}

TEST_F(DataBuilderTest, BuiltinResourcesHoldTheComputedTexturesUnderTheirCatalogueIDs)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("torvu default resources");
    // The file IDs are fixed numbers that the resource catalogue refers to, so a texture written
    // under another ID would be present in the file and still not be found by name.
    struct Expected
    {
        int fileID;
        const char* name;
    };
    const Expected expected[] = {
        {10001, "Soft.psd"},
        {10300, "Default-Particle.psd"},
        {10401, "EscToExit_back.png"},
        {10402, "EscToExit_text.png"},
    };
    for (const Expected& e : expected)
    {
        EXPECT_NE(std::string::npos, dump.find("Object " + std::to_string(e.fileID) + " (class 28,")) << e.name;
        EXPECT_NE(std::string::npos, dump.find(std::string("m_Name (string) = \"") + e.name + "\"")) << e.name;
    }
}

TEST_F(DataBuilderTest, BuiltinTexturesLoadThroughTheResourceCatalogue)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // As start-up maps it; the writer above needs that no manager exists yet.
    PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
    // Sends requests for the built-in resource path to the file just built, so that the
    // catalogue's lookups below read this test's output and not an installed one.
    manager->SetPathRemap("library/torvu default resources", m_Root + "/Data/torvu default resources");
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();

    struct Case
    {
        const char* name;
        int width;
        int height;
        bool mipMaps;
        // Two texels and what they hold (r, g, b, a), within 8-bit rounding.
        int x, y;
        ColorRGBAf texel;
        int otherX, otherY;
        ColorRGBAf otherTexel;
    };
    // In the letters' texture the clear texel is worked out from the first letter: it starts at x
    // 27, five characters of 12 texels lead to 87, and 2 more step inside the space, giving 89.
    const Case cases[] = {
        // Bright in the middle, dark at the rim of the cone.
        {"Soft.psd", 64, 64, true, 32, 32, ColorRGBAf(1, 1, 1, 1), 0, 0, ColorRGBAf(0, 0, 0, 0)},
        // White everywhere, opaque in the middle, clear at the edge.
        {"Default-Particle.psd", 64, 64, true, 31, 32, ColorRGBAf(1, 1, 1, 1), 63, 32, ColorRGBAf(1, 1, 1, 0)},
        // A dark half-transparent panel with rounded corners.
        {"EscToExit_back.png", 256, 64, false, 128, 32, ColorRGBAf(0.1f, 0.1f, 0.1f, 0.6f), 0, 0,
         ColorRGBAf(0.1f, 0.1f, 0.1f, 0)},
        // White letters: the top-left texel of the "P" (row 22 from the
        // bottom) is on, the space between the first two words is clear.
        {"EscToExit_text.png", 256, 32, false, 27, 22, ColorRGBAf(1, 1, 1, 1), 27 + 5 * 12 + 2, 16,
         ColorRGBAf(1, 1, 1, 0)},
    };
    // Kept so that the test can delete what it loaded; the objects go before the manager that
    // loaded them.
    std::vector<Object*> loaded;
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* resource = catalogue.GetResource(ClassID(Texture2D), c.name, 0);
        ASSERT_NE(nullptr, resource);
        loaded.push_back(resource);
        // Fatal because the static_cast after it is valid only for an object of this class.
        ASSERT_EQ(ClassID(Texture2D), resource->GetClassID());
        Texture2D& texture = *static_cast<Texture2D*>(resource);
        EXPECT_STREQ(c.name, texture.GetName());
        EXPECT_EQ(c.width, texture.GetDataWidth());
        EXPECT_EQ(c.height, texture.GetDataHeight());
        EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
        EXPECT_EQ(c.mipMaps, texture.HasMipMap());
        EXPECT_EQ(1, texture.GetImageCount());
        EXPECT_EQ(kTexWrapClamp, texture.GetWrapMode());
        const ColorRGBAf probes[2] = {texture.GetPixel(0, c.x, c.y), texture.GetPixel(0, c.otherX, c.otherY)};
        const ColorRGBAf wanted[2] = {c.texel, c.otherTexel};
        // The tolerance is two steps of an 8-bit channel. The panel's 0.1 shows why one is needed:
        // 0.1 * 255 is 25.5, so the stored byte is 25 or 26, and it reads back as about 0.098 or
        // 0.102.
        for (int i = 0; i < 2; i++)
        {
            EXPECT_NEAR(wanted[i].r, probes[i].r, 2.0 / 255) << "probe " << i;
            EXPECT_NEAR(wanted[i].g, probes[i].g, 2.0 / 255) << "probe " << i;
            EXPECT_NEAR(wanted[i].b, probes[i].b, 2.0 / 255) << "probe " << i;
            EXPECT_NEAR(wanted[i].a, probes[i].a, 2.0 / 255) << "probe " << i;
        }
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    for (Object* object : loaded)
        delete object;
    delete manager;
}

TEST(BuiltinTextureRecipes, EveryRecipeIsATextureOfTheCatalogue)
{
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    size_t count = 0;
    // The count is checked first, so adding a recipe means changing this number, and an empty
    // table can't pass the loop unnoticed.
    const BuiltinTextureRecipe* recipes = GetBuiltinTextureRecipes(count);
    ASSERT_EQ(4u, count);
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(recipes[i].name);
        // Several resources can share one name, so the walk starts at the first entry of the name
        // and goes on until the name changes. An entry counts when both its file ID and its class
        // agree; the name alone would also accept a font or a material.
        bool listed = false;
        const BuiltinResourceManager::Resources& resources = catalogue.GetResources();
        for (BuiltinResourceManager::Resources::const_iterator r = resources.lower_bound(recipes[i].name);
             r != resources.end() && r->first == recipes[i].name; ++r)
            listed = listed || (r->second.fileID == recipes[i].fileID && r->second.classID == ClassID(Texture2D));
        EXPECT_TRUE(listed);
    }
}

TEST_F(DataBuilderTest, FailedBuildLeavesTheOldFolderAsItWas)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // A level of an earlier build with more scenes: the builder's own file,
    // kept until a build succeeds.
    TempFolder::WriteFile(m_Root + "/Data/level9", "kept until a build succeeds");
    // Taken after level9 was added, so the comparison also shows that a failed build doesn't clear
    // away a file left by an earlier one.
    const std::map<std::string, std::string> before = FolderContents(m_Root + "/Data");
    // Guards the comparisons below: two nearly empty snapshots would be equal without proving
    // anything.
    ASSERT_GE(before.size(), 8u);

    // The scene files are written after the assemblies are looked for, so
    // every failing run below would have overwritten them in place.
    const std::vector<std::vector<std::string>> failing = {
        {"--assemblies", m_Root + "/no-assemblies", m_Root + "/Data"},
        {"--assemblies=" + m_Root + "/no-assemblies", "--first-scene=Bench", m_Root + "/Data/"},
    };
    for (const std::vector<std::string>& arguments : failing)
    {
        SCOPED_TRACE(arguments[0]);
        const ProcessResult run = RunBuilder(arguments);
        // Status 1 is a build that failed. Mistakes on the command line give 2, as
        // CommandLineMistakesAreUsageErrors checks.
        EXPECT_EQ(1, run.exitStatus) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find("Missing assembly " + m_Root + "/no-assemblies/TorvuEngine.dll"))
            << run.errors;
        EXPECT_EQ("", run.output);
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print the contents of every file
        // in both maps.
        EXPECT_TRUE(before == FolderContents(m_Root + "/Data"));
        // Nothing is left beside it either.
        EXPECT_EQ("Data", TempFolder::ListFolder(m_Root));
    }

    // A build that succeeds replaces the folder as a whole.
    const ProcessResult run =
        RunBuilder({"--assemblies=" TORVU_ASSEMBLY_FOLDER, "--first-scene=Bench", m_Root + "/Data"});
    // Fatal, since the checks after it read the new folder. The listing shows that no working
    // folder is left beside the result, and the missing level9 that the old folder was replaced
    // and not written over.
    ASSERT_EQ(0, run.exitStatus) << run.errors;
    EXPECT_EQ("Data", TempFolder::ListFolder(m_Root));
    EXPECT_NE(0, access((m_Root + "/Data/level9").c_str(), F_OK));
    EXPECT_NE(std::string::npos, Dump("mainData").find("m_Name (string) = \"Spinner 299\""));
}

namespace
{
// Runs the builder from `folder`, so that relative paths are taken from there.
ProcessResult RunBuilderIn(const std::string& folder, const std::vector<std::string>& arguments)
{
    // With sh -c the first argument after the script becomes $0, here the folder, and the rest
    // become "$@", the builder and its arguments. The quotes matter because the callers' folder
    // names contain spaces. If cd fails, the builder is not started; exec puts the builder in the
    // shell's place, so the exit status is its own.
    std::vector<std::string> command = {"/bin/sh",
                                        "-c",
                                        "cd \"$0\" && exec \"$@\"",
                                        folder,
                                        TORVU_DATABUILDER_PATH,
                                        "--shaders",
                                        TORVU_BUILTIN_SHADER_DIR};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess(command, 120.0);
}

// Writes `path` with the folders leading to it.
void WriteFileAndFolders(const std::string& path, const std::string& text)
{
    // Makes each missing folder on the way and accepts those that exist, so several files can be
    // written into one new folder one after the other.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TempFolder::WriteFile(path, text);
}

// A content folder of one small scene at `folder`.
void WriteSmallContent(const std::string& folder)
{
    // The least the builder accepts as content here: a scene list naming one scene, and that scene
    // with a single object without components.
    std::filesystem::create_directories(folder + "/Scenes");
    TempFolder::WriteFile(folder + "/Scenes.json", "{\"scenes\": [\"Small\"]}");
    TempFolder::WriteFile(folder + "/Scenes/Small.json", R"({"objects": [{"name": "Root"}]})");
}

// The tree under `folder`, links shown as links (never followed).
std::map<std::string, std::string> TreeWithLinks(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // The link test has to come first, because is_regular_file follows links: a link to a file
        // would otherwise be recorded with the contents of its target, and a link to nothing would
        // come out as a folder.
        if (entry.is_symlink())
            tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            tree[relative] = TempFolder::ReadFile(entry.path().string());
        else
            tree[relative] = "<folder>";
    }
    return tree;
}
} // namespace

// The output folder is replaced as a whole, so anything the builder did not
// write is refused, whatever path leads to it; nothing is deleted.
TEST_F(DataBuilderTest, RefusesAnOutputFolderItDidNotWriteAndDeletesNothing)
{
    namespace fs = std::filesystem;
    // One refused run: the tree to make, where the builder starts, its arguments, and the text its
    // error output must contain. The arguments are relative on purpose, because the message has to
    // repeat the folder as the user typed it.
    struct Case
    {
        const char* name;
        // Makes the tree under the case's folder, which the builder runs in.
        std::function<void(const std::string&)> make;
        std::vector<std::string> arguments;
        std::string message;
        // Where the builder runs, under the case's folder.
        std::string from;
    };
    // A project folder with its content inside and a source file beside it, which would be lost if
    // the project were taken as the output folder.
    const auto game = [](const std::string& root)
    {
        WriteSmallContent(root + "/mygame/Content");
        WriteFileAndFolders(root + "/mygame/Scripts/Player.cs", "class Player {}");
    };
    // Makes a folder that looks like an earlier build going by its file names; the contents are
    // not real data. Cases that add something to it are refused for the addition, so these two
    // files themselves are accepted.
    const auto built = [](const std::string& root, const std::string& folder)
    {
        fs::create_directories(root + "/" + folder);
        TempFolder::WriteFile(root + "/" + folder + "/mainData", "an earlier build");
        TempFolder::WriteFile(root + "/" + folder + "/level0", "an earlier build");
    };
    // The cases come in three groups. First the output is, or holds, a folder the build reads
    // from, reached by a plain path, by dots or through a link. Then it holds entries the builder
    // does not write. Last it is no data folder at all. For the dots, a run from
    // mygame/Content/Scenes makes ".." the content folder and "../.." the project around it.
    const std::vector<Case> cases = {
        {"the content folder itself",
         [](const std::string& root) { WriteSmallContent(root + "/victim"); },
         {"--content", "victim", "victim"},
         "Will not replace the folder victim: it is the content folder",
         ""},
        {"the project holding the content",
         game,
         {"--content", "mygame/Content", "mygame"},
         "Will not replace the folder mygame: it holds the content folder mygame/Content",
         ""},
        {"the project as .",
         game,
         {"--content", "Content/.", "."},
         "Will not replace the folder .: it holds the content folder Content/.",
         "mygame"},
        {"the project as ../..",
         game,
         {"--content", "..", "../.."},
         "Will not replace the folder ../..: it holds the content folder ..",
         "mygame/Content/Scenes"},
        {"a link to the project",
         [&](const std::string& root)
         {
             game(root);
             // The target is relative to the folder the link lies in, so it leads to the project
             // of this case. The output is then given with a closing slash, which the message
             // repeats.
             fs::create_directory_symlink("mygame", root + "/link");
         },
         {"--content", "mygame/Content", "link/"},
         "Will not replace the folder link/: it holds the content folder mygame/Content",
         ""},
        {"the content through a link",
         [&](const std::string& root)
         {
             game(root);
             // Here the content is reached by a link outside the project, so comparing the paths
             // as typed would not show that mygame holds it.
             fs::create_directory_symlink("mygame/Content", root + "/content-link");
         },
         {"--content", "content-link", "mygame"},
         "Will not replace the folder mygame: it holds the content folder content-link",
         ""},
        {"the project holding the assemblies",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             built(root, "mygame");
             // The bin folder is also an entry the builder doesn't write, yet the message expected
             // is the one about the assemblies: the input folders are reported ahead of stray
             // entries.
             fs::create_directories(root + "/mygame/bin");
             for (const char* file : {"TorvuEngine.dll", "TorvuDomainLoad.exe", "GameScripts.dll"})
                 fs::copy_file(std::string(TORVU_ASSEMBLY_FOLDER) + "/" + file, root + "/mygame/bin/" + file);
         },
         {"--content", "Content", "--assemblies", "mygame/bin", "mygame"},
         "Will not replace the folder mygame: it holds the assemblies folder mygame/bin",
         ""},
        {"a data folder with notes",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             built(root, "Data");
             TempFolder::WriteFile(root + "/Data/notes.txt", "mine");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it holds notes.txt, which the data builder does not write",
         ""},
        {"a folder under a builder file's name",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             built(root, "Data");
             // The name alone is not enough: level1 would be accepted as a file but is refused as
             // a folder. The message marks that with a slash after the name.
             WriteFileAndFolders(root + "/Data/level1/keep.txt", "mine");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it holds level1/, which the data builder does not write",
         ""},
        {"a link under a builder file's name",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             built(root, "Data");
             TempFolder::WriteFile(root + "/mine.txt", "mine");
             // The target is taken from inside Data, so it is the mine.txt beside it. That file is
             // part of the snapshot too, so writing or deleting through the link would be noticed.
             fs::create_symlink("../mine.txt", root + "/Data/level2");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it holds level2, which the data builder does not write",
         ""},
        {"many files of the user's",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             // Written in falling order while the message lists them in rising order, which shows
             // that the builder sorts them. It names three and counts the rest: five files give a,
             // b, c and 2 more. There is no mainData here either, but the stray files are reported
             // first.
             for (const char* file : {"e", "d", "c", "b", "a"})
                 WriteFileAndFolders(root + "/Data/" + file, "mine");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it holds a, b, c and 2 more, which the data builder does not write",
         ""},
        {"assemblies without mainData",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             // A file name that the builder does write, but without mainData it proves nothing:
             // the assemblies may lie in a folder of the user's own.
             WriteFileAndFolders(root + "/Data/TorvuEngine.dll", "mine");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it holds no mainData, so it is not a data folder the builder wrote",
         ""},
        {"a file",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             TempFolder::WriteFile(root + "/Data", "mine");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it is not a folder",
         ""},
        {"a link to nothing",
         [&](const std::string& root)
         {
             WriteSmallContent(root + "/Content");
             // A check that follows links finds nothing at this path and would take it for a
             // missing folder, which the builder may create. The link itself still has to be seen
             // and refused.
             fs::create_directory_symlink("Gone", root + "/Data");
         },
         {"--content", "Content", "Data"},
         "Will not replace the folder Data: it is a link to nothing",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Named after the case, so the names must differ from each other. A fresh tree for each
        // case keeps one case's files out of the next one's snapshot.
        const std::string root = m_Temp.MakeFolder(c.name);
        c.make(root);
        const std::map<std::string, std::string> before = TreeWithLinks(root);
        // An empty starting folder just leaves a closing slash, so the builder then runs in the
        // case's root.
        const ProcessResult run = RunBuilderIn(root + "/" + c.from, c.arguments);
        EXPECT_EQ(1, run.exitStatus) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(c.message)) << run.errors;
        EXPECT_EQ("", run.output);
        // Every file survives, and nothing is left beside.
        EXPECT_TRUE(before == TreeWithLinks(root));
    }
}

// A folder the builder may replace: missing, empty, one it wrote (through a
// link too), or the assemblies folder holding the assemblies, as the build's
// own data folder is before its first data build.
TEST_F(DataBuilderTest, ReplacesAMissingOrEmptyFolderOrOneItWrote)
{
    namespace fs = std::filesystem;
    WriteSmallContent(m_Root + "/Content");
    m_Temp.MakeFolder("Empty");
    m_Temp.MakeFolder("Real");
    // A relative target, so the link leads to the Real folder beside it.
    fs::create_directory_symlink("Real", m_Root + "/Link");
    m_Temp.MakeFolder("Assemblies");
    for (const char* file :
         {"TorvuEngine.dll", "TorvuDomainLoad.exe", "GameScripts.dll", "GameScripts.dll.mdb", "GameSupport.dll"})
        fs::copy_file(std::string(TORVU_ASSEMBLY_FOLDER) + "/" + file, m_Root + "/Assemblies/" + file);
    // Kept from before the runs, because the folder the assemblies are read from is later replaced
    // by the build's own output.
    const std::string engine = TempFolder::ReadFile(m_Root + "/Assemblies/TorvuEngine.dll");

    // The order matters, since a repeated folder is a different case the second time. Empty is
    // empty at first and then holds a build when it is named again as "./Empty/". Link is followed
    // to the empty Real, then to the build written there, and Real is then named directly.
    // Assemblies holds just the assemblies in its first run and a complete data folder in its
    // second.
    const std::vector<std::vector<std::string>> runs = {
        {"Missing/Data"},
        {"Empty"},
        {"./Empty/"},
        {"Link"},
        {"Link"},
        {"Real"},
        {"--assemblies", "Assemblies", "Assemblies"},
        {"--assemblies", "Assemblies", "Assemblies"},
    };
    for (const std::vector<std::string>& arguments : runs)
    {
        SCOPED_TRACE(arguments.back());
        // The content option goes in front so that the output folder stays last, where
        // arguments.back() finds it.
        std::vector<std::string> withContent = {"--content", "Content"};
        withContent.insert(withContent.end(), arguments.begin(), arguments.end());
        const ProcessResult run = RunBuilderIn(m_Root, withContent);
        ASSERT_EQ(0, run.exitStatus) << run.errors;
        EXPECT_EQ("", run.errors);
        const std::string folder = m_Root + "/" + arguments.back();
        EXPECT_EQ(0, access((folder + "/mainData").c_str(), R_OK));
        EXPECT_EQ(0, access((folder + "/AssemblyDigests.txt").c_str(), R_OK));
        // Readable as any folder made here is, not private to its maker.
        EXPECT_EQ(fs::status(m_Root + "/Content").permissions(), fs::status(folder).permissions());
    }
    // The link still leads to the new folder, and the assemblies survived
    // their own folder's replacement.
    EXPECT_TRUE(fs::is_symlink(m_Root + "/Link"));
    EXPECT_EQ(0, access((m_Root + "/Real/mainData").c_str(), R_OK));
    EXPECT_EQ(engine, TempFolder::ReadFile(m_Root + "/Assemblies/TorvuEngine.dll"));
    // Missing was made along with its Data folder, and no working folder is left at the root by
    // any of the runs.
    EXPECT_EQ("Assemblies Content Empty Link Missing Real", TempFolder::ListFolder(m_Root));
}

TEST_F(DataBuilderTest, CommandLineMistakesAreUsageErrors)
{
    const std::string out = m_Root + "/Out";
    // The error is the first line of the output, without its line break.
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    };
    // An unknown first scene counts as a mistake here because the scene list is read before the
    // build starts, which is also how the message can name the scenes. RunBuilder always passes
    // the demonstration list, so these are its six scenes; both spellings of the option must give
    // the same answer.
    const std::vector<Case> cases = {
        {{"--frobnicate", out}, "torvu-databuilder: unknown option --frobnicate"},
        {{"--first-scene", "Nowhere", out},
         "torvu-databuilder: unknown scene Nowhere; the scenes are First, Second, Bench, BenchHeavy, BenchPhysics100, "
         "BenchPhysics500"},
        {{"--first-scene=Nowhere", out},
         "torvu-databuilder: unknown scene Nowhere; the scenes are First, Second, Bench, BenchHeavy, BenchPhysics100, "
         "BenchPhysics500"},
        {{"--first-scene=", out}, "torvu-databuilder: --first-scene needs a value"},
        {{out, "--assemblies"}, "torvu-databuilder: --assemblies needs a value"},
        {{"--shaders=", out}, "torvu-databuilder: --shaders needs a value"},
        {{"--scene-list=", out}, "torvu-databuilder: --scene-list needs a value"},
        {{"--version=2"}, "torvu-databuilder: --version takes no value"},
        {{out, m_Root + "/Other"},
         "torvu-databuilder: one output folder only, not both " + out + " and " + m_Root + "/Other"},
        {{}, "torvu-databuilder: no output folder given"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        const ProcessResult run = RunBuilder(c.arguments);
        EXPECT_EQ(2, run.exitStatus);
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the output begins with the message. The line break makes it the complete first line,
        // while further lines may follow.
        EXPECT_EQ(0u, run.errors.rfind(c.error + "\n", 0)) << run.errors;
        EXPECT_EQ("", run.output);
        // The root is still empty, so a refused command line has not created the output folder
        // either.
        EXPECT_EQ("", TempFolder::ListFolder(m_Root));
    }

    const ProcessResult version = RunBuilder({"--version"});
    EXPECT_EQ(0, version.exitStatus);
    EXPECT_EQ(std::string("torvu-databuilder ") + kTorvuVersionString + "\n", version.output);
    // Ties the constant to a written number. The line above would agree with whatever the constant
    // holds, so this one has to be changed along with a new version.
    EXPECT_EQ("0.3.0", std::string(kTorvuVersionString));
}

// Another list of the content folder's scenes: its scenes in its order and
// its tags, the content folder's own list unread.
TEST_F(DataBuilderTest, AnotherSceneListBuildsTheContentFoldersScenesInItsOrder)
{
    // The list lies outside the content folder, and the scenes it names are still read from there.
    const std::string list = m_Root + "/Other.json";
    TempFolder::WriteFile(list, R"({"scenes": ["Second", "First"], "tags": ["Coin"]})");
    DataBuilderOptions options = Options();
    options.sceneList = list;
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(options)) << log.Dump();
    }
    const std::string mainData = Dump("mainData");
    // Positions in the dump stand for the order in which the scenes were written: Second has to
    // come before First, the reverse of the demonstration list. Bench is in the content folder but
    // not in this list, so it must not appear.
    const size_t second = mainData.find("\"Scenes/Second.scene\"");
    EXPECT_NE(std::string::npos, second);
    EXPECT_LT(second, mainData.find("\"Scenes/First.scene\""));
    EXPECT_EQ(std::string::npos, mainData.find("\"Scenes/Bench.scene\""));
    EXPECT_NE(std::string::npos, mainData.find("m_Name (string) = \"Second\""));
    EXPECT_NE(std::string::npos, mainData.find("\"Coin\""));
    EXPECT_NE(std::string::npos, Dump("level0").find("m_Name (string) = \"First\""));
    // Two scenes fill mainData and level0, so there is no level1.
    EXPECT_NE(0, access((m_Root + "/Data/level1").c_str(), F_OK));

    // Its mistakes and the first scene the program is given are the list's.
    TempFolder::WriteFile(list, R"({"scenes": ["Second", "Nowhere"]})");
    {
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(options));
        EXPECT_TRUE(log.Contains("Nowhere.json: can't be read")) << log.Dump();
    }
    // A usable list again, because the one before it named a scene without a file. Bench exists in
    // the content folder, but the choice of a first scene is limited to this list, so it is a
    // usage error.
    TempFolder::WriteFile(list, R"({"scenes": ["Second", "First"]})");
    ProcessResult run =
        RunProcess({TORVU_DATABUILDER_PATH, "--scene-list", list, "--first-scene=Bench", m_Root + "/Out"}, 120.0);
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(0u, run.errors.rfind("torvu-databuilder: unknown scene Bench; the scenes are Second, First\n", 0))
        << run.errors;
    // A list that can't be read is a failure of the build with status 1, in contrast to the usage
    // error just above.
    run = RunProcess({TORVU_DATABUILDER_PATH, "--scene-list", m_Root + "/Missing.json", m_Root + "/Out"}, 120.0);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(0u, run.errors.rfind(m_Root + "/Missing.json: can't be read: No such file or directory", 0))
        << run.errors;
    // Lower-case "first" is accepted for First, so the option does not depend on case.
    run = RunProcess({TORVU_DATABUILDER_PATH, "--scene-list=" + list, "--first-scene=first", m_Root + "/Out"}, 120.0);
    EXPECT_EQ(0, run.exitStatus) << run.errors;
    // Data comes from the first build of this test and Out from the last run; the failing runs in
    // between left nothing.
    EXPECT_EQ("Data Other.json Out", TempFolder::ListFolder(m_Root));
}

namespace
{
// Every object read from a file (positive instance IDs), materials first:
// a later manager hands the same IDs out again.
void DeleteLoadedObjects()
{
    // The first pass takes the materials and the second takes whatever is left. The pointers are
    // gathered before any object is deleted, so the table is not changed while it is being walked,
    // and the second pass reads it afresh. Objects with an ID of zero or less were not read from a
    // file and are left alone.
    for (int pass = 0; pass < 2; pass++)
    {
        std::vector<Object*> loaded;
        for (const Object::IDToPointerMap::value_type& entry : Object::GetIDToPointerMap())
        {
            if (entry.first > 0 && (pass == 1 || entry.second->GetClassID() == ClassID(Material)))
                loaded.push_back(entry.second);
        }
        for (Object* object : loaded)
            delete object;
    }
}
} // namespace

TEST_F(DataBuilderTest, BuiltinResourcesHoldTheShadersAndDefaultMaterials)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("torvu default resources");
    size_t count = 0;
    const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
    // Ties the size of the table to a number, so a shader that is added or dropped has to be
    // acknowledged here.
    ASSERT_EQ(74u, count);
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(entries[i].path);
        const size_t object = dump.find("Object " + std::to_string(entries[i].fileID) + " (class 48,");
        // Fatal because the offset is used right below. For the last object of the dump there is
        // no following header; the length then comes out far too large and substr cuts it at the
        // end of the text. Keeping to one object's fields makes sure that the name and path belong
        // to this file ID.
        ASSERT_NE(std::string::npos, object);
        // The object's own fields, up to the next object's header.
        const std::string fields = dump.substr(object, dump.find("\nObject ", object) - object);
        EXPECT_NE(std::string::npos, fields.find(std::string("m_Name (string) = \"") + entries[i].name + "\""));
        EXPECT_NE(std::string::npos, fields.find(std::string("m_PathName (string) = \"") + entries[i].path + "\""));
    }
    EXPECT_NE(std::string::npos, dump.find("Object 10301 (class 21,"));
    EXPECT_NE(std::string::npos, dump.find("Object 10302 (class 21,"));
}

TEST_F(DataBuilderTest, ShaderMapOfMainDataFindsTheBuiltinShadersAsTheyLoad)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // "mainData" is opened below by its bare name, so the data folder has to be the current
    // directory until the objects are gone.
    const std::string previousDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_Root + "/Data");
    PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
    manager->SetPathRemap("library/torvu default resources", m_Root + "/Data/torvu default resources");
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    // Started after the build, so the final count is about loading alone: no shader or material
    // may log anything while it is read.
    LogCapture log;
    {
        // As start-up loads the global managers: slot + 1.
        PPtr<Object> loaded(manager->GetInstanceIDFromPathAndFileID("mainData", ManagerContext::kScriptMapper + 1));
        Object* object = loaded;
        ASSERT_NE(nullptr, object);
        // Checked before the cast below, which is valid only for a script mapper.
        ASSERT_EQ(ClassID(ScriptMapper), object->GetClassID());
        ScriptMapper& mapper = *static_cast<ScriptMapper*>(object);
        // Has to be in place before the first shader is asked for, because shaders look up their
        // fallbacks, and materials their shaders, through the mapper of the context.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);

        size_t count = 0;
        const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
        for (size_t i = 0; i < count; i++)
        {
            SCOPED_TRACE(entries[i].name);
            Shader* shader = mapper.GetShader(entries[i].name);
            ASSERT_NE(nullptr, shader);
            // Both routes must give the very same object: by the name the shader declares, through
            // the mapper, and by its path, through the catalogue. Two copies would pass a
            // comparison of names but not this one.
            EXPECT_EQ(shader, catalogue.GetResource(ClassID(Shader), entries[i].path, 0));
            // Loading parsed it, with its fallbacks found through the map.
            // Only the cube-map sky has nothing this device can draw.
            EXPECT_EQ(std::string(entries[i].name) != "RenderFX/Skybox Cubed", shader->IsSupported());
            if (shader->IsSupported())
            {
                EXPECT_EQ(entries[i].name, shader->GetScriptClassName());
            }
        }
        // Old names through the renaming table.
        EXPECT_EQ(mapper.GetShader("Diffuse"), mapper.GetShader(" Diffuse"));
        EXPECT_EQ(mapper.GetShader("Transparent/Specular"), mapper.GetShader("Alpha/Glossy"));
        // The renaming table helps with known old names only; another case of the same name finds
        // nothing.
        EXPECT_EQ(nullptr, mapper.GetShader("diffuse"));

        Object* diffuse = catalogue.GetResource(ClassID(Material), "Default-Diffuse.mat", 0);
        ASSERT_NE(nullptr, diffuse);
        Torvu::Material& diffuseMaterial = *static_cast<Torvu::Material*>(diffuse);
        EXPECT_EQ(mapper.GetShader("Diffuse"), diffuseMaterial.GetShader());
        const ColorRGBAf color = diffuseMaterial.GetColor(Facetlang::FastPropertyName("_Color"));
        EXPECT_TRUE(color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1);
        // The default diffuse material leaves its texture unset, unlike the particle material
        // below, whose texture must be the catalogue's own object.
        EXPECT_EQ(nullptr, diffuseMaterial.GetTexture(Facetlang::FastPropertyName("_MainTex")));

        Object* particle = catalogue.GetResource(ClassID(Material), "Default-Particle.mat", 0);
        ASSERT_NE(nullptr, particle);
        Torvu::Material& particleMaterial = *static_cast<Torvu::Material*>(particle);
        EXPECT_EQ(mapper.GetShader("Particles/Alpha Blended"), particleMaterial.GetShader());
        EXPECT_EQ(catalogue.GetResource(ClassID(Texture2D), "Default-Particle.psd", 0),
                  particleMaterial.GetTexture(Facetlang::FastPropertyName("_MainTex")));
        EXPECT_EQ(3000, particleMaterial.GetRenderQueue());
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // The mapper was read from a file, so it is among the objects deleted next. Clearing the
    // context first keeps it from pointing at a deleted object. The manager goes after its
    // objects, and the directory is put back last.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DeleteLoadedObjects();
    delete manager;
    File::SetCurrentDirectory(previousDirectory);
}

TEST_F(DataBuilderTest, ShaderTextsThatCannotBeUsedFailTheBuild)
{
    namespace fs = std::filesystem;
    const std::string shaders = m_Root + "/Shaders";
    // One way of spoiling a copy of the shader folder, with the message it must lead to.
    struct Case
    {
        const char* file;
        const char* text; // null: the file is removed
        std::string error;
    };
    // The four kinds of fault: the file is missing, it is empty, its text does not parse, or it
    // parses but declares another name than the table of built-in shaders has for that path. The
    // last matters because shaders are looked up by the declared name.
    const Case cases[] = {
        {"Decal.shader", nullptr, "Missing built-in shader text " + shaders + "/Decal.shader"},
        {"TerrainShaders/Trees/BillboardTree.shader", "",
         "The built-in shader text " + shaders + "/TerrainShaders/Trees/BillboardTree.shader is empty or not text"},
        {"Flare.shader", "Shader \"FX/Flare\" { SubShader { Pass { Blend One } } }",
         "The built-in shader text " + shaders + "/Flare.shader does not parse"},
        {"Normal-Diffuse.shader", "Shader \"Diffuse (new)\" { SubShader { Pass { } } }",
         "The built-in shader text " + shaders +
             "/Normal-Diffuse.shader declares \"Diffuse (new)\" instead of \"Diffuse\""},
    };
    ASSERT_TRUE(BuildDataFolder(Options()));
    // One good build serves as the reference for all the cases; each failing build has to leave it
    // byte for byte the same.
    const std::map<std::string, std::string> before = FolderContents(m_Root + "/Data");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A fresh copy for each case, so the fault of the last one is gone and just one file is
        // wrong at a time. In the first round the folder doesn't exist yet, which remove_all
        // accepts.
        fs::remove_all(shaders);
        fs::copy(TORVU_BUILTIN_SHADER_DIR, shaders, fs::copy_options::recursive);
        if (c.text == nullptr)
            fs::remove(shaders + "/" + c.file);
        else
            TempFolder::WriteFile(shaders + "/" + c.file, c.text);
        DataBuilderOptions options = Options();
        options.shaderFolder = shaders;
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(options));
        EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        EXPECT_TRUE(before == FolderContents(m_Root + "/Data"));
    }
}

namespace
{
// References read from a file as (local file index, file ID) -> one even
// number a test can predict, the way stored instance IDs are.
int RecordedParticleReference(int localFileIndex, int fileID)
{
    // File 0, ID 7 gives 2000014 and file 1, ID 7 gives 2010014. Results are distinct as long as
    // file IDs stay below 5000, because each file has a span of 10000 and an ID uses two. They
    // also lie well above the 300000 from which the test numbers the objects it reads.
    return 2000000 + localFileIndex * 10000 + fileID * 2;
}

// Has the signature of the persistent manager's hook and is called for the references in a file
// being read. File ID 0 is an empty reference and stays 0, so a field left unset can be told from
// one that points somewhere.
void RecordParticleReference(int localFileIndex, int fileID, int& instanceID)
{
    instanceID = fileID == 0 ? 0 : RecordedParticleReference(localFileIndex, fileID);
}

// A content folder of one scene holding a particle system of every
// component, with all their settings given.
const char* const kParticleScene = R"({
  "assets": {
    "Ground": {"mesh": {"generator": "grid", "size": [4, 2], "cells": [4, 2]}},
    "Spark": {"class": "Material", "fields": {"m_Shader": {"builtin": "Particle Add.shader"}}}
  },
  "objects": [
    {"name": "Sparks", "components": [
      {"class": "EllipsoidParticleEmitter", "fields": {
        "m_Emit": false, "minSize": 0.2, "maxSize": 0.4, "minEnergy": 1, "maxEnergy": 2.5,
        "minEmission": 5, "maxEmission": 12, "worldVelocity": [0, 1, 0], "localVelocity": {"z": 2},
        "rndVelocity": [0.5, 0.25, 0.125], "emitterVelocityScale": 0.1, "tangentVelocity": [1, 2, 3],
        "Simulate in Worldspace?": false, "m_OneShot": true, "m_Ellipsoid": [2, 0.5, 1], "m_MinEmitterRange": 0.25}},
      {"class": "ParticleAnimator", "fields": {
        "Does Animate Color?": false,
        "colorAnimation[0]": [255, 0, 0, 255], "colorAnimation[1]": [0, 255, 0, 128], "colorAnimation[2]": [0, 0, 255, 64],
        "colorAnimation[3]": {"rgba": 4278190081}, "colorAnimation[4]": [1, 2, 3, 4],
        "worldRotationAxis": [0, 1, 0], "localRotationAxis": [1, 0, 0], "sizeGrow": 0.5, "rndForce": [1, 1, 1],
        "force": [0, -9.5, 0], "damping": 0.75, "stopSimulation": true, "autodestruct": true}},
      {"class": "WorldParticleCollider", "fields": {
        "m_BounceFactor": 0.3, "m_CollisionEnergyLoss": 0.5, "m_CollidesWith": {"m_Bits": 5},
        "m_SendCollisionMessage": true, "m_MinKillVelocity": 2}},
      {"class": "ParticleRenderer", "fields": {
        "m_Materials": [{"asset": "Spark"}], "m_CameraVelocityScale": 0.5, "m_StretchParticles": 3,
        "m_LengthScale": 4, "m_VelocityScale": 0.25, "m_MaxParticleSize": 0.125,
        "m_WidthCurve": {"m_Curve": [{"time": 0, "value": 1, "inSlope": 0, "outSlope": 0},
                                     {"time": 1, "value": 3, "inSlope": 0, "outSlope": 0}]},
        "UV Animation": {"x Tile": 4, "y Tile": 2, "cycles": 3}}}
    ]},
    {"name": "Mesh Sparks", "components": [
      {"class": "MeshParticleEmitter", "fields": {
        "m_Mesh": {"asset": "Ground"}, "m_InterpolateTriangles": true, "m_Systematic": true,
        "m_MinNormalVelocity": 0.5, "m_MaxNormalVelocity": 1.5, "maxEmission": 30}}
    ]}
  ]
})";
} // namespace

TEST_F(DataBuilderTest, ParticleSystemsReadBackWithEveryFieldTheSceneGives)
{
    m_Temp.MakeFolder("Content/Scenes");
    TempFolder::WriteFile(m_Root + "/Content/Scenes.json", "{\"scenes\": [\"Sparks\"]}");
    TempFolder::WriteFile(m_Root + "/Content/Scenes/Sparks.json", kParticleScene);
    DataBuilderOptions options = Options();
    options.contentFolder = m_Root + "/Content";
    // Options fills in the demonstration list. With the option empty, the builder takes the
    // Scenes.json of the content folder instead.
    options.sceneList.clear();
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(options)) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }

    // Read with the engine's reader, not awoken.
    SerializedFile file;
    ASSERT_TRUE(file.Initialize(m_Root + "/Data/mainData", 4096, 4, true, 0)) << file.GetLastError();
    std::vector<int> fileIDs;
    file.GetAllFileIDs(fileIDs);
    // Value-initialised, so the hooks this test doesn't set are null. The struct is local, so the
    // previous hooks are saved here and put back as soon as reading is over.
    PersistentManagerHooks hooks = PersistentManagerHooks();
    hooks.localIdentifierToInstanceID = &RecordParticleReference;
    const PersistentManagerHooks* previousHooks = GetInstalledHooks<PersistentManagerHooks>();
    InstallHooks<PersistentManagerHooks>(&hooks);
    std::vector<Object*> objects;
    std::map<std::string, int> fileIDByName;
    int nextInstanceID = 300000;
    for (int fileID : fileIDs)
    {
        // Global managers use the IDs up to the number of slots, as each sits at its slot plus
        // one. Skipping them leaves the objects that the scene and its assets brought in.
        if (fileID <= ManagerContext::kGlobalManagerCount)
            continue;
        // The objects get even IDs from 300002 upward, and these must differ from each other, as
        // each names one live object.
        nextInstanceID += 2;
        Object* object = file.ReadObject(fileID, nextInstanceID, kCreateObjectDefault);
        if (object == nullptr)
            continue;
        objects.push_back(object);
        // A later object of the same name replaces the earlier entry, so the map serves for unique
        // names. The two looked up below, Spark and Ground, are assets whose names differ from the
        // scene's objects Sparks and Mesh Sparks.
        fileIDByName[object->GetName()] = fileID;
    }
    InstallHooks<PersistentManagerHooks>(previousHooks);
    // Finds the object of a class by its position among those of that class, or null. The index is
    // counted down only when the class matches, because the right side of && is not evaluated
    // otherwise.
    auto find = [&objects](int classID, int index) -> Object*
    {
        for (Object* object : objects)
        {
            if (object->GetClassID() == classID && index-- == 0)
                return object;
        }
        return nullptr;
    };

    auto* ellipsoid = static_cast<EllipsoidParticleEmitter*>(find(ClassID(EllipsoidParticleEmitter), 0));
    auto* animator = static_cast<ParticleAnimator*>(find(ClassID(ParticleAnimator), 0));
    auto* collider = static_cast<WorldParticleCollider*>(find(ClassID(WorldParticleCollider), 0));
    auto* renderer = static_cast<ParticleRenderer*>(find(ClassID(ParticleRenderer), 0));
    auto* meshEmitter = static_cast<MeshParticleEmitter*>(find(ClassID(MeshParticleEmitter), 0));
    // Fatal, since everything below goes through these pointers, and any of them is null if its
    // object was not written or not read.
    ASSERT_TRUE(ellipsoid && animator && collider && renderer && meshEmitter);

    EXPECT_FALSE(ellipsoid->IsEmitting());
    EXPECT_FLOAT_EQ(0.2F, ellipsoid->GetMinSize());
    EXPECT_FLOAT_EQ(0.4F, ellipsoid->GetMaxSize());
    EXPECT_FLOAT_EQ(1.0F, ellipsoid->GetMinEnergy());
    EXPECT_FLOAT_EQ(2.5F, ellipsoid->GetMaxEnergy());
    EXPECT_FLOAT_EQ(5.0F, ellipsoid->GetMinEmission());
    EXPECT_FLOAT_EQ(12.0F, ellipsoid->GetMaxEmission());
    EXPECT_EQ(Vector3f(0, 1, 0), ellipsoid->GetWorldVelocity());
    // The scene gives just z for this vector; the parts it leaves out stay zero.
    EXPECT_EQ(Vector3f(0, 0, 2), ellipsoid->GetLocalVelocity());
    EXPECT_EQ(Vector3f(0.5F, 0.25F, 0.125F), ellipsoid->GetRndVelocity());
    EXPECT_FLOAT_EQ(0.1F, ellipsoid->GetEmitterVelocityScale());
    EXPECT_EQ(Vector3f(1, 2, 3), ellipsoid->GetTangentVelocity());
    EXPECT_FALSE(ellipsoid->GetUseWorldSpace());
    EXPECT_TRUE(ellipsoid->GetOneShot());
    EXPECT_EQ(Vector3f(2, 0.5F, 1), ellipsoid->GetEllipsoid());
    EXPECT_FLOAT_EQ(0.25F, ellipsoid->GetMinEmitterRange());

    EXPECT_FALSE(animator->GetDoesAnimateColor());
    // The fourth key is given as one number: 4278190081 is 255 * 16777216 + 1, or FF000001 in
    // hexadecimal. The lowest byte, 1, is red and the highest, 255, is alpha, which gives (1, 0,
    // 0, 255).
    const ColorRGBA32 keys[ParticleAnimator::kColorKeys] = {
        ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 0, 255, 64),
        // The packed word as the stream holds it: red in the lowest byte.
        ColorRGBA32(1, 0, 0, 255), ColorRGBA32(1, 2, 3, 4)};
    for (int i = 0; i < ParticleAnimator::kColorKeys; i++)
    {
        const ColorRGBA32& key = animator->GetColorKeys()[i];
        EXPECT_TRUE(keys[i] == key) << "key " << i << ": " << int(key.r) << " " << int(key.g) << " " << int(key.b)
                                    << " " << int(key.a);
    }
    EXPECT_EQ(Vector3f(0, 1, 0), animator->GetWorldRotationAxis());
    EXPECT_EQ(Vector3f(1, 0, 0), animator->GetLocalRotationAxis());
    EXPECT_FLOAT_EQ(0.5F, animator->GetSizeGrow());
    EXPECT_EQ(Vector3f(1, 1, 1), animator->GetRndForce());
    EXPECT_EQ(Vector3f(0, -9.5F, 0), animator->GetForce());
    EXPECT_FLOAT_EQ(0.75F, animator->GetDamping());
    EXPECT_TRUE(animator->GetStopSimulation());
    EXPECT_EQ(ParticleAnimator::kAutodestructOn, animator->GetAutodestructState());

    EXPECT_FLOAT_EQ(0.3F, collider->GetBounceFactor());
    EXPECT_FLOAT_EQ(0.5F, collider->GetCollisionEnergyLoss());
    // The mask has one bit for each layer, so 5 stands for layers 0 and 2.
    EXPECT_EQ(5u, collider->GetCollidesWith());
    EXPECT_TRUE(collider->GetSendCollisionMessage());
    EXPECT_FLOAT_EQ(2.0F, collider->GetMinKillVelocity());

    ASSERT_EQ(1, renderer->GetMaterialCount());
    // The material is in the same file, so its reference carries file index 0. Nothing was loaded
    // through the reference; the comparison is between the ID the hook worked out and the file ID
    // noted under the asset's name.
    EXPECT_EQ(RecordedParticleReference(0, fileIDByName["Spark"]), renderer->GetMaterial(0).GetInstanceID());
    EXPECT_FLOAT_EQ(0.5F, renderer->GetCameraVelocityScale());
    EXPECT_EQ(kStretched, renderer->GetRenderMode());
    EXPECT_FLOAT_EQ(4.0F, renderer->GetLengthScale());
    EXPECT_FLOAT_EQ(0.25F, renderer->GetVelocityScale());
    EXPECT_FLOAT_EQ(0.125F, renderer->GetMaxParticleSize());
    ASSERT_EQ(2, renderer->GetWidthCurve().GetKeyCount());
    EXPECT_FLOAT_EQ(3.0F, renderer->GetWidthCurve().GetKey(1).value);
    // The scene gives no height curve, so it has to come back without keys and not as a copy of
    // the width curve.
    EXPECT_EQ(0, renderer->GetHeightCurve().GetKeyCount());
    EXPECT_EQ(4, renderer->GetUVAnimationXTile());
    EXPECT_EQ(2, renderer->GetUVAnimationYTile());
    EXPECT_FLOAT_EQ(3.0F, renderer->GetUVAnimationCycles());

    EXPECT_EQ(RecordedParticleReference(0, fileIDByName["Ground"]), meshEmitter->GetMesh().GetInstanceID());
    EXPECT_TRUE(meshEmitter->GetInterpolateTriangles());
    EXPECT_TRUE(meshEmitter->GetSystematic());
    EXPECT_FLOAT_EQ(0.5F, meshEmitter->GetMinNormalVelocity());
    EXPECT_FLOAT_EQ(1.5F, meshEmitter->GetMaxNormalVelocity());
    EXPECT_FLOAT_EQ(30.0F, meshEmitter->GetMaxEmission());
    // What the scene leaves out keeps the class's defaults.
    EXPECT_FLOAT_EQ(50.0F, meshEmitter->GetMinEmission());
    EXPECT_TRUE(meshEmitter->GetUseWorldSpace());

    // Deletes in the reverse order of reading. The condition compares before it counts down, so
    // the body sees the last index first and 0 last, and an empty list ends the loop at once
    // although the index is unsigned.
    for (size_t i = objects.size(); i-- > 0;)
        delete objects[i];
}

TEST_F(DataBuilderTest, ColourKeysThatAreNotFourBytesFailTheBuildNamingTheKey)
{
    m_Temp.MakeFolder("Content/Scenes");
    TempFolder::WriteFile(m_Root + "/Content/Scenes.json", "{\"scenes\": [\"Sparks\"]}");
    const std::string file = m_Root + "/Content/Scenes/Sparks.json";
    DataBuilderOptions options = Options();
    options.contentFolder = m_Root + "/Content";
    options.sceneList.clear();
    struct Case
    {
        const char* value;
        std::string error;
    };
    // The beginning shared by the messages: the file, then the way to the field inside it. The
    // closing quote is left off because the last case goes one step further, to the member ".r".
    const std::string place = file + ": object \"Sparks\", component \"ParticleAnimator\", field \"colorAnimation[2]";
    // A byte above 255, a fraction, a negative number, too few entries, and an object with a
    // member the colour doesn't have. The message shows the value as it was parsed, without the
    // spaces of the scene file.
    const Case cases[] = {
        {"[255, 0, 256, 0]", place + "\": expected the colour's bytes [r, g, b, a], each a whole number from 0 to "
                                     "255, got [255,0,256,0]"},
        {"[1, 0.5, 0, 1]", place + "\": expected the colour's bytes [r, g, b, a], each a whole number from 0 to 255, "
                                   "got [1,0.5,0,1]"},
        {"[-1, 0, 0, 0]", place + "\": expected the colour's bytes [r, g, b, a], each a whole number from 0 to 255, "
                                  "got [-1,0,0,0]"},
        {"[255, 0, 0]", place + "\": expected the colour's bytes [r, g, b, a], each a whole number from 0 to 255, "
                                "got [255,0,0]"},
        {"{\"r\": 1}", place + ".r\": unknown field (the fields of ColorRGBA are rgba)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The value is placed into the text as it stands, so it has to be valid JSON. The scene is
        // then sound except for this one field.
        TempFolder::WriteFile(file, std::string(R"({"objects": [{"name": "Sparks", "components": [
            {"class": "EllipsoidParticleEmitter"},
            {"class": "ParticleAnimator", "fields": {"colorAnimation[2]": )") +
                                        c.value + "}}]}]}");
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(options));
        // Fatal because the first entry is read next. Exactly one message also means that the
        // mistake is reported once and the build doesn't go on to log errors that follow from it.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(0u, log.Entries()[0].message.rfind(c.error, 0)) << log.Dump();
    }
}

TEST_F(DataBuilderTest, FirstLevelHoldsItsParticleSystem)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    // First is the first scene of the list, so its objects are in mainData next to the global
    // managers.
    const std::string dump = Dump("mainData");
    for (int classID : {ClassID(EllipsoidParticleEmitter), ClassID(ParticleAnimator), ClassID(ParticleRenderer)})
        EXPECT_NE(std::string::npos, dump.find(" (class " + std::to_string(classID) + ",")) << classID;
}

namespace
{
// The built-in resource file and "mainData" of a built folder, opened as
// start-up opens them, with the script mapper in place so that materials
// find their shaders.
class LoadedBuiltins
{
public:
    // The old directory is noted before the body changes it. The order in the body matters:
    // mainData is opened by its bare name, so the directory comes first, then the manager that
    // opens files, and the mapper goes into the context last. The folder must be an absolute path,
    // since it is used again after the directory has changed. The build has to be finished by
    // then, as the writer needs that no manager exists. If the mapper can't be loaded, Mapper
    // gives null and the caller checks for it.
    explicit LoadedBuiltins(const std::string& dataFolder)
        : m_PreviousDirectory(File::GetCurrentDirectory())
    {
        File::SetCurrentDirectory(dataFolder);
        m_Manager = new PathNamePersistentManager(0, 2);
        m_Manager->SetPathRemap("library/torvu default resources", dataFolder + "/torvu default resources");
        m_Catalogue.InitializeResources();
        PPtr<Object> mapper(m_Manager->GetInstanceIDFromPathAndFileID("mainData", ManagerContext::kScriptMapper + 1));
        m_Mapper = dynamic_cast<ScriptMapper*>(static_cast<Object*>(mapper));
        if (m_Mapper != nullptr)
            SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    // Undoes the constructor in an order that leaves nothing pointing at deleted objects: the
    // context lets go of the mapper, the loaded objects are deleted, then the manager, and finally
    // the directory is put back. Pointers obtained from Get or Mapper are not valid after this.
    ~LoadedBuiltins()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DeleteLoadedObjects();
        delete m_Manager;
        File::SetCurrentDirectory(m_PreviousDirectory);
    }
    // A copy would delete the same manager a second time and put the directory back twice.
    LoadedBuiltins(const LoadedBuiltins&) = delete;
    LoadedBuiltins& operator=(const LoadedBuiltins&) = delete;

    // The class goes into the lookup along with the name, because one name can stand for a
    // material, a font and a texture at once. The result is null both when nothing is found and
    // when the object is of another type.
    template<class T>
    T* Get(const char* name)
    {
        return dynamic_cast<T*>(m_Catalogue.GetResource(T::GetClassIDStatic(), name, 0));
    }
    ScriptMapper* Mapper() const { return m_Mapper; }

private:
    std::string m_PreviousDirectory;
    PathNamePersistentManager* m_Manager = nullptr;
    BuiltinResourceManager m_Catalogue;
    ScriptMapper* m_Mapper = nullptr;
};

// Texel rectangle of a glyph's uv rectangle: x, y (from the bottom), width, height.
struct TexelRect
{
    int x, y, width, height;
};

// Turns fractions of the texture into whole texels. Rounding is needed because the product may
// fall just short of the whole number: 29.99999 has to become 30, while a plain cast would give
// 29.
TexelRect ToTexels(const Rectf& uv, const Texture2D& texture)
{
    const int w = texture.GetDataWidth();
    const int h = texture.GetDataHeight();
    return {static_cast<int>(std::lround(uv.x * w)), static_cast<int>(std::lround(uv.y * h)),
            static_cast<int>(std::lround(uv.width * w)), static_cast<int>(std::lround(uv.height * h))};
}

// Adds up the alpha, 0 to 1 for each texel, of one row across the rectangle's width. Four full
// texels and a half one give 4.5. Just x and width of the rectangle are used; the row is the
// texture's own, counted from the bottom, and it is up to the caller to keep it inside the glyph.
float RowCoverage(const Texture2D& texture, const TexelRect& rect, int row)
{
    float sum = 0;
    for (int x = rect.x; x < rect.x + rect.width; x++)
        sum += texture.GetPixel(0, x, row).a;
    return sum;
}
} // namespace

TEST_F(DataBuilderTest, BuiltinResourcesHoldTheFontWithItsMaterialAndTexture)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("torvu default resources");
    EXPECT_NE(std::string::npos, dump.find("Object 10100 (class 21,"));
    EXPECT_NE(std::string::npos, dump.find("Object 10102 (class 128,"));
    EXPECT_NE(std::string::npos, dump.find("Object 10103 (class 28,"));

    LoadedBuiltins builtins(m_Root + "/Data");
    // Fatal because the mapper is used further down, and without it the material could not have
    // found its shader.
    ASSERT_NE(nullptr, builtins.Mapper());
    LogCapture log;
    Font* font = builtins.Get<Font>("Arial Rounded Bold.ttf");
    Torvu::Material* material = builtins.Get<Torvu::Material>("Arial Rounded Bold.ttf");
    Texture2D* texture = builtins.Get<Texture2D>("Arial Rounded Bold.ttf");
    ASSERT_TRUE(font && material && texture);

    EXPECT_STREQ("Arial Rounded Bold.ttf", font->GetName());
    EXPECT_FALSE(font->IsGridFont());
    EXPECT_EQ(0, font->GetAsciiStartOffset());
    EXPECT_EQ(1.0F, font->GetKerning());
    EXPECT_EQ(0, font->GetConvertCase());
    // The references inside the font must lead to the same objects that the catalogue gives for
    // the shared name, not to copies.
    EXPECT_EQ(material, static_cast<Torvu::Material*>(font->GetMaterial()));
    EXPECT_EQ(static_cast<Texture*>(texture), static_cast<Texture*>(font->GetTexture()));
    EXPECT_EQ(1.0F, font->GetPixelScale());

    // The text shader draws the texture's coverage in the text colour.
    EXPECT_EQ(builtins.Mapper()->GetShader("GUI/Text Shader"), material->GetShader());
    EXPECT_EQ(texture, material->GetTexture(Facetlang::FastPropertyName("_MainTex")));
    const ColorRGBAf color = material->GetColor(Facetlang::FastPropertyName("_Color"));
    EXPECT_TRUE(color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1);

    EXPECT_STREQ("Arial Rounded Bold.ttf", texture->GetName());
    EXPECT_EQ(256, texture->GetDataWidth());
    EXPECT_EQ(256, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(kTexWrapClamp, texture->GetWrapMode());

    // Whole pixels: a line of about the 20-pixel em.
    const float lineSpacing = font->GetLineSpacing();
    EXPECT_GE(lineSpacing, 20.0F);
    EXPECT_LE(lineSpacing, 26.0F);
    EXPECT_EQ(std::floor(lineSpacing), lineSpacing);

    // Becomes the lowest bottom edge of the glyphs in the texture. It starts at the top edge, 1,
    // so the first glyph with an outline lowers it.
    float lowestV = 1.0F;
    for (int code = 32; code <= 255; code++)
    {
        // Codes 127 to 159 are control characters, which have no glyph; the font must say so
        // instead of giving an empty one.
        if (code > 126 && code < 160)
        {
            EXPECT_FALSE(font->HasCharacter(code)) << code;
            continue;
        }
        SCOPED_TRACE("character " + std::to_string(code));
        ASSERT_TRUE(font->HasCharacter(code));
        EXPECT_GT(font->GetCharacterWidth(code), 0.0F);
        Rectf vert, uv;
        font->GetCharacterRenderInfo(code, vert, uv);
        // The space and the no-break space, 160, move the pen but draw nothing, so their
        // rectangles are empty. They are left out before lowestV is updated: their v of 0 would
        // pull it to the bottom and leave no empty rows to check.
        if (code == ' ' || code == 160)
        {
            EXPECT_EQ(Rectf(), vert);
            EXPECT_EQ(Rectf(), uv);
            continue;
        }
        // The vertical axis points up and the quad is described from its top edge, so its height
        // is negative: the bottom edge is y + height.
        EXPECT_GT(vert.width, 0.0F);
        EXPECT_LT(vert.height, 0.0F);
        EXPECT_GT(uv.width, 0.0F);
        EXPECT_GT(uv.height, 0.0F);
        EXPECT_LE(uv.x + uv.width, 1.0F);
        EXPECT_LE(uv.y + uv.height, 1.0F);
        // The quad's size is the texel rectangle's.
        EXPECT_FLOAT_EQ(vert.width, uv.width * 256);
        EXPECT_FLOAT_EQ(-vert.height, uv.height * 256);
        lowestV = std::min(lowestV, uv.y);
        if (code <= 126 && code != '_')
        {
            // The pen is the top left of the line: printable ASCII lies
            // within the line below it, give or take a pixel.
            EXPECT_LE(vert.y, 1.0F);
            EXPECT_GE(vert.y + vert.height, -lineSpacing - 1.0F);
        }
    }
    EXPECT_FALSE(font->HasCharacter(256));

    // 'A' and 'x' stand on one baseline, 'g' hangs below it.
    Rectf a, aUV, x, xUV, g, gUV;
    font->GetCharacterRenderInfo('A', a, aUV);
    font->GetCharacterRenderInfo('x', x, xUV);
    font->GetCharacterRenderInfo('g', g, gUV);
    // The bottom edge of a letter that stands on the baseline. With a top of -3 and a height of
    // -14 it would be -17, measured down from the pen at the top of the line.
    const float baseline = a.y + a.height;
    EXPECT_LT(baseline, -lineSpacing / 2);
    EXPECT_GE(a.width, 12.0F);
    EXPECT_LE(a.width, 20.0F);
    EXPECT_LE(a.height, -12.0F);
    EXPECT_GE(a.height, -20.0F);
    EXPECT_EQ(baseline, x.y + x.height);
    // The top of the small letter has to be clearly lower than that of the capital, which with the
    // shared baseline shows that the letters differ in height and are not just shifted.
    EXPECT_LT(x.y, a.y - 2.0F);
    EXPECT_GT(g.y, baseline);
    EXPECT_LT(g.y + g.height, baseline - 2.0F);
    EXPECT_GT(font->GetCharacterWidth('W'), font->GetCharacterWidth('i'));

    // Coverage inside the glyphs' rectangles, with v growing upward: the top
    // of a 'T' is its bar, the bottom only its stem.
    const TexelRect aTexels = ToTexels(aUV, *texture);
    float aCoverage = 0;
    for (int row = aTexels.y; row < aTexels.y + aTexels.height; row++)
        aCoverage += RowCoverage(*texture, aTexels, row);
    // Some ink must lie inside the rectangle; a uv rectangle pointing at an empty part of the
    // texture would add up to nothing.
    EXPECT_GT(aCoverage, 20.0F);
    Rectf t, tUV;
    font->GetCharacterRenderInfo('T', t, tUV);
    const TexelRect tTexels = ToTexels(tUV, *texture);
    // The top row of the rectangle is y + height - 1. Were the glyph stored upside down, the
    // narrow stem would be in that row and the wide bar at the bottom, and the comparison would
    // fail.
    EXPECT_GT(RowCoverage(*texture, tTexels, tTexels.y + tTexels.height - 1),
              2.0F * RowCoverage(*texture, tTexels, tTexels.y));
    // Below the lowest glyph the texture is empty.
    const int emptyRows = static_cast<int>(lowestV * 256);
    ASSERT_GT(emptyRows, 8);
    float stray = 0;
    for (int row = 0; row < emptyRows; row++)
        stray += RowCoverage(*texture, {0, 0, 256, 0}, row);
    EXPECT_EQ(0.0F, stray);

    // Pair kerning from the face, kept in the order lookups search by.
    const Font::KerningMap& kerning = font->GetKerningValues();
    ASSERT_FALSE(kerning.empty());
    // Neighbours must be strictly in order, which rules out a pair listed twice as well. A search
    // by halves would miss entries in a table that is out of order.
    for (size_t i = 1; i < kerning.size(); i++)
        EXPECT_TRUE(Font::KerningCompare()(kerning[i - 1].first, kerning[i].first)) << i;
    // A negative value draws the two letters closer together. A pair without an entry gives 0.
    EXPECT_LT(font->GetKerningValue('A', 'V'), 0.0F);
    EXPECT_EQ(0.0F, font->GetKerningValue('o', 'o'));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(DataBuilderTest, BuiltinFontIsTheSameOnEveryBuild)
{
    // The builds run one after the other in one process and differ in their output folder alone.
    // Comparing all the bytes catches anything that changes between runs, such as a time, a path
    // or memory that was not set.
    DataBuilderOptions first = Options();
    DataBuilderOptions second = Options();
    second.outputFolder = m_Root + "/Again";
    ASSERT_TRUE(BuildDataFolder(first));
    ASSERT_TRUE(BuildDataFolder(second));
    const std::string bytes = TempFolder::ReadFile(m_Root + "/Data/torvu default resources");
    // Two files that could not be read might compare as equal, so the first has to hold something.
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == TempFolder::ReadFile(m_Root + "/Again/torvu default resources"));
}

TEST_F(DataBuilderTest, AFontFileThatCannotBeReadFailsTheBuild)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::map<std::string, std::string> before = FolderContents(m_Root + "/Data");
    DataBuilderOptions options = Options();
    // The other tests leave this option at its default. The message names both what was being made
    // and the file that could not be read.
    options.fontFile = m_Root + "/missing.ttf";
    LogCapture log;
    EXPECT_FALSE(BuildDataFolder(options));
    EXPECT_TRUE(log.Contains("Could not make the built-in font: Could not read the font " + m_Root + "/missing.ttf"))
        << log.Dump();
    EXPECT_TRUE(before == FolderContents(m_Root + "/Data"));
}

namespace
{
// The value printed for the first field labelled `label` at or after
// `from` in a dump ("{file 1, id 10102}"), or "" when there is none.
std::string DumpedValue(const std::string& dump, const std::string& label, size_t from = 0)
{
    // For a line such as "m_Font (PPtr<Font>) = {file 1, id 10102}" this gives the part after the
    // equals sign. A label can occur in many objects, so a caller that means one object passes its
    // offset.
    const size_t at = dump.find(label, from);
    if (at == std::string::npos)
        return std::string();
    const size_t equals = dump.find(" = ", at);
    const size_t end = dump.find('\n', at);
    // An equals sign past the end of the line belongs to a later field, so the label found has no
    // value of its own. A last line without a line break is fine: the end is then npos and substr
    // stops where the text does.
    if (equals == std::string::npos || equals > end)
        return std::string();
    return dump.substr(equals + 3, end - equals - 3);
}

// The external file index under which a dump lists `path`, or 0.
int DumpedExternalIndex(const std::string& dump, const std::string& path)
{
    // Looks for the part of the line after the number and then goes back to the start of that line
    // to read it. On the first line rfind finds nothing, and npos + 1 wraps round to 0, which is
    // the right start. The result 0 can stand for "not listed" because 0 in a reference means the
    // file itself.
    const size_t at = dump.find(": \"" + path + "\" (type");
    if (at == std::string::npos)
        return 0;
    const size_t start = dump.rfind('\n', at) + 1;
    return std::atoi(dump.substr(start, at - start).c_str());
}
} // namespace

TEST_F(DataBuilderTest, BuiltinReferencesPickTheResourceOfTheFieldsClassAmongThoseOfOneName)
{
    // "Arial Rounded Bold.ttf" names a material, a font and a texture.
    m_Temp.MakeFolder("Content/Scenes");
    TempFolder::WriteFile(m_Root + "/Content/Scenes.json", "{\"scenes\": [\"Refs\"]}");
    const std::string file = m_Root + "/Content/Scenes/Refs.json";
    // Three fields give the same name and differ in the class they accept, so the class of the
    // field alone has to decide which resource is meant.
    TempFolder::WriteFile(file, R"({"objects": [
      {"name": "Label", "components": [{"class": "GUIText", "fields": {
        "m_Text": "Hi", "m_Font": {"builtin": "Arial Rounded Bold.ttf"}}}]},
      {"name": "Picture", "components": [{"class": "GUITexture", "fields": {
        "m_Texture": {"builtin": "Arial Rounded Bold.ttf"}}}]},
      {"name": "Box", "components": [{"class": "MeshRenderer", "fields": {
        "m_Materials": [{"builtin": "Arial Rounded Bold.ttf"}]}}]},
      {"name": "Eye", "components": [{"class": "Camera"}, {"class": "GUILayer"}]}
    ]})");
    DataBuilderOptions options = Options();
    options.contentFolder = m_Root + "/Content";
    options.sceneList.clear();
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(options)) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }

    const std::string dump = Dump("mainData");
    // Looked up instead of written as a number, because it depends on which other files mainData
    // refers to. The comparisons below build the reference text from it.
    const int builtins = DumpedExternalIndex(dump, "Library/torvu default resources");
    ASSERT_NE(0, builtins) << dump.substr(0, 2000);
    auto reference = [builtins](int fileID)
    { return "{file " + std::to_string(builtins) + ", id " + std::to_string(fileID) + "}"; };
    // Material 10100, font 10102, texture 10103 in the catalogue.
    EXPECT_EQ(reference(10102), DumpedValue(dump, "m_Font (PPtr<Font>)"));
    // The field accepts the base class Texture, so the choice has to allow a derived class: the
    // resource found is a Texture2D.
    EXPECT_EQ(reference(10103), DumpedValue(dump, "m_Texture (PPtr<Texture>)"));
    // The references in this list are found by their type alone, so the search starts at the
    // field's own offset; an earlier material reference elsewhere in the file would otherwise be
    // taken.
    const size_t materials = dump.find("m_Materials (");
    ASSERT_NE(std::string::npos, materials);
    EXPECT_EQ(reference(10100), DumpedValue(dump, "(PPtr<Material>)", materials));

    // A field of an unrelated class finds none of them.
    TempFolder::WriteFile(file, R"({"objects": [
      {"name": "Shape", "components": [{"class": "MeshFilter", "fields": {
        "m_Mesh": {"builtin": "Arial Rounded Bold.ttf"}}}]}
    ]})");
    // Begun after the good build, so the message can come from the second one only. A mesh field
    // fits none of the three resources, and the message names the field, the class it wants and
    // the class that was found.
    LogCapture log;
    EXPECT_FALSE(BuildDataFolder(options));
    EXPECT_TRUE(log.Contains(file + ": object \"Shape\", component \"MeshFilter\", field \"m_Mesh\": expected a "
                                    "reference to a Mesh, got a Material"))
        << log.Dump();
}

TEST_F(DataBuilderTest, BuiltinResourcesHoldTheDefaultSkinWithItsImages)
{
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string dump = Dump("torvu default resources");
    size_t count = 0;
    const BuiltinSkinTextureRecipe* recipes = GetBuiltinSkinTextureRecipes(count);
    // Also keeps the loop below from passing on an empty table.
    ASSERT_EQ(26u, count);
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(recipes[i].name);
        EXPECT_NE(std::string::npos, dump.find("Object " + std::to_string(recipes[i].fileID) + " (class 28,"));
        EXPECT_NE(std::string::npos, dump.find(std::string("m_Name (string) = \"") + recipes[i].name + "\""));
    }
    // The skin: a script behaviour of the built-in script "GUISkin", its
    // font and images in the same file.
    const size_t skin = dump.find("Object 11000 (class 114,");
    ASSERT_NE(std::string::npos, skin);
    EXPECT_EQ("{file 0, id 12001}", DumpedValue(dump, "m_Script (PPtr<MonoScript>)", skin));
    EXPECT_EQ("\"GameSkin\"", DumpedValue(dump, "m_Name (string)", skin));
    // A reference declared in a script is dumped with a "$" before its class, unlike the engine's
    // own fields, which read "PPtr<Font>".
    EXPECT_EQ("{file 0, id 10102}", DumpedValue(dump, "m_Font (PPtr<$Font>)", skin));
    // Narrows the search once more: the styles of the skin share the same field labels, so the
    // name and background have to be looked for from this style onward.
    const size_t button = dump.find("m_PushButton (GUIStyle)", skin);
    ASSERT_NE(std::string::npos, button);
    EXPECT_EQ("\"pushbutton\"", DumpedValue(dump, "m_Name (string)", button));
    EXPECT_EQ("{file 0, id 11006}", DumpedValue(dump, "m_Background (PPtr<$Texture2D>)", button));
    EXPECT_NE(std::string::npos, dump.find("m_ScrollArea (GUIStyle)", skin));
    EXPECT_NE(std::string::npos, dump.find("m_Settings (GUISettings)", skin));
}

TEST(BuiltinSkinTextureRecipes, EverySkinImageOfTheCatalogueHasARecipe)
{
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    size_t count = 0;
    const BuiltinSkinTextureRecipe* recipes = GetBuiltinSkinTextureRecipes(count);
    // The file IDs that have a recipe. The insertion reports whether the ID was new, so two
    // recipes for one image fail on the spot.
    std::set<int> made;
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(recipes[i].name);
        EXPECT_TRUE(made.insert(recipes[i].fileID).second) << "one recipe per image";
        bool listed = false;
        const BuiltinResourceManager::Resources& resources = catalogue.GetResources();
        for (BuiltinResourceManager::Resources::const_iterator r = resources.lower_bound(recipes[i].name);
             r != resources.end() && r->first == recipes[i].name; ++r)
            listed = listed || (r->second.fileID == recipes[i].fileID && r->second.classID == ClassID(Texture2D));
        EXPECT_TRUE(listed);
    }
    // The opposite direction of the loop above. That one shows that each recipe belongs to a
    // catalogue entry, this one that no skin texture of the catalogue is without a recipe. The 9
    // is the length of "GameSkin/", so just the start of the name is compared.
    for (const BuiltinResourceManager::Resources::value_type& entry : catalogue.GetResources())
    {
        if (entry.first.compare(0, 9, "GameSkin/") == 0 && entry.second.classID == ClassID(Texture2D))
        {
            EXPECT_EQ(1u, made.count(entry.second.fileID)) << entry.first;
        }
    }
}

// A scene running a script of the list's "requires" must hold the objects it
// names: the game's level set-up looks its previews up by name.
TEST_F(DataBuilderTest, AScriptsRequiredObjectsMustBeInItsScene)
{
    const std::string content = m_Root + "/Content";
    std::filesystem::create_directories(content + "/Scenes");
    // Level runs Spinner and holds Setup and Deck. Plain runs no script, so no requirement can
    // apply to it.
    TempFolder::WriteFile(content + "/Scenes/Level.json", R"({"objects": [
        {"name": "Setup", "components": [{"script": "Spinner"}]}, {"name": "Deck"}]})");
    TempFolder::WriteFile(content + "/Scenes/Plain.json", R"({"objects": [{"name": "Root"}]})");
    DataBuilderOptions options = Options();
    options.contentFolder = content;
    // With no list given, the builder reads the Scenes.json that each case writes into the content
    // folder.
    options.sceneList.clear();

    struct Case
    {
        const char* list;
        const char* error; // empty: the build succeeds
    };
    // In the case that lacks Rider, Plain comes first and passes, and Deck is present in Level, so
    // the message must name the second scene and the one object that is missing. The last two
    // cases are faults in the form of the rule itself: a list where a table is expected, and a
    // number among the object names.
    const Case cases[] = {
        {R"({"scenes": ["Level", "Plain"], "requires": {"Spinner": ["Deck"]}})", ""},
        // A scene that does not run the script needs nothing.
        {R"({"scenes": ["Plain", "Level"], "requires": {"Bobber": ["Deck", "Rider"]}})", ""},
        {R"({"scenes": ["Plain", "Level"], "requires": {"Spinner": ["Deck", "Rider"]}})",
         "Scenes/Level.json: the scene runs Spinner, which needs an object named \"Rider\" (the scene list's "
         "\"requires\"), and has none"},
        {R"({"scenes": ["Level"], "requires": ["Spinner"]})",
         "field \"requires\": expected {SCRIPT: [OBJECT, ...], ...}, got a list"},
        {R"({"scenes": ["Level"], "requires": {"Spinner": ["Deck", 3]}})",
         "field \"requires.Spinner\": 3 is no object name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        TempFolder::WriteFile(content + "/Scenes.json", c.list);
        LogCapture log;
        const bool built = BuildDataFolder(options);
        // The build must succeed exactly when the case has no message, so one comparison covers
        // both directions.
        EXPECT_EQ(c.error[0] == '\0', built) << log.Dump();
        if (c.error[0] != '\0')
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        }
    }
}

// The list's "cameras" and "sameLength" rules: a scene with another number of
// cameras, or a script giving fields of one group at different lengths (the
// keeper's tables, read side by side by index), fails the build naming them.
TEST_F(DataBuilderTest, CamerasAndSideBySideTablesFollowTheListsRules)
{
    const std::string content = m_Root + "/Content";
    std::filesystem::create_directories(content + "/Scenes");
    // The keeper gives 3 level names and 3 medals but 2 best scores, and 2 board prices with 2
    // board states. It doesn't give boardTextures at all. The cases below draw their groups from
    // these lengths.
    TempFolder::WriteFile(content + "/Scenes/Start.json", R"({"objects": [
        {"name": "Eye", "components": [{"class": "Camera"}]},
        {"name": "State", "components": [{"script": "GameStateKeeper", "fields": {
            "levelNames": ["A", "B", "C"], "medals": [0, 0, 0], "bestScores": [0, 0],
            "boardPrices": [1, 2], "boardStates": [1, 0]}}]}]})");
    TempFolder::WriteFile(content + "/Scenes/Blind.json", R"({"objects": [{"name": "Root"}]})");
    TempFolder::WriteFile(content + "/Scenes/Twice.json", R"({"objects": [
        {"name": "A", "components": [{"class": "Camera"}]}, {"name": "B", "components": [{"class": "Camera"}]}]})");
    DataBuilderOptions options = Options();
    options.contentFolder = content;
    options.sceneList.clear();

    struct Case
    {
        const char* list;
        const char* error; // empty: the build succeeds
    };
    // Lengths are compared within a group: names and medals at 3 stand beside prices and states at
    // 2 without a conflict, and boardTextures, which the scene doesn't give, is passed over.
    // Putting names and best scores into one group gives 3 against 2 and fails. Without "cameras"
    // in the list the number isn't checked, so a scene with none and one with two build together.
    const Case cases[] = {
        {R"({"scenes": ["Start"], "cameras": 1, "sameLength": {"GameStateKeeper": [["levelNames", "medals"],
             ["boardPrices", "boardStates", "boardTextures"]]}})",
         ""},
        {R"({"scenes": ["Start"], "sameLength": {"GameStateKeeper": [["levelNames", "medals", "bestScores"]]}})",
         "Scenes/Start.json: object \"State\", GameStateKeeper gives levelNames 3 entries and bestScores 2; the "
         "scene list's \"sameLength\" has them run side by side"},
        // Another script's groups leave the keeper alone.
        {R"({"scenes": ["Start"], "sameLength": {"MenuScreens": [["levelNames", "bestScores"]]}})", ""},
        {R"({"scenes": ["Start", "Blind"], "cameras": 1})",
         "Scenes/Blind.json: the scene holds 0 cameras; every scene of the list (its \"cameras\") holds 1"},
        {R"({"scenes": ["Twice", "Start"], "cameras": 1})",
         "Scenes/Twice.json: the scene holds 2 cameras; every scene of the list (its \"cameras\") holds 1"},
        {R"({"scenes": ["Blind", "Twice"]})", ""},
        {R"({"scenes": ["Start"], "cameras": -1})", "field \"cameras\": expected a count of cameras from 0 to 1000"},
        {R"({"scenes": ["Start"], "sameLength": {"GameStateKeeper": ["medals"]}})",
         "field \"sameLength.GameStateKeeper\": expected {SCRIPT: [[FIELD, ...], ...], ...}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        // Each case replaces the list while the scene files stay the same, so the differences in
        // outcome come from the rules alone.
        TempFolder::WriteFile(content + "/Scenes.json", c.list);
        LogCapture log;
        const bool built = BuildDataFolder(options);
        EXPECT_EQ(c.error[0] == '\0', built) << log.Dump();
        if (c.error[0] != '\0')
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        }
    }
}

} // namespace data_builder_tests
