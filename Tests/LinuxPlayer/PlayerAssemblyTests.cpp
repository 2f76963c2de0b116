/*
 * Builds a data folder once with the data builder, then runs the headless player against damaged
 * copies of it and checks the exit status and printed texts. The fixture owns the temporary folder
 * and the build result, both shared statically by its tests, so the suite set-up has to run before
 * a bundle can be copied. A table drives the test: every row names a damage function, the expected
 * status, and texts that must or must not appear. For every row the order is copy, damage, run,
 * compare, so the built original stays intact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

// The player run on copies of a built data folder whose assemblies or their
// digest file were damaged: what it refuses, what it says and how it ends.
namespace
{
namespace fs = std::filesystem;
const double kTimeoutSeconds = 60.0;

class PlayerAssemblies : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the next line, which builds the output path from it.
        s_Temp.reset(new TempFolder("torvu-assemblies"));
        s_Built = RunProcess({TORVU_DATABUILDER_PATH, s_Temp->Path() + "/built/Data"}, kTimeoutSeconds);
    }

    static void TearDownTestSuite() { s_Temp.reset(); }

    // The build result is checked here, before every test, so a failed build stops the test body
    // from running and shows the builder's own output.
    void SetUp() override { ASSERT_EQ(0, s_Built.exitStatus) << s_Built.output << s_Built.errors; }

    // A fresh copy of the built bundle; returns its Data folder.
    static fs::path CopyBundle(const std::string& name)
    {
        const fs::path bundle = fs::path(s_Temp->Path()) / name;
        // Clears leftovers under the same name, including earlier damage and preferences; a folder
        // that does not exist is no error here.
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        fs::copy(fs::path(s_Temp->Path()) / "built", bundle, fs::copy_options::recursive);
        return bundle / "Data";
    }

    static ProcessResult RunPlayer(const fs::path& data)
    {
        const char* options = getenv("ASAN_OPTIONS");
        // The caller's own options are kept and the leak setting goes last, because a later
        // sanitizer option overrides an earlier one. With "abort_on_error=1" set, the result is
        // "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0"; unset or empty gives just
        // "ASAN_OPTIONS=detect_leaks=0".
        const std::string asan = std::string("ASAN_OPTIONS=") +
                                 (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
                                 "detect_leaks=0";
        // The player is given the bundle folder, the parent of Data, while the damage functions
        // work on Data itself. Preferences go inside the bundle too, so one case cannot influence
        // the next through them.
        return RunProcess(
            {TORVU_PLAYER_PATH, "--data", data.parent_path().string(), "--headless", "--frames", "3", "--unpaced"},
            kTimeoutSeconds,
            {"DISPLAY=", "WAYLAND_DISPLAY=", asan, "TORVU_PREFS_DIR=" + (data.parent_path() / "prefs").string()});
    }

    static std::unique_ptr<TempFolder> s_Temp;
    static ProcessResult s_Built;
};

std::unique_ptr<TempFolder> PlayerAssemblies::s_Temp;
ProcessResult PlayerAssemblies::s_Built;

// Changes one byte and keeps the file's length, so the damage shows in the contents and not in the
// size. A 5-byte file is changed at offset 2. An empty file stays as it is, since the failed read
// blocks the write.
void FlipByteInMiddle(const fs::path& file)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(0, std::ios::end);
    const std::streamoff middle = stream.tellg() / 2;
    stream.seekg(middle);
    char byte = 0;
    stream.get(byte);
    // The read moved the shared file position on by one; seeking back hits the same byte and is
    // also required when a file stream switches from reading to writing.
    stream.seekp(middle);
    // XOR with a nonzero value always yields a different byte, for example 0x00 becomes 0x5a.
    stream.put(static_cast<char>(byte ^ 0x5a));
}

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
}

struct DamageCase
{
    const char* name;
    std::function<void(const fs::path& data)> damage;
    int exitStatus;
    std::vector<std::string> expected;   // texts the output holds
    std::vector<std::string> unexpected; // texts it must not hold
};
} // namespace

TEST_F(PlayerAssemblies, DamagedAssembliesAreRefusedByName)
{
    const std::string kMonoFailed = "   mono intialization failed";
    const std::string kDigestMismatch = "its contents do not match the digest recorded in AssemblyDigests.txt";
    const std::string kBlamesScript = "Couldn't load the script \"Spinner\" because its file name";
    const std::string kScriptAssemblyMissing = "because its assembly \"GameScripts.dll\" is missing or could not be "
                                               "loaded.";
    // Damage to the engine assembly, the domain-load assembly or the digest file ends the player
    // with status 1, while damage to the game assembly leaves it at 0 with the script reported as
    // missing its assembly.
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
             // With the digest list in place the altered contents would be reported as a mismatch;
             // removing it lets the runtime's own rejection be seen.
             fs::remove(data / "AssemblyDigests.txt");
             WriteText(data / "TorvuEngine.dll", "MZ this is not an assembly");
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
         [](const fs::path& data) { WriteText(data / "AssemblyDigests.txt", "not a digest\n"); },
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
         {"Failed loading assembly GameScripts.dll: " + kDigestMismatch,
          "Loading script assembly \"GameScripts.dll\" failed!", kScriptAssemblyMissing},
         {kBlamesScript, kMonoFailed}},
        {"game assembly not listed",
         [](const fs::path& data)
         {
             std::ifstream in(data / "AssemblyDigests.txt");
             std::string kept;
             for (std::string line; std::getline(in, line);)
             {
                 // This is a substring match, so a line for a longer name containing
                 // "GameScripts.dll" is dropped as well.
                 if (line.find("GameScripts.dll") == std::string::npos)
                     kept += line + "\n";
             }
             // Closed before the same file is truncated and rewritten.
             in.close();
             WriteText(data / "AssemblyDigests.txt", kept);
         },
         0,
         {"Failed loading assembly GameScripts.dll: no digest recorded in AssemblyDigests.txt", kScriptAssemblyMissing},
         {kBlamesScript}},
    };
    int index = 0;
    for (const DamageCase& damage : cases)
    {
        SCOPED_TRACE(damage.name);
        const fs::path data = CopyBundle("case" + std::to_string(index++));
        damage.damage(data);
        const ProcessResult result = RunPlayer(data);
        // Both streams are joined, so a text counts wherever the player printed it.
        const std::string output = result.output + result.errors;
        EXPECT_EQ(damage.exitStatus, result.exitStatus) << output;
        for (const std::string& text : damage.expected)
            EXPECT_NE(std::string::npos, output.find(text)) << "missing: " << text << "\n" << output;
        for (const std::string& text : damage.unexpected)
            EXPECT_EQ(std::string::npos, output.find(text)) << "unexpected: " << text << "\n" << output;
    }
}
