/*
 * Clones objects and redirects their references by running each object's own transfer.
 * CollectAndProduceIsland fills a map from old IDs to empty counterparts, CopySerialized fills one
 * object from another, and RemapPPtrs then applies the map. The map has to be complete before
 * references are remapped, since copied data still names the originals.
 */
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/IDCollectorFunctor.h"
#include "Runtime/Utilities/LogAssert.h"

void CopySerialized(Object& source, Object& destination)
{
    // Another class's bytes would be read as this class's fields.
    AssertIfReturn(source.GetClassID() != destination.GetClassID());
    std::vector<std::uint8_t> buffer;
    WriteObjectToVector(source, buffer, 0);
    ReadObjectFromVector(destination, buffer, 0);
    // Comes before AwakeFromLoad, so that the copy awakes without the properties a clone must not
    // keep.
    destination.ClearPropertiesForCloning();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
    destination.SetDirty();
}

void RemapPPtrs(Object& object, const InstanceIDRemap& remap, int remapFlags)
{
    RemapFunctor functor(remap, remapFlags);
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(transfer);
}

void CollectPPtrs(Object& object, std::set<int>& ids)
{
    IDCollectorFunctor collector(ids);
    // Starting from the object's own ID puts the root through the same path as the references
    // found below it.
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}

void CollectAndProduceIsland(Object& object, InstanceIDRemap& remap)
{
    std::set<int> island;
    CollectPPtrs(object, island);
    for (std::set<int>::const_iterator i = island.begin(); i != island.end(); ++i)
    {
        // An ID already mapped keeps its target, so a caller can enter its own replacements
        // beforehand or build one map over several calls.
        if (remap.find(*i) != remap.end())
            continue;
        Object* original = Object::IDToPointer(*i);
        if (original == nullptr)
            original = ReadObjectFromPersistentManager(*i);
        if (original == nullptr)
            continue;
        // A class without a factory gets no copy; references to it then stay
        // as they are instead of pointing at nothing.
        Object* copy = Object::Produce(original->GetClassID(), 0, kCreateObjectDefault);
        if (copy == nullptr)
            continue;
        remap[*i] = copy->GetInstanceID();
    }
}
