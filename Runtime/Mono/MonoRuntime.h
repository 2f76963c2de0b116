#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

// Bringing the embedded runtime up and down. Everything here runs on the main
// thread, once per process: the runtime cannot be started a second time.

// The domain is named after it; it is never run.
extern const char* const kMonoDomainLoadAssemblyName; // "TorvuDomainLoad.exe"
extern const char* const kEngineAssemblyName;         // "TorvuEngine.dll"
// Namespaces of the engine's and the editor's managed classes.
extern const char* const kEngineNameSpace; // "TorvuEngine"
extern const char* const kEditorNameSpace; // "TorvuEditor"

// The runtime directory and the data directory, then null. Owned here. The
// runtime searches only the runtime directory by itself (and not even that
// when it is the data directory); assemblies of the data folder reach it
// through the engine's checked loader, by path or by name.
extern char* gAssemblyPaths[3];
// Full path of the engine assembly inside the data directory.
extern std::string gTorvuEngineDLL;
// Full path of the domain-load assembly inside the runtime directory; the root
// domain is created under this name.
extern std::string gMonoDomainLoadDLL;
// The domain recorded by the domain loader (which the player never runs).
extern MonoDomain* gCreatedDomain;

// The internal calls of the engine API are registered by the bindings layer,
// which sits above this library: it hands its registration function over here
// before the runtime starts (InstallInternalCallRegistration in
// Runtime/Export/RegisterInternalCalls.h). It runs the twelve registration
// tables in their fixed order. A service (Runtime/Utilities/Service.h):
// without the bindings layer (tests of the runtime alone) only the runtime's
// own calls are registered.
class InternalCallRegistration
{
public:
    virtual ~InternalCallRegistration() = default;
    virtual void RegisterInternalCalls() {}
};

// Called from main before anything else touches the runtime. In the
// ahead-of-time build it switches the runtime to ahead-of-time-only mode and
// registers the statically compiled modules; in the everyday (JIT) build it
// does nothing.
void RegisterMonoModules();
// Ahead-of-time build only: registers one more compiled module (the record
// `mono_aot_module_<Name>_info` that the compiler emits), after
// RegisterMonoModules and before InitializeMonoFromMain. Test hosts use it for
// their own assemblies.
void RegisterExtraMonoModule(void* moduleInfo);
// True when the build runs on ahead-of-time compiled modules only.
bool IsMonoAotOnlyBuild();

// Points the runtime at the data folder, creates the root domain and registers
// the internal calls. False (nothing registered) when the domain cannot be made,
// and, with a message, when the data folder's assembly digests (AssemblyDigests.h)
// cannot be read or refuse its "TorvuDomainLoad.exe".
bool InitializeMonoFromMain(const std::string& runtimeDirectory, const std::string& dataDirectory);

// Whether the data folder's engine assembly can be loaded: the file is there
// and readable, matches its recorded digest, the runtime opens it as an image
// and it defines the engine classes native code looks up (kEngineClassNames).
// Prints "Failed loading assembly <path>: <reason>" otherwise. The player's
// start-up fails without it.
bool CheckEngineAssembly();

// Native side of "TorvuEngine.TorvuDomainLoad::RegisterDomainAndLoadAssemblies".
void RegisterDomainAndLoadAssemblies(int unused);

// Loads the script language's runtime libraries ("Boo.Lang.dll" from the data
// directory or the runtime directory, "TorvuScript.Lang.dll" from the data
// directory) through LoadAssemblyWrapper. A missing one is silent.
void LoadReferencedDLLs();

// The loaded assembly, or null. Without data the file at path is read whole.
// A missing file, or an unreadable one outside the data folder, gives null
// silently. A file of the data folder that is not a regular file, is not
// listed in its digests or does not match its digest prints
// "Failed loading assembly <path>: <reason>" and never reaches the runtime; a
// file the runtime rejects prints "Failed loading assembly <path>". An
// assembly of the data folder gets its debug symbols ("<path>.mdb") under the
// same checks; symbols that fail them print
// "Failed loading the debug symbols <path>.mdb: <reason>" and are left out.
MonoAssembly* LoadAssemblyWrapper(const void* data, size_t size, const char* path);

// Nothing for null or the root domain, the only domain there is.
void DoUnloadDomain(MonoDomain* domain);

// Shuts the runtime down; nothing managed may be touched afterwards.
void CleanupMono();

// True between a successful InitializeMonoFromMain and CleanupMono.
bool IsMonoInitialized();

// True on the thread that started the runtime (the engine's main thread);
// finalizer-driven releases use it to tell whether they may act at once.
bool IsMonoMainThread();

// A full collection of the script heap (every generation); nothing while the
// runtime is not running. A level load ends with one.
void CollectScriptHeap();
