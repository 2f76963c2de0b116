#include "Runtime/Mono/MonoRuntime.h"

#include <cstdlib>
#include <cstring>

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

MonoDomain* gRootDomain = nullptr;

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

    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Source locations ("(at file:line)") in managed stack traces.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    MonoDomain* domain = mono_jit_init_version(gMonoDomainLoadDLL.c_str(), kRuntimeVersion);
    if (domain == nullptr)
        return false;
    gRootDomain = domain;
    // The thread that starts the runtime is the engine's main thread; telling
    // the runtime lets finalizer-driven releases see whether they run there.
    mono_thread_set_main(mono_thread_current());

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

MonoAssembly* LoadAssemblyWrapper(const void* data, size_t size, const char* path)
{
    std::string fileData;
    if (data == nullptr)
    {
        if (!ReadStringFromFile(&fileData, PathToAbsolutePath(path)))
            return nullptr;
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
}
