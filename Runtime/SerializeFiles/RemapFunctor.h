#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Serialize/GenerateIDFunctor.h"

// Old instance ID -> new instance ID, ascending by old ID. Cloning walks it in
// that order, so copies are filled, remapped and awoken in source-ID order.
typedef std::map<std::int32_t, std::int32_t> InstanceIDRemap;

// What a remapping pass does with references the map does not settle.
enum RemapFlags
{
    kNoRemapFlags = 0,
    // An unmapped reference keeps its target only when the target belongs to
    // a file; one to an object made at run time is cleared.
    kClearReferencesToRuntimeObjects = 1 << 0,
    // References marked kClearReferenceOnRemapMask are cleared.
    kClearMarkedReferences = 1 << 2,
    // What cloning passes; bit 1 is tested by no rule.
    kCloneRemapFlags = 6
};

// Points references at the objects the map names. The rules, first match wins:
//   1. marked kClearReferenceOnRemapMask, with kClearMarkedReferences: 0
//   2. marked kDontRemapReferenceMask: unchanged
//   3. in the map: the mapped ID
//   4. marked kClearUnmappedReferenceMask: 0
//   5. with kClearReferencesToRuntimeObjects: unchanged when the target
//      belongs to a file, else 0
//   6. unchanged
// It never follows a reference, so objects that refer to each other in a
// cycle are each visited exactly once by the pass over them.
class RemapFunctor : public GenerateIDFunctor
{
public:
    RemapFunctor(const InstanceIDRemap& remap, int remapFlags);

    int GenerateInstanceID(int instanceID, int metaFlags) override;

private:
    const InstanceIDRemap& m_Remap;
    int m_RemapFlags;
};
