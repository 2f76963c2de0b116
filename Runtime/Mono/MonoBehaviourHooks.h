#pragma once

class Object;

// What the assembly load and the script assets need of script behaviours
// (class 114), installed by the behaviour class when it is linked in
// (Runtime/Utilities/Hooks.h). Each entry may be null; with no behaviours there
// is nothing to do.
struct MonoBehaviourHooks
{
    // Drops the behaviour's managed instance before the assemblies load.
    void (*releaseMonoInstance)(Object* behaviour);
    // Gives the behaviour a fresh managed instance after they loaded.
    void (*rebuildMonoInstance)(Object* behaviour);
    // A script asset is going away: every behaviour running it drops its
    // instance and keeps a backup of its field values.
    void (*scriptDestroyed)(int scriptInstanceID);
};
