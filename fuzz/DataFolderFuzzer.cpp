// Starts the player's engine on a data folder made by the data builder with
// one or more of its files replaced by the input, as the player starts: the
// settings and global managers from "mainData", the first scene (behaviours
// with their script fields, read through the script runtime), then the other
// level files, every object read through the persistent manager; the built-in
// resource file is read wherever a scene refers to it.
//
// Input: one or more entries, each
//   file name, NUL | uint32 little-endian byte count | the file's bytes
// The name is one of the data files below; the byte count of the last entry
// may exceed what is left (the file is then what is left). An input whose
// first entry is not of this form is not run.
//
// The script runtime starts once per process; each start loads the builder's
// assemblies into a new domain, as the player's script manager does. The
// assemblies are not replaced: their checks come before the persistent
// manager and have tests of their own.
//
// Seed mode: TORVU_WRITE_DATA_FOLDER_SEEDS=<folder> writes one entry per data
// file of the builder's folder (and one input of all of them) and exits.
//
// The engine prints each report of a damaged file to standard output; while
// an input runs, standard output goes nowhere (TORVU_FUZZ_VERBOSE=1 keeps it),
// so the fuzzer's own log stays readable.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Player/GarbageCollectSharedAssets.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerEntryPoints.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The files an input may replace, in the order the player reads them.
const char* const kDataFiles[] = {"mainData", "level0", "level1", "torvu default resources"};

struct Harness
{
    std::string root;
    std::string data;
    std::map<std::string, std::vector<char>> originals;
    std::vector<std::string> copies;
    bool scripts = false;
    bool graphicsStarted = false;
    int savedStdout = -1;
    int devNull = -1;
    bool verbose = false;
};

Harness& GetHarness()
{
    static Harness harness;
    return harness;
}

bool ReadWholeFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool WriteWholeFile(const std::string& path, const char* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void AppendEntry(std::vector<char>& out, const std::string& name, const std::vector<char>& bytes)
{
    out.insert(out.end(), name.begin(), name.end());
    out.push_back('\0');
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((size >> shift) & 0xFF));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

bool IsDataFile(const std::string& name)
{
    for (const char* known : kDataFiles)
    {
        if (name == known)
            return true;
    }
    return false;
}

// The entries of the input, later ones replacing earlier ones of the same
// name; false when the first entry is malformed.
bool ParseInput(const std::uint8_t* data, size_t size, std::map<std::string, std::vector<char>>& files)
{
    size_t at = 0;
    while (at < size)
    {
        const void* end = std::memchr(data + at, 0, size - at);
        if (end == nullptr)
            break;
        const size_t nameEnd = static_cast<const std::uint8_t*>(end) - data;
        const std::string name(reinterpret_cast<const char*>(data + at), nameEnd - at);
        if (!IsDataFile(name) || size - nameEnd - 1 < 4)
            break;
        const std::uint8_t* count = data + nameEnd + 1;
        const std::uint32_t stated =
            static_cast<std::uint32_t>(count[0]) | (static_cast<std::uint32_t>(count[1]) << 8) |
            (static_cast<std::uint32_t>(count[2]) << 16) | (static_cast<std::uint32_t>(count[3]) << 24);
        const size_t begin = nameEnd + 5;
        const size_t length = std::min<size_t>(stated, size - begin);
        files[name].assign(data + begin, data + begin + length);
        at = begin + length;
    }
    return !files.empty();
}

void WriteSeeds(const std::string& folder)
{
    std::vector<char> all;
    for (const char* name : kDataFiles)
    {
        std::vector<char> bytes;
        if (!ReadWholeFile(AppendPathName(TORVU_FUZZ_DATA_FOLDER, name), bytes))
        {
            std::fprintf(stderr, "cannot read the data file %s\n", name);
            std::exit(1);
        }
        std::vector<char> input;
        AppendEntry(input, name, bytes);
        AppendEntry(all, name, bytes);
        std::string seedName = name;
        for (char& c : seedName)
        {
            if (c == ' ')
                c = '-';
        }
        if (!WriteWholeFile(AppendPathName(folder, seedName), input.data(), input.size()))
            std::exit(1);
    }
    if (!WriteWholeFile(AppendPathName(folder, "all"), all.data(), all.size()))
        std::exit(1);
}

// Standard output goes nowhere while the engine runs (see the top).
void Quiet(bool on)
{
    Harness& harness = GetHarness();
    if (harness.verbose || harness.devNull < 0)
        return;
    std::fflush(stdout);
    if (on)
    {
        harness.savedStdout = dup(1);
        dup2(harness.devNull, 1);
    }
    else if (harness.savedStdout >= 0)
    {
        dup2(harness.savedStdout, 1);
        close(harness.savedStdout);
        harness.savedStdout = -1;
    }
}

void RegisterClasses()
{
    for (const ClassRegistrationList& list :
         {GetBaseClassesClasses(), GetGraphicsClasses(), GetFiltersClasses(), GetMiscClasses(), GetInputClasses(),
          GetMonoClasses(), GetShadersClasses(), GetCameraClasses(), GetEffectsClasses()})
        ForceIncludeClasses(list);
}

// Every object, manager slot, level and player switch back to before the
// start, so that each input starts the engine afresh.
void StopEngine()
{
    std::vector<int> ids;
    for (const auto& entry : Object::GetIDToPointerMap())
        ids.push_back(entry.first);
    // Game objects first: they take their components along.
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->GetClassID() == ClassID(GameObject))
        {
            object->SetIsPersistent(false);
            delete object;
        }
    }
    for (int id : ids)
        delete Object::IDToPointer(id);
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        GetManagerContext().m_SlotManagers[slot] = nullptr;
    delete GetPersistentManager();
    GetLevelLoading().Reset();
    gPlayerPause = false;
    gBeforeFirstFrame = true;
    gFrameStats.reset();
    gIsWorldPlaying = true;
}
} // namespace

// The script runtime keeps blocks of each unloaded domain for good; those are
// its own, not the engine's, and would end every run as leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

// Without a table of the suppressed blocks after every input's leak check.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("TORVU_WRITE_DATA_FOLDER_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }

    Harness& harness = GetHarness();
    const char* verbose = std::getenv("TORVU_FUZZ_VERBOSE");
    harness.verbose = verbose != nullptr && std::strcmp(verbose, "1") == 0;
    harness.devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);

    char rootTemplate[] = "/tmp/torvu-data-fuzz-XXXXXX";
    if (mkdtemp(rootTemplate) == nullptr)
    {
        std::perror("mkdtemp");
        std::exit(1);
    }
    harness.root = rootTemplate;
    harness.data = AppendPathName(harness.root, "Data");
    const std::string prefs = AppendPathName(harness.root, "prefs");
    if (mkdir(harness.data.c_str(), 0700) != 0 || mkdir(prefs.c_str(), 0700) != 0)
    {
        std::perror("mkdir");
        std::exit(1);
    }
    for (const char* name : kDataFiles)
    {
        std::vector<char>& bytes = harness.originals[name];
        if (!ReadWholeFile(AppendPathName(TORVU_FUZZ_DATA_FOLDER, name), bytes) ||
            !WriteWholeFile(AppendPathName(harness.data, name), bytes.data(), bytes.size()))
        {
            std::fprintf(stderr, "cannot copy the data file %s\n", name);
            std::exit(1);
        }
    }
    // The rest of the builder's folder (the assemblies and what is recorded
    // beside them) is copied as it is.
    bool assemblies = true;
    if (DIR* folder = opendir(TORVU_FUZZ_DATA_FOLDER))
    {
        while (const dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            const std::string source = AppendPathName(TORVU_FUZZ_DATA_FOLDER, name);
            struct stat status;
            if (IsDataFile(name) || stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            std::vector<char> bytes;
            const std::string copy = AppendPathName(harness.data, name);
            assemblies = assemblies && ReadWholeFile(source, bytes) && WriteWholeFile(copy, bytes.data(), bytes.size());
            harness.copies.push_back(copy);
        }
        closedir(folder);
    }
    PlayerPrefs::SetStoreFolder(prefs);

    Quiet(true);
    RegisterClasses();
    RegisterMonoModules();
    harness.scripts = assemblies && GetDefaultPlayerStartupSteps().initializeMono(harness.data, harness.data);
    // No graphics device: nothing compiles shaders or draws. The device's
    // capabilities are the player's, so that shaders choose their sub-shaders
    // as they do there.
    SetActivePlayerModules({});
    gGraphicsCaps.InitGLES();
    Quiet(false);
    if (!harness.scripts)
        std::fprintf(stderr, "DataFolderFuzzer: the script runtime did not start; scenes load without scripts\n");
    std::atexit(
        []
        {
            const std::string& root = GetHarness().root;
            for (const char* name : kDataFiles)
                unlink(AppendPathName(AppendPathName(root, "Data"), name).c_str());
            for (const std::string& copy : GetHarness().copies)
                unlink(copy.c_str());
            rmdir(AppendPathName(root, "Data").c_str());
            rmdir(AppendPathName(root, "prefs").c_str());
            rmdir(root.c_str());
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::map<std::string, std::vector<char>> files;
    if (!ParseInput(data, size, files))
        return 0;
    Harness& harness = GetHarness();
    for (const auto& file : files)
    {
        if (!WriteWholeFile(AppendPathName(harness.data, file.first), file.second.data(), file.second.size()))
            std::abort();
    }

    Quiet(true);
    bool started = PlayerInitEngineNoGraphics(harness.data, harness.root);
    if (started)
    {
        // The player makes the built-in scripts once, in its first graphics
        // start-up, with the persistent manager of that start; each later
        // start here has a new manager, so they are made again for it.
        if (harness.graphicsStarted)
            GetBuiltinResourceManager().RegisterBuiltinScripts();
        harness.graphicsStarted = true;
        started = PlayerInitEngineGraphics(false);
    }
    if (started)
    {
        PlayerLoadFirstLevel();
        // The other levels, each replacing the last, as a level change does.
        for (const char* level : {"level0", "level1"})
        {
            std::set<int> ids;
            GameReleaseLoadLevel(level, ids, true);
        }
    }
    StopEngine();
    Quiet(false);

    for (const auto& file : files)
    {
        const std::vector<char>& original = harness.originals[file.first];
        if (!WriteWholeFile(AppendPathName(harness.data, file.first), original.data(), original.size()))
            std::abort();
    }
    return 0;
}
