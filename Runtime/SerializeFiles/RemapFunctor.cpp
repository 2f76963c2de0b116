/*
 * Decides what one reference becomes in a remapping pass. Marks on the reference are tested before
 * the map lookup, and the pass's own flags settle what the map leaves open.
 */
#include "Runtime/SerializeFiles/RemapFunctor.h"

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/PersistentManager.h"

// The map is held by reference, so it must outlive the functor.
RemapFunctor::RemapFunctor(const InstanceIDRemap& remap, int remapFlags)
    : m_Remap(remap)
    , m_RemapFlags(remapFlags)
{
}

int RemapFunctor::GenerateInstanceID(int instanceID, int metaFlags)
{
    if ((metaFlags & kClearReferenceOnRemapMask) != 0 && (m_RemapFlags & kClearMarkedReferences) != 0)
        return 0;
    if ((metaFlags & kDontRemapReferenceMask) != 0)
        return instanceID;

    InstanceIDRemap::const_iterator found = m_Remap.find(instanceID);
    if (found != m_Remap.end())
        return found->second;

    if ((metaFlags & kClearUnmappedReferenceMask) != 0)
        return 0;

    // Cloning passes 6, which lacks bit 0, so its references that get here stay unchanged.
    if ((m_RemapFlags & kClearReferencesToRuntimeObjects) != 0)
    {
        PersistentManager* manager = GetPersistentManager();
        if (manager != nullptr && !manager->GetPathName(instanceID).empty())
            return instanceID;
        return 0;
    }
    return instanceID;
}
