#pragma once

#include <cstdint>

struct _MonoObject;
typedef struct _MonoObject MonoObject;

// The scripting runtime installs these (Runtime/Utilities/Hooks.h) so that an
// object can pin its managed wrapper and cut the wrapper's link to the native
// object when it dies. Until a runtime is installed no wrapper can be bound.
struct ManagedWrapperHooks
{
    // A pinned GC handle for the wrapper (never 0).
    uint32_t (*createPinnedHandle)(MonoObject* wrapper);
    void (*freeHandle)(uint32_t handle);
    // Clears the native-object pointer inside the wrapper; its instance ID stays.
    void (*clearNativePointer)(MonoObject* wrapper);
};
