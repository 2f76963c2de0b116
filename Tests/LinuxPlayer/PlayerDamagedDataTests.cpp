#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

namespace player_damaged_data_tests
{
// The player run on copies of a built data folder whose assemblies, their
// digest file or serialized files were damaged: what it refuses, what it says
// and how it ends.
namespace
{
namespace fs = std::filesystem;
const double kTimeoutSeconds = 60.0;
struct DamageCase;

class PlayerDamagedData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Temp.reset(new TempFolder("torvu-assemblies"));
        s_Built =
            RunProcess({TORVU_DATABUILDER_PATH, "--scene-list", TORVU_DEMO_SCENE_LIST, s_Temp->Path() + "/built/Data"},
                       kTimeoutSeconds);
    }

    static void TearDownTestSuite() { s_Temp.reset(); }

    void SetUp() override { ASSERT_EQ(0, s_Built.exitStatus) << s_Built.output << s_Built.errors; }

    // A fresh copy of the built bundle; returns its Data folder.
    static fs::path CopyBundle(const std::string& name)
    {
        const fs::path bundle = fs::path(s_Temp->Path()) / name;
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        fs::copy(fs::path(s_Temp->Path()) / "built", bundle, fs::copy_options::recursive);
        return bundle / "Data";
    }

    // Three frames; with a replay, as many as it needs.
    static ProcessResult RunPlayer(const fs::path& data, const std::string& replay = std::string())
    {
        const char* options = getenv("ASAN_OPTIONS");
        const std::string asan = std::string("ASAN_OPTIONS=") +
                                 (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
                                 "detect_leaks=0";
        std::vector<std::string> arguments = {TORVU_PLAYER_PATH, "--data",   data.parent_path().string(), "--headless",
                                              "--unpaced",       "--frames", replay.empty() ? "3" : "12"};
        if (!replay.empty())
        {
            arguments.push_back("--replay");
            arguments.push_back(replay);
        }
        return RunProcess(
            arguments, kTimeoutSeconds,
            {"DISPLAY=", "WAYLAND_DISPLAY=", asan, "TORVU_PREFS_DIR=" + (data.parent_path() / "prefs").string()});
    }

    // Each case on its own copy of the bundle, named prefix0, prefix1, ...
    static void RunCases(const std::vector<DamageCase>& cases, const std::string& prefix, const std::string& replay);

    static std::unique_ptr<TempFolder> s_Temp;
    static ProcessResult s_Built;
};

std::unique_ptr<TempFolder> PlayerDamagedData::s_Temp;
ProcessResult PlayerDamagedData::s_Built;

void FlipByteInMiddle(const fs::path& file)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(0, std::ios::end);
    const std::streamoff middle = stream.tellg() / 2;
    stream.seekg(middle);
    char byte = 0;
    stream.get(byte);
    stream.seekp(middle);
    stream.put(static_cast<char>(byte ^ 0x5a));
}

// Lists `name` in the digest file with the digest recorded for `listed`.
void AppendDigestUnderAnotherName(const fs::path& data, const std::string& listed, const std::string& name)
{
    const std::string digests = TempFolder::ReadFile(data / "AssemblyDigests.txt");
    const size_t line = digests.find("  " + listed + "\n");
    ASSERT_NE(std::string::npos, line);
    const size_t start = digests.rfind('\n', line);
    const std::string digest = digests.substr(start == std::string::npos ? 0 : start + 1, 64);
    TempFolder::WriteFile(data / "AssemblyDigests.txt", digests + digest + "  " + name + "\n");
}

void TruncateTo(const fs::path& file, std::uintmax_t length)
{
    fs::resize_file(file, length);
}

void ReplaceWithDirectory(const fs::path& file)
{
    fs::remove(file);
    fs::create_directory(file);
}

// One entry of a serialized file's object table (little-endian, as the data
// builder writes): file ID, byte start, byte size, type ID, class ID and the
// destroyed mark.
struct ObjectEntry
{
    size_t offset; // of the entry in the file
    std::int32_t fileID;
    std::int16_t classID;
};

std::int32_t ReadInt32(const std::string& bytes, size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The object table of a file the data builder wrote: the count, then that many
// 20-byte entries with ascending file IDs, each inside the object data and
// with a destroyed mark of 0 or 1.
std::vector<ObjectEntry> FindObjectTable(const std::string& bytes)
{
    const std::uint32_t metadataSize = __builtin_bswap32(static_cast<std::uint32_t>(ReadInt32(bytes, 0)));
    const size_t metadataOffset = bytes.size() - metadataSize;
    for (size_t at = metadataOffset + 1; at + 4 <= bytes.size(); at++)
    {
        const std::int32_t count = ReadInt32(bytes, at);
        if (count < 2 || at + 4 + static_cast<size_t>(count) * 20 > bytes.size())
            continue;
        std::vector<ObjectEntry> table;
        for (std::int32_t i = 0; i < count; i++)
        {
            const size_t entry = at + 4 + static_cast<size_t>(i) * 20;
            const std::int32_t fileID = ReadInt32(bytes, entry);
            const std::int64_t end =
                static_cast<std::int64_t>(ReadInt32(bytes, entry + 4)) + ReadInt32(bytes, entry + 8);
            std::int16_t classID = 0;
            std::uint16_t destroyed = 0;
            std::memcpy(&classID, bytes.data() + entry + 16, 2);
            std::memcpy(&destroyed, bytes.data() + entry + 18, 2);
            if (fileID <= 0 || (!table.empty() && fileID <= table.back().fileID) ||
                end > static_cast<std::int64_t>(metadataOffset) || destroyed > 1)
                break;
            table.push_back({entry, fileID, classID});
        }
        if (table.size() == static_cast<size_t>(count))
            return table;
    }
    return {};
}

// The first entry of that class; a file ID of 0 when there is none.
ObjectEntry FindObject(const fs::path& file, std::int16_t classID)
{
    for (const ObjectEntry& entry : FindObjectTable(TempFolder::ReadFile(file)))
    {
        if (entry.classID == classID)
            return entry;
    }
    return {0, 0, 0};
}

// Writes a 16-bit value into an entry: at kClassIDField its class ID, at
// kDestroyedField its destroyed mark.
void PatchObjectEntry(const fs::path& file, const ObjectEntry& entry, size_t field, std::uint16_t value)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(entry.offset + field));
    stream.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

const std::int16_t kGameObjectClassID = 1;
const size_t kClassIDField = 16;
const size_t kDestroyedField = 18;

// Damages the entry of the second level's first game object.
std::function<void(const fs::path&)> PatchLevelGameObject(size_t field, std::uint16_t value)
{
    return [field, value](const fs::path& data)
    {
        const ObjectEntry entry = FindObject(data / "level0", kGameObjectClassID);
        ASSERT_NE(0, entry.fileID);
        PatchObjectEntry(data / "level0", entry, field, value);
    };
}

// A level's game object with a Transform and a script behaviour stored right
// after it, as the data builder writes every game object: the object table
// entries of the three.
struct StoredGameObject
{
    ObjectEntry gameObject;
    ObjectEntry transform;
    ObjectEntry behaviour;
};

const std::int16_t kTransformClassID = 4;
const std::int16_t kMonoBehaviourClassID = 114;

// The first game object of the level whose first component is a Transform
// that the Spinner script on it turns every frame ("Spinner 0").
StoredGameObject FindSpinner(const fs::path& file)
{
    const std::vector<ObjectEntry> table = FindObjectTable(TempFolder::ReadFile(file));
    for (size_t i = 0; i + 2 < table.size(); i++)
    {
        if (table[i].classID == kGameObjectClassID && table[i + 1].classID == kTransformClassID &&
            table[i + 2].classID == kMonoBehaviourClassID &&
            (i + 3 == table.size() || table[i + 3].classID == kGameObjectClassID))
            return {table[i], table[i + 1], table[i + 2]};
    }
    return {};
}

void WriteInt32At(const fs::path& file, size_t offset, std::int32_t value)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

struct DamageCase
{
    const char* name;
    std::function<void(const fs::path& data)> damage;
    int exitStatus;
    std::vector<std::string> expected;   // texts the output holds
    std::vector<std::string> unexpected; // texts it must not hold
};

void PlayerDamagedData::RunCases(const std::vector<DamageCase>& cases, const std::string& prefix,
                                 const std::string& replay)
{
    int index = 0;
    for (const DamageCase& damage : cases)
    {
        SCOPED_TRACE(damage.name);
        const fs::path data = CopyBundle(prefix + std::to_string(index++));
        damage.damage(data);
        if (::testing::Test::HasFatalFailure())
            return;
        const ProcessResult result = RunPlayer(data, replay);
        const std::string output = result.output + result.errors;
        EXPECT_EQ(damage.exitStatus, result.exitStatus) << output;
        for (const std::string& text : damage.expected)
            EXPECT_NE(std::string::npos, output.find(text)) << "missing: " << text << "\n" << output;
        for (const std::string& text : damage.unexpected)
            EXPECT_EQ(std::string::npos, output.find(text)) << "unexpected: " << text << "\n" << output;
    }
}
} // namespace

TEST_F(PlayerDamagedData, DamagedAssembliesAreRefusedByName)
{
    const std::string kMonoFailed = "   mono intialization failed";
    const std::string kDigestMismatch = "its contents do not match the digest recorded in AssemblyDigests.txt";
    const std::string kBlamesScript = "Couldn't load the script \"Spinner\" because its file name";
    const std::string kScriptAssemblyMissing = "because its assembly \"GameScripts.dll\" is missing or could not be "
                                               "loaded.";
    const std::vector<DamageCase> cases = {
        {"intact", [](const fs::path&) {}, 0, {}, {"Failed loading assembly", kMonoFailed, kBlamesScript}},
        {"no digest file: not checked",
         [](const fs::path& data) { fs::remove(data / "AssemblyDigests.txt"); },
         0,
         {},
         {"Failed loading assembly", kMonoFailed}},
        {"engine assembly missing",
         [](const fs::path& data) { fs::remove(data / "TorvuEngine.dll"); },
         1,
         {"TorvuEngine.dll: the file does not exist", kMonoFailed},
         {}},
        {"engine assembly a directory",
         [](const fs::path& data)
         {
             fs::remove(data / "TorvuEngine.dll");
             fs::create_directory(data / "TorvuEngine.dll");
         },
         1,
         {"TorvuEngine.dll: it is a directory", kMonoFailed},
         {}},
        {"engine assembly altered",
         [](const fs::path& data) { FlipByteInMiddle(data / "TorvuEngine.dll"); },
         1,
         {"TorvuEngine.dll: " + kDigestMismatch, kMonoFailed},
         {}},
        {"engine assembly garbage, no digests",
         [](const fs::path& data)
         {
             fs::remove(data / "AssemblyDigests.txt");
             TempFolder::WriteFile(data / "TorvuEngine.dll", "MZ this is not an assembly");
         },
         1,
         {"TorvuEngine.dll: the runtime does not accept it as an assembly", kMonoFailed},
         {}},
        {"domain-load assembly altered",
         [](const fs::path& data) { FlipByteInMiddle(data / "TorvuDomainLoad.exe"); },
         1,
         {"TorvuDomainLoad.exe: " + kDigestMismatch, kMonoFailed},
         {}},
        {"digest file damaged",
         [](const fs::path& data) { TempFolder::WriteFile(data / "AssemblyDigests.txt", "not a digest\n"); },
         1,
         {"Failed reading the assembly digests: ", "AssemblyDigests.txt line 1 is not a digest and a file name",
          kMonoFailed},
         {}},
        {"game assembly missing",
         [](const fs::path& data) { fs::remove(data / "GameScripts.dll"); },
         0,
         {kScriptAssemblyMissing},
         {kBlamesScript, kMonoFailed}},
        {"game assembly altered",
         [](const fs::path& data) { FlipByteInMiddle(data / "GameScripts.dll"); },
         0,
         // Native log lines name their source file by its path in the project.
         {"Failed loading assembly GameScripts.dll: " + kDigestMismatch,
          "Loading script assembly \"GameScripts.dll\" failed! (Filename: Runtime/Mono/MonoManager.cpp Line: ",
          kScriptAssemblyMissing + " (Filename: Runtime/Mono/MonoScript.cpp Line: "},
         {kBlamesScript, kMonoFailed}},
        // Any assembly opens as an image: without the engine's classes no
        // script could run, and the player would go on without them.
        {"engine assembly without the engine's classes, no digests",
         [](const fs::path& data)
         {
             fs::remove(data / "AssemblyDigests.txt");
             fs::copy_file(data / "TorvuDomainLoad.exe", data / "TorvuEngine.dll",
                           fs::copy_options::overwrite_existing);
         },
         1,
         {"TorvuEngine.dll: it lacks ", " of the engine's ", " classes (TorvuEngine.Object, TorvuEngine.Component, ",
          kMonoFailed},
         {kScriptAssemblyMissing}},
        // The script language's library is opened from the data folder when
        // it is there: it must be listed like the rest.
        {"script language library altered",
         [](const fs::path& data)
         {
             AppendDigestUnderAnotherName(data, "GameScripts.dll", "Boo.Lang.dll");
             fs::copy_file(data / "GameScripts.dll", data / "Boo.Lang.dll");
             FlipByteInMiddle(data / "Boo.Lang.dll");
         },
         0,
         {"Boo.Lang.dll: " + kDigestMismatch},
         {kMonoFailed, kBlamesScript}},
        {"script language library not listed",
         [](const fs::path& data) { fs::copy_file(data / "GameScripts.dll", data / "TorvuScript.Lang.dll"); },
         0,
         {"TorvuScript.Lang.dll: no digest recorded in AssemblyDigests.txt"},
         {kMonoFailed, kBlamesScript}},
        // Every assembly refers to the class library by name; the runtime
        // takes it from its own installation, never from the data folder.
        {"class library in the data folder",
         [](const fs::path& data) { TempFolder::WriteFile(data / "mscorlib.dll", "MZ not the class library"); },
         0,
         {},
         {"Failed loading assembly", kMonoFailed, kBlamesScript}},
        {"debug symbols altered",
         [](const fs::path& data) { FlipByteInMiddle(data / "GameScripts.dll.mdb"); },
         0,
         {"Failed loading the debug symbols GameScripts.dll.mdb: " + kDigestMismatch},
         {"Failed loading assembly", kMonoFailed, kBlamesScript}},
        {"game assembly not listed",
         [](const fs::path& data)
         {
             std::ifstream in(data / "AssemblyDigests.txt");
             std::string kept;
             for (std::string line; std::getline(in, line);)
             {
                 if (line.find("GameScripts.dll") == std::string::npos)
                     kept += line + "\n";
             }
             in.close();
             TempFolder::WriteFile(data / "AssemblyDigests.txt", kept);
         },
         0,
         {"Failed loading assembly GameScripts.dll: no digest recorded in AssemblyDigests.txt", kScriptAssemblyMissing},
         {kBlamesScript}},
    };
    RunCases(cases, "case", std::string());
}

// An assembly compiled again after its data folder was built: the refusal
// says the folder is stale and names the command that rebuilds it, and that
// command does.
TEST_F(PlayerDamagedData, AStaleAssemblyNamesTheCommandThatRebuildsTheFolder)
{
    const fs::path data = CopyBundle("stale bundle");
    FlipByteInMiddle(data / "GameScripts.dll");
    const ProcessResult stale = RunPlayer(data);
    EXPECT_NE(std::string::npos, stale.output.find("Failed loading assembly GameScripts.dll: its contents do not match "
                                                   "the digest recorded in AssemblyDigests.txt; the data folder " +
                                                   data.string() + " is stale: rebuild it with torvu-databuilder '" +
                                                   data.string() + "'\n"))
        << stale.output;

    const ProcessResult rebuilt = RunProcess({TORVU_DATABUILDER_PATH, data.string()}, kTimeoutSeconds);
    ASSERT_EQ(0, rebuilt.exitStatus) << rebuilt.errors;
    const ProcessResult fresh = RunPlayer(data);
    EXPECT_EQ(0, fresh.exitStatus) << fresh.output << fresh.errors;
    EXPECT_EQ(std::string::npos, fresh.output.find("Failed loading assembly")) << fresh.output;
}

namespace
{
const char* const kTapReplay = "torvu-input-replay 1\n"
                               "0.000 tilt 0 0 -1\n"
                               "0.040 touch 1 began 160 240\n"
                               "0.080 touch 1 ended 160 240\n";

// The cases without the data folder's digest list, which would refuse every
// damaged file before its own checks could say what is wrong with it.
std::vector<DamageCase> WithoutFileDigests(std::vector<DamageCase> cases)
{
    for (DamageCase& damage : cases)
    {
        const std::function<void(const fs::path&)> apply = damage.damage;
        damage.damage = [apply](const fs::path& data)
        {
            fs::remove(data / "FileDigests.txt");
            apply(data);
        };
    }
    return cases;
}
} // namespace

// Damaged serialized files: the first level's file (mainData), the second
// level's (level0, loaded by a replayed tap) and the built-in resource file.
// Each is refused or skipped with the file, the object and the reason named;
// damage to mainData ends the start-up, damage elsewhere leaves the game
// running.
TEST_F(PlayerDamagedData, DamagedSerializedFilesAreReportedByName)
{
    const std::string kNotOpened = "' could not be opened: ";
    const std::string kPreloadFailed = "Could not preload global game manager #0";
    const std::string kEngineFailed = "   engine intialization failed";
    const std::string kFirstStarted = "LevelAnnouncer: First started";
    const std::string kTapLoads = "LevelSwitcher: tap at (160, 240), loading level 1";
    const std::string kSecondLoaded = "LevelAnnouncer: level 1 was loaded";
    const std::string kSceneFailed = "couldn't load scene: level0";
    const std::vector<DamageCase> cases = {
        {"intact",
         [](const fs::path&) {},
         0,
         {kFirstStarted, kTapLoads, kSecondLoaded},
         {"could not be", kSceneFailed}},
        {"mainData cut inside its header",
         [](const fs::path& data) { TruncateTo(data / "mainData", 8); },
         1,
         {"mainData" + kNotOpened + "The file is too short to hold a header (8 bytes)", kPreloadFailed, kEngineFailed},
         {kFirstStarted}},
        {"mainData cut in the middle",
         [](const fs::path& data) { TruncateTo(data / "mainData", fs::file_size(data / "mainData") / 2); },
         1,
         {"mainData" + kNotOpened + "The header's file size ", kPreloadFailed, kEngineFailed},
         {kFirstStarted}},
        {"mainData without its last byte",
         [](const fs::path& data) { TruncateTo(data / "mainData", fs::file_size(data / "mainData") - 1); },
         1,
         {"mainData" + kNotOpened + "The header's file size ", kPreloadFailed, kEngineFailed},
         {kFirstStarted}},
        {"mainData garbage",
         [](const fs::path& data) { TempFolder::WriteFile(data / "mainData", "this is not a serialized file at all"); },
         1,
         {"mainData" + kNotOpened, kPreloadFailed, kEngineFailed},
         {kFirstStarted}},
        {"mainData a directory",
         [](const fs::path& data) { ReplaceWithDirectory(data / "mainData"); },
         1,
         {"/mainData' is a directory.", "No mainData file was found, quitting player!", kEngineFailed},
         {kFirstStarted}},
        {"mainData's first manager under another class ID",
         [](const fs::path& data)
         {
             const std::vector<ObjectEntry> table = FindObjectTable(TempFolder::ReadFile(data / "mainData"));
             ASSERT_FALSE(table.empty());
             PatchObjectEntry(data / "mainData", table[0], kClassIDField, 20);
         },
         1,
         {"could not be loaded: its class ID 20 (Camera) does not match its stored type (PlayerSettings)",
          kPreloadFailed, kEngineFailed},
         {kFirstStarted}},
        {"level file cut inside its header",
         [](const fs::path& data) { TruncateTo(data / "level0", 11); },
         0,
         {"level0" + kNotOpened + "The file is too short to hold a header (11 bytes)", kSceneFailed},
         {kSecondLoaded}},
        {"level file cut in the middle",
         [](const fs::path& data) { TruncateTo(data / "level0", fs::file_size(data / "level0") / 2); },
         0,
         {kTapLoads, "level0" + kNotOpened + "The header's file size ", kSceneFailed},
         {kSecondLoaded}},
        {"level file a directory",
         [](const fs::path& data) { ReplaceWithDirectory(data / "level0"); },
         0,
         {kTapLoads, "Level 1 couldn't be loaded because its file '", "/level0' is a directory."},
         {kSecondLoaded, kSceneFailed}},
        {"level object under an unknown class ID",
         PatchLevelGameObject(kClassIDField, 0x7abc),
         0,
         {"level0' could not be loaded: its class ID 31420 is unknown or abstract"},
         {kSecondLoaded}},
        {"level object under another class's ID",
         PatchLevelGameObject(kClassIDField, 20),
         0,
         {"level0' could not be loaded: its class ID 20 (Camera) does not match its stored type (GameObject)"},
         {kSecondLoaded}},
        {"level object marked destroyed",
         PatchLevelGameObject(kDestroyedField, 1),
         0,
         {"level0' could not be loaded: the file marks it destroyed"},
         {kSecondLoaded}},
        // One flipped bit of a file ID makes two entries share it; the second
        // would take the first's place, and the game object would take its
        // script for its Transform.
        {"level file repeating a file ID",
         [](const fs::path& data)
         {
             const StoredGameObject spinner = FindSpinner(data / "level0");
             ASSERT_NE(0, spinner.gameObject.fileID);
             WriteInt32At(data / "level0", spinner.behaviour.offset, spinner.transform.fileID);
         },
         0,
         {kTapLoads, "level0': the object table repeats file ID ", kSceneFailed},
         {kSecondLoaded}},
        {"level file with its object table out of order",
         [](const fs::path& data)
         {
             const StoredGameObject spinner = FindSpinner(data / "level0");
             ASSERT_NE(0, spinner.gameObject.fileID);
             WriteInt32At(data / "level0", spinner.transform.offset, spinner.behaviour.fileID);
             WriteInt32At(data / "level0", spinner.behaviour.offset, spinner.transform.fileID);
         },
         0,
         {kTapLoads, "level0': the object table is not in ascending order: file ID ", kSceneFailed},
         {kSecondLoaded}},
        // The game object's list: a count, then (class ID, file index, file
        // ID) per component. Its Transform slot names the script instead.
        {"level game object's Transform slot naming its script",
         [](const fs::path& data)
         {
             const StoredGameObject spinner = FindSpinner(data / "level0");
             ASSERT_NE(0, spinner.gameObject.fileID);
             const std::string bytes = TempFolder::ReadFile(data / "level0");
             const size_t start = static_cast<size_t>(ReadInt32(bytes, spinner.gameObject.offset + 4));
             ASSERT_EQ(2, ReadInt32(bytes, start));
             ASSERT_EQ(kTransformClassID, ReadInt32(bytes, start + 4));
             ASSERT_EQ(spinner.transform.fileID, ReadInt32(bytes, start + 12));
             WriteInt32At(data / "level0", start + 12, spinner.behaviour.fileID);
         },
         0,
         {kTapLoads,
          "Component 0 of the game object 'Spinner 0' is of class MonoBehaviour, not of class Transform. Removing it!",
          kSecondLoaded},
         {kSceneFailed}},
        // Still valid data, read to a different end: the message says which
        // object of which file.
        {"level game object's name cut short",
         [](const fs::path& data)
         {
             const StoredGameObject spinner = FindSpinner(data / "level0");
             ASSERT_NE(0, spinner.gameObject.fileID);
             const std::string bytes = TempFolder::ReadFile(data / "level0");
             const size_t start = static_cast<size_t>(ReadInt32(bytes, spinner.gameObject.offset + 4));
             // After the two components and the layer: the name's length.
             ASSERT_EQ(9, ReadInt32(bytes, start + 32));
             WriteInt32At(data / "level0", start + 32, 5);
         },
         0,
         {kTapLoads, "position - info.byteStart != info.byteSize in the object with file ID ",
          " (GameObject 'Spinn') of '", "/level0'"},
         {kSceneFailed}},
        {"built-in resource file cut short",
         [](const fs::path& data) { TruncateTo(data / "torvu default resources", 1000); },
         0,
         {"torvu default resources" + kNotOpened + "The header's file size ", kFirstStarted, kSecondLoaded},
         {kEngineFailed}},
        {"built-in resource file a directory",
         [](const fs::path& data) { ReplaceWithDirectory(data / "torvu default resources"); },
         0,
         {"The built-in resource file '", "/torvu default resources' is a directory.", kFirstStarted, kSecondLoaded},
         {kEngineFailed}},
    };
    const fs::path replay = fs::path(s_Temp->Path()) / "tap.replay";
    TempFolder::WriteFile(replay, kTapReplay);
    RunCases(WithoutFileDigests(cases), "file", replay.string());
}

// With the data builder's digest list every serialized file is checked when
// it is first opened, so that damage which is still valid data (a flipped
// value inside an object) is refused by name instead of loading silently.
TEST_F(PlayerDamagedData, SerializedFilesUnderADigestListAreCheckedWhenOpened)
{
    const std::string kMismatch = "' could not be opened: its contents do not match the digest recorded in "
                                  "FileDigests.txt";
    const std::string kFirstStarted = "LevelAnnouncer: First started";
    const std::string kSecondLoaded = "LevelAnnouncer: level 1 was loaded";
    const std::string kSceneFailed = "couldn't load scene: level0";
    // A Transform's local position: a float anywhere is a valid float.
    const auto moveSpinner = [](const fs::path& data)
    {
        const StoredGameObject spinner = FindSpinner(data / "level0");
        ASSERT_NE(0, spinner.gameObject.fileID);
        const std::string bytes = TempFolder::ReadFile(data / "level0");
        const size_t start = static_cast<size_t>(ReadInt32(bytes, spinner.transform.offset + 4));
        WriteInt32At(data / "level0", start + 24, ReadInt32(bytes, start + 24) ^ 0x00400000);
    };
    const std::vector<DamageCase> cases = {
        {"intact", [](const fs::path&) {}, 0, {kFirstStarted, kSecondLoaded}, {"could not be", kSceneFailed}},
        {"a value inside a level object changed, no digest list",
         [moveSpinner](const fs::path& data)
         {
             fs::remove(data / "FileDigests.txt");
             moveSpinner(data);
         },
         0,
         {kSecondLoaded},
         {"could not be", kSceneFailed}},
        {"a value inside a level object changed",
         moveSpinner,
         0,
         {"/level0" + kMismatch, kSceneFailed},
         {kSecondLoaded}},
        {"mainData changed",
         [](const fs::path& data) { FlipByteInMiddle(data / "mainData"); },
         1,
         {"/mainData" + kMismatch, "Could not preload global game manager #0", "   engine intialization failed"},
         {kFirstStarted}},
        {"built-in resource file changed",
         [](const fs::path& data) { FlipByteInMiddle(data / "torvu default resources"); },
         0,
         {"/torvu default resources" + kMismatch, kFirstStarted, kSecondLoaded},
         {}},
        {"level file not listed",
         [](const fs::path& data)
         {
             std::string kept;
             std::istringstream lines(TempFolder::ReadFile(data / "FileDigests.txt"));
             for (std::string line; std::getline(lines, line);)
             {
                 if (line.size() < 6 || line.compare(line.size() - 6, 6, "level0") != 0)
                     kept += line + "\n";
             }
             TempFolder::WriteFile(data / "FileDigests.txt", kept);
         },
         0,
         {"/level0' could not be opened: no digest recorded in FileDigests.txt", kSceneFailed},
         {kSecondLoaded}},
        {"digest list damaged",
         [](const fs::path& data) { TempFolder::WriteFile(data / "FileDigests.txt", "not a digest\n"); },
         1,
         {"Failed reading the file digests: ", "FileDigests.txt line 1 is not a digest and a file name"},
         {kFirstStarted}},
    };
    const fs::path replay = fs::path(s_Temp->Path()) / "tap.replay";
    TempFolder::WriteFile(replay, kTapReplay);
    RunCases(cases, "digest", replay.string());
}

// Named pipes in place of files the runtime would read beside the assemblies,
// or by the names the assemblies refer to. Opening one would wait for a writer
// that never comes; the player must start and run as if they were absent,
// naming those it was asked to read. Should it wait, the pipe is opened for
// writing after a while and the case fails instead of hanging.
TEST_F(PlayerDamagedData, NamedPipesInTheDataFolderAreNeverOpened)
{
    struct PipeCase
    {
        const char* file;
        std::string expected;
    };
    const std::vector<PipeCase> cases = {
        {"GameScripts.dll.mdb", "Failed loading the debug symbols GameScripts.dll.mdb: it is not a regular file"},
        {"TorvuEngine.dll.mdb", "TorvuEngine.dll.mdb: it is not a regular file"},
        {"TorvuScript.Lang.dll", "TorvuScript.Lang.dll: it is not a regular file"},
        {"mscorlib.dll", ""},
        {"GameScripts.dll.so", ""},
        {"TorvuEngine.dll.config", ""},
    };
    int index = 0;
    for (const PipeCase& pipeCase : cases)
    {
        SCOPED_TRACE(pipeCase.file);
        const fs::path data = CopyBundle("pipe" + std::to_string(index++));
        fs::remove(data / pipeCase.file);
        ASSERT_TRUE(MakeNamedPipe((data / pipeCase.file).string()));
        ProcessResult result;
        EXPECT_TRUE(RunWithoutWaitingOnPipe((data / pipeCase.file).string(), [&] { result = RunPlayer(data); }))
            << "the player waited on the pipe";
        const std::string output = result.output + result.errors;
        EXPECT_EQ(0, result.exitStatus) << output;
        EXPECT_NE(std::string::npos, output.find("LevelAnnouncer: First started")) << output;
        if (!pipeCase.expected.empty())
            EXPECT_NE(std::string::npos, output.find(pipeCase.expected)) << output;
        else
            EXPECT_EQ(std::string::npos, output.find(pipeCase.file)) << output;
    }
}

} // namespace player_damaged_data_tests
