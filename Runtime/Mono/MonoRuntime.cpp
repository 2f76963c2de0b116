#include "Runtime/Mono/MonoRuntime.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "Runtime/Mono/AssemblyDigests.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Service.h"

// Exported by the runtime's library but not declared in its public headers.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* optimizations);

const char* const kMonoDomainLoadAssemblyName = "TorvuDomainLoad.exe";
const char* const kEngineAssemblyName = "TorvuEngine.dll";
const char* const kEngineNameSpace = "TorvuEngine";
const char* const kEditorNameSpace = "TorvuEditor";

char* gAssemblyPaths[3] = {nullptr, nullptr, nullptr};
std::string gTorvuEngineDLL;
std::string gMonoDomainLoadDLL;
MonoDomain* gCreatedDomain = nullptr;

namespace
{
// The runtime's own files (class libraries and configuration) are those of
// the system installation; the data folder only holds the engine's and the
// game's assemblies.
const char* const kRuntimeAssemblyDirectory = "/usr/lib";
const char* const kRuntimeConfigDirectory = "/etc";
const char* const kRuntimeVersion = "v4.0.30319";
const char* const kThreadSuspendVariable = "MONO_THREADS_SUSPEND";

MonoDomain* gRootDomain = nullptr;

// The thread that started the runtime; read from the finalizer thread too.
std::thread::id gMainThread;
std::atomic<bool> gMainThreadKnown(false);

// The digests of the data folder's assemblies and that folder, made absolute
// when the runtime starts.
AssemblyDigests gAssemblyDigests;
std::string gDigestFolder;

// `text` as one word of a shell command.
std::string QuoteForShell(const std::string& text)
{
    if (!text.empty() &&
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@=") ==
            std::string::npos)
        return text;
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The images of the data folder's assemblies are named under this path, which
// cannot exist ("/dev/null" is no folder). The runtime opens files named after
// an image by itself: its debug symbols, a native image, the assemblies it
// references from beside it. None of those may reach the runtime behind the
// digest check, nor make it wait in the open of a named pipe; the engine
// reads them instead (LoadAssemblyWrapper, LoadFromDataFolder).
const char* const kDataImageFolder = "/dev/null";

// The largest assembly or symbol file read whole.
const std::int64_t kMaxAssemblyFileSize = 256 * 1024 * 1024;

const char* const kMissingFile = "the file does not exist";

bool IsInDataFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    if (gDigestFolder.empty())
        return false;
    std::error_code error;
    return fs::equivalent(fs::path(path).parent_path(), gDigestFolder, error);
}

// Whether the file's bytes may go to the runtime: an assembly of the data
// folder must match its recorded digest; files elsewhere (the runtime's own
// libraries) are the installation's business.
bool CheckAssemblyDigest(const std::string& path, const std::string& bytes, std::string& reason)
{
    if (!gAssemblyDigests.IsPresent() || !IsInDataFolder(path))
        return true;
    if (gAssemblyDigests.Check(std::filesystem::path(path).filename().string(), bytes, reason))
        return true;
    // An assembly that is not the one recorded was most often compiled again
    // after the folder was built.
    if (!gAssemblyDigests.IsDamaged())
        reason += "; the data folder " + gDigestFolder + " is stale: rebuild it with torvu-databuilder " +
                  QuoteForShell(gDigestFolder);
    return false;
}

// Reads an assembly (or its debug symbols) whole, when it is a regular file of
// a sane size, and checks it against its digest; false with the reason
// otherwise. Never blocks.
bool ReadCheckedAssembly(const std::string& path, std::string& bytes, std::string& reason)
{
    const FileReadCheck check = CheckFileReadable(path);
    switch (check.problem)
    {
    case kFileReadable: break;
    case kFileMissing: reason = kMissingFile; return false;
    case kFileIsDirectory: reason = "it is a directory"; return false;
    case kFileNotRegular: reason = "it is not a regular file"; return false;
    default: reason = std::string("the file cannot be read (") + strerror(check.error) + ")"; return false;
    }
    if (check.size > kMaxAssemblyFileSize)
    {
        reason = "the file is too large (" + std::to_string(check.size) + " bytes)";
        return false;
    }
    if (!ReadStringFromFile(&bytes, path) || static_cast<std::int64_t>(bytes.size()) > kMaxAssemblyFileSize)
    {
        reason = "the file cannot be read";
        return false;
    }
    return CheckAssemblyDigest(path, bytes, reason);
}

// Hands the runtime the debug symbols beside an assembly of the data folder,
// before the assembly is loaded (the load would otherwise look for them by
// the image's name). Symbols that cannot be used are named and left out: the
// assembly runs without source lines in its stack traces.
void OpenCheckedDebugSymbols(MonoImage* image, const std::string& assemblyPath, const char* shownPath)
{
    const std::string path = assemblyPath + ".mdb";
    std::string bytes;
    std::string reason;
    if (!ReadCheckedAssembly(path, bytes, reason))
    {
        if (reason != kMissingFile)
            printf_console("Failed loading the debug symbols %s.mdb: %s\n", shownPath, reason.c_str());
        return;
    }
    mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
}

// A name a referenced assembly may have: a plain file name, nothing that
// leaves the folder.
bool IsPlainAssemblyName(const char* name)
{
    if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr)
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// The runtime asks here first for every assembly it loads by name (the
// references of a script assembly among them). One that the data folder
// holds is read and checked like any other of its assemblies; a refused one
// stays unloaded, and the runtime looks for the name only among its own
// libraries.
MonoAssembly* LoadFromDataFolder(MonoAssemblyName* name, char** /*assembliesPath*/, void* /*userData*/)
{
    const char* simpleName = mono_assembly_name_get_name(name);
    if (!IsPlainAssemblyName(simpleName) || gAssemblyPaths[1] == nullptr)
        return nullptr;
    if (MonoAssembly* loaded = mono_assembly_loaded(name))
        return loaded;
    for (const char* extension : {".dll", ".exe"})
    {
        const std::string path = AppendPathName(gAssemblyPaths[1], std::string(simpleName) + extension);
        if (CheckFileReadable(path).problem == kFileMissing)
            continue;
        return LoadAssemblyWrapper(nullptr, 0, path.c_str());
    }
    return nullptr;
}

void FreeAssemblyPaths()
{
    for (int i = 0; i < 2; i++)
    {
        std::free(gAssemblyPaths[i]);
        gAssemblyPaths[i] = nullptr;
    }
}
} // namespace

bool InitializeMonoFromMain(const std::string& runtimeDirectory, const std::string& dataDirectory)
{
    // The runtime cannot be started twice in one process.
    if (gRootDomain != nullptr)
        return true;

    mono_set_dirs(kRuntimeAssemblyDirectory, kRuntimeConfigDirectory);
    // Without the system configuration, number formatting in managed code throws.
    mono_config_parse(nullptr);

    FreeAssemblyPaths();
    gAssemblyPaths[0] = strdup(runtimeDirectory.c_str());
    gAssemblyPaths[1] = strdup(dataDirectory.c_str());
    gAssemblyPaths[2] = nullptr;

    gTorvuEngineDLL = AppendPathName(dataDirectory, kEngineAssemblyName);
    gMonoDomainLoadDLL = AppendPathName(runtimeDirectory, kMonoDomainLoadAssemblyName);

    // A digest file that is there but cannot be trusted refuses every
    // assembly of the folder, the engine's included: nothing can run.
    std::error_code pathError;
    gDigestFolder = std::filesystem::absolute(dataDirectory, pathError).string();
    // The runtime searches its own libraries by name; the data folder's
    // assemblies reach it through LoadFromDataFolder alone.
    if (!std::filesystem::equivalent(runtimeDirectory, dataDirectory, pathError))
        mono_set_assemblies_path(runtimeDirectory.c_str());
    std::string digestError;
    if (!gAssemblyDigests.Load(dataDirectory, digestError))
    {
        printf_console("Failed reading the assembly digests: %s\n", digestError.c_str());
        return false;
    }
    // The runtime only names the root domain after the domain-load assembly
    // and does not read it; a damaged one is refused all the same, as it
    // shows the folder is not the one that was built.
    if (IsFileCreated(gMonoDomainLoadDLL))
    {
        std::string bytes;
        std::string reason;
        if (!ReadCheckedAssembly(gMonoDomainLoadDLL, bytes, reason))
        {
            printf_console("Failed loading assembly %s: %s\n", gMonoDomainLoadDLL.c_str(), reason.c_str());
            return false;
        }
    }

    // Threads stop for the collector by signal. The runtime's default (hybrid
    // suspend) copies the thread's native stack at every return from managed
    // code into native code, which doubled the cost of each script call and
    // each internal call. A choice made in the environment wins; ours is taken
    // out again once the runtime has read it, so that programs the player
    // starts see the environment it was given.
    const bool chooseSuspend = getenv(kThreadSuspendVariable) == nullptr;
    if (chooseSuspend)
        setenv(kThreadSuspendVariable, "preemptive", 1);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Source locations ("(at file:line)") in managed stack traces.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    MonoDomain* domain = mono_jit_init_version(gMonoDomainLoadDLL.c_str(), kRuntimeVersion);
    if (chooseSuspend)
        unsetenv(kThreadSuspendVariable);
    if (domain == nullptr)
        return false;
    gRootDomain = domain;
    // The thread that starts the runtime is the engine's main thread. It is
    // recorded here rather than through the runtime's own main-thread call,
    // which takes the collector's lock from the blocking state and aborts
    // start-up when the finalizer thread holds that lock at the moment.
    gMainThread = std::this_thread::get_id();
    gMainThreadKnown.store(true);

    InstallManagedWrapperHooks();
    static bool preloadHookInstalled = false;
    if (!preloadHookInstalled)
        mono_install_assembly_preload_hook(&LoadFromDataFolder, nullptr);
    preloadHookInstalled = true;

    mono_add_internal_call("TorvuEngine.TorvuDomainLoad::RegisterDomainAndLoadAssemblies",
                           reinterpret_cast<const void*>(&RegisterDomainAndLoadAssemblies));
    GetService<InternalCallRegistration>().RegisterInternalCalls();
    return true;
}

bool IsMonoInitialized()
{
    return gRootDomain != nullptr;
}

bool IsMonoMainThread()
{
    return gMainThreadKnown.load() && gMainThread == std::this_thread::get_id();
}

void RegisterDomainAndLoadAssemblies(int unused)
{
    gCreatedDomain = mono_domain_get();
}

void LoadReferencedDLLs()
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return;
    const std::string runtimeDirectory = gAssemblyPaths[0] ? gAssemblyPaths[0] : "";
    const std::string dataDirectory = gAssemblyPaths[1] ? gAssemblyPaths[1] : "";

    // Through the checked loader: a copy in the data folder must be listed in
    // its digests like any other assembly there.
    struct Library
    {
        const char* name;
        bool alsoInRuntimeDirectory;
    };
    const Library libraries[] = {{"Boo.Lang.dll", true}, {"TorvuScript.Lang.dll", false}};
    std::error_code error;
    const bool oneDirectory = std::filesystem::equivalent(runtimeDirectory, dataDirectory, error);
    for (const Library& library : libraries)
    {
        std::vector<std::string> directories = {dataDirectory};
        if (library.alsoInRuntimeDirectory && !oneDirectory)
            directories.push_back(runtimeDirectory);
        for (const std::string& directory : directories)
        {
            if (directory.empty())
                continue;
            const std::string path = AppendPathName(directory, library.name);
            if (CheckFileReadable(path).problem == kFileMissing)
                continue;
            if (LoadAssemblyWrapper(nullptr, 0, path.c_str()) != nullptr)
                break;
        }
    }
}

namespace
{
// The engine's classes that the image does not define, read from its type
// table without loading any class.
std::vector<std::string> MissingEngineClasses(MonoImage* image)
{
    std::set<std::string> defined;
    const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    const int rows = table != nullptr ? mono_table_info_get_rows(table) : 0;
    for (int i = 0; i < rows; i++)
    {
        uint32_t columns[MONO_TYPEDEF_SIZE];
        mono_metadata_decode_row(table, i, columns, MONO_TYPEDEF_SIZE);
        const char* nameSpace = mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAMESPACE]);
        if (nameSpace != nullptr && std::strcmp(nameSpace, kEngineNameSpace) == 0)
            defined.insert(mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAME]));
    }
    std::vector<std::string> missing;
    for (size_t i = 0; i < kEngineClassNameCount; i++)
    {
        if (defined.count(kEngineClassNames[i]) == 0)
            missing.push_back(kEngineClassNames[i]);
    }
    return missing;
}

std::string DescribeMissingClasses(const std::vector<std::string>& missing)
{
    const size_t kNamed = 3;
    std::string text = "it lacks " + std::to_string(missing.size()) + " of the engine's " +
                       std::to_string(kEngineClassNameCount) + " classes (";
    for (size_t i = 0; i < missing.size() && i < kNamed; i++)
        text += (i != 0 ? ", " : "") + std::string(kEngineNameSpace) + "." + missing[i];
    if (missing.size() > kNamed)
        text += ", ...";
    return text + ")";
}
} // namespace

bool CheckEngineAssembly()
{
    std::string bytes;
    std::string reason;
    if (!ReadCheckedAssembly(gTorvuEngineDLL, bytes, reason))
    {
        printf_console("Failed loading assembly %s: %s\n", gTorvuEngineDLL.c_str(), reason.c_str());
        return false;
    }
    // The runtime's own first look at the image: headers and metadata tables.
    const std::string imageName =
        AppendPathName(kDataImageFolder, std::filesystem::path(gTorvuEngineDLL).filename().string());
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(&bytes[0], static_cast<uint32_t>(bytes.size()), 1, &status,
                                                           0, imageName.c_str());
    if (image == nullptr || status != MONO_IMAGE_OK)
    {
        printf_console("Failed loading assembly %s: the runtime does not accept it as an assembly\n",
                       gTorvuEngineDLL.c_str());
        if (image != nullptr)
            mono_image_close(image);
        return false;
    }
    // Any assembly opens as an image; only the engine's gives scripts an
    // engine to talk to.
    const std::vector<std::string> missing = MissingEngineClasses(image);
    mono_image_close(image);
    if (!missing.empty())
    {
        printf_console("Failed loading assembly %s: %s\n", gTorvuEngineDLL.c_str(),
                       DescribeMissingClasses(missing).c_str());
        return false;
    }
    return true;
}

MonoAssembly* LoadAssemblyWrapper(const void* data, size_t size, const char* path)
{
    const std::string absolutePath = PathToAbsolutePath(path);
    const bool inDataFolder = IsInDataFolder(absolutePath);
    std::string fileData;
    if (data == nullptr)
    {
        std::string reason;
        if (!ReadCheckedAssembly(absolutePath, fileData, reason))
        {
            // A missing file, or an unreadable one elsewhere, is the caller's to report.
            if (inDataFolder && reason != kMissingFile)
                printf_console("Failed loading assembly %s: %s\n", path, reason.c_str());
            return nullptr;
        }
        data = fileData.data();
        size = fileData.size();
    }

    // The image is named after the file, but an image of the data folder under
    // kDataImageFolder: its debug symbols are handed over here instead.
    const std::string imageName =
        inDataFolder ? AppendPathName(kDataImageFolder, std::filesystem::path(absolutePath).filename().string())
                     : absolutePath;
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(
        static_cast<char*>(const_cast<void*>(data)), static_cast<uint32_t>(size), 1, &status, 0, imageName.c_str());
    if (image == nullptr || status != MONO_IMAGE_OK)
    {
        printf_console("Failed loading assembly %s\n", path);
        return nullptr;
    }
    if (inDataFolder)
        OpenCheckedDebugSymbols(image, absolutePath, path);

    MonoAssembly* assembly = mono_assembly_load_from_full(image, imageName.c_str(), &status, 0);
    if (assembly == nullptr || status != MONO_IMAGE_OK)
    {
        printf_console("Failed loading assembly %s\n", path);
        return nullptr;
    }
    return assembly;
}

void DoUnloadDomain(MonoDomain* domain)
{
    // The root domain is the only domain, and it lives as long as the runtime.
}

void CollectScriptHeap()
{
    if (!IsMonoInitialized())
        return;
    mono_gc_collect(mono_gc_max_generation());
}

void CleanupMono()
{
    MonoManager::FreeRegisterInternalCalls();
    RegisterLogPreprocessor(nullptr);
    DoUnloadDomain(mono_domain_get());
    if (gRootDomain != nullptr)
    {
        UninstallManagedWrapperHooks();
        mono_jit_cleanup(gRootDomain);
        gRootDomain = nullptr;
    }
    FreeAssemblyPaths();
    gAssemblyDigests.Clear();
}
