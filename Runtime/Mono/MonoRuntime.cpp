#include "Runtime/Mono/MonoRuntime.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "Runtime/Mono/AssemblyDigests.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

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

// Whether the file's bytes may go to the runtime: an assembly of the data
// folder must match its recorded digest; files elsewhere (the runtime's own
// libraries) are the installation's business.
bool CheckAssemblyDigest(const std::string& path, const std::string& bytes, std::string& reason)
{
    namespace fs = std::filesystem;
    if (!gAssemblyDigests.IsPresent())
        return true;
    std::error_code error;
    const fs::path file(path);
    if (!fs::equivalent(file.parent_path(), gDigestFolder, error))
        return true;
    if (gAssemblyDigests.Check(file.filename().string(), bytes, reason))
        return true;
    // An assembly that is not the one recorded was most often compiled again
    // after the folder was built.
    if (!gAssemblyDigests.IsDamaged())
        reason += "; the data folder " + gDigestFolder + " is stale: rebuild it with torvu-databuilder " +
                  QuoteForShell(gDigestFolder);
    return false;
}

// Reads an assembly of the data folder whole and checks it against its digest;
// false with the reason otherwise.
bool ReadCheckedAssembly(const std::string& path, std::string& bytes, std::string& reason)
{
    const FileReadCheck check = CheckFileReadable(path);
    switch (check.problem)
    {
    case kFileReadable: break;
    case kFileMissing: reason = "the file does not exist"; return false;
    case kFileIsDirectory: reason = "it is a directory"; return false;
    case kFileNotRegular: reason = "it is not a regular file"; return false;
    default: reason = std::string("the file cannot be read (") + strerror(check.error) + ")"; return false;
    }
    if (!ReadStringFromFile(&bytes, path))
    {
        reason = "the file cannot be read";
        return false;
    }
    return CheckAssemblyDigest(path, bytes, reason);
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
    const std::string searchPath = runtimeDirectory + ":" + dataDirectory;
    mono_set_assemblies_path(searchPath.c_str());

    gTorvuEngineDLL = AppendPathName(dataDirectory, kEngineAssemblyName);
    gMonoDomainLoadDLL = AppendPathName(runtimeDirectory, kMonoDomainLoadAssemblyName);

    // A digest file that is there but cannot be trusted refuses every
    // assembly of the folder, the engine's included: nothing can run.
    std::error_code pathError;
    gDigestFolder = std::filesystem::absolute(dataDirectory, pathError).string();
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

    mono_add_internal_call("TorvuEngine.TorvuDomainLoad::RegisterDomainAndLoadAssemblies",
                           reinterpret_cast<const void*>(&RegisterDomainAndLoadAssemblies));
    if (void (*registerInternalCalls)() = GetHook(&InternalCallRegistrationHooks::registerInternalCalls))
        registerInternalCalls();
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

    const std::string booInData = AppendPathName(dataDirectory, "Boo.Lang.dll");
    if (mono_domain_assembly_open(domain, booInData.c_str()) == nullptr)
    {
        const std::string booInRuntime = AppendPathName(runtimeDirectory, "Boo.Lang.dll");
        mono_domain_assembly_open(domain, booInRuntime.c_str());
    }
    const std::string scriptLang = AppendPathName(dataDirectory, "TorvuScript.Lang.dll");
    mono_domain_assembly_open(domain, scriptLang.c_str());
}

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
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(&bytes[0], static_cast<uint32_t>(bytes.size()), 1, &status,
                                                           0, gTorvuEngineDLL.c_str());
    if (image == nullptr || status != MONO_IMAGE_OK)
    {
        printf_console("Failed loading assembly %s: the runtime does not accept it as an assembly\n",
                       gTorvuEngineDLL.c_str());
        if (image != nullptr)
            mono_image_close(image);
        return false;
    }
    mono_image_close(image);
    return true;
}

MonoAssembly* LoadAssemblyWrapper(const void* data, size_t size, const char* path)
{
    std::string fileData;
    if (data == nullptr)
    {
        const std::string absolutePath = PathToAbsolutePath(path);
        if (!ReadStringFromFile(&fileData, absolutePath))
            return nullptr;
        std::string reason;
        if (!CheckAssemblyDigest(absolutePath, fileData, reason))
        {
            printf_console("Failed loading assembly %s: %s\n", path, reason.c_str());
            return nullptr;
        }
        data = fileData.data();
        size = fileData.size();
    }

    // The image is named after the file so that the runtime finds the debug
    // symbols beside it; it keeps its own copy of the bytes.
    const std::string imageName = PathToAbsolutePath(path);
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(
        static_cast<char*>(const_cast<void*>(data)), static_cast<uint32_t>(size), 1, &status, 0, imageName.c_str());
    if (image == nullptr || status != MONO_IMAGE_OK)
    {
        printf_console("Failed loading assembly %s\n", path);
        return nullptr;
    }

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
