/*
 * Frees loaded shared assets by mark and sweep. The mark starts from the root objects and has each
 * object it reaches pass its stored references to the collector, which queues the ones not yet
 * visited until none are left. The sweep then goes through the listed classes and deletes the
 * file-backed objects that the mark did not reach.
 */
#include "Runtime/Player/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

int GarbageCollectorOld::GenerateInstanceID(int instanceID, int)
{
    // Zero is the null reference. Leaving out visited IDs is what ends the walk on cycles: with A
    // -> B -> A, B's reference back to A queues nothing.
    if (instanceID != 0 && m_Visited.find(instanceID) == m_Visited.end())
        m_Pending.insert(instanceID);
    return instanceID;
}

void GarbageCollectorOld::CollectWithRoots(const std::vector<int>& roots, std::set<int>& live)
{
    m_Pending.insert(roots.begin(), roots.end());
    m_Pending.erase(0);
    while (!m_Pending.empty())
    {
        const int instanceID = *m_Pending.begin();
        m_Pending.erase(m_Pending.begin());
        // An ID that resolves to no object is dropped here and does not reach `live`.
        Object* object = PPtr<Object>(instanceID);
        if (object == nullptr)
            continue;
        // Marked before its references are walked, so an object that refers to itself is not
        // queued again.
        if (!m_Visited.insert(instanceID).second)
            continue;
        RemapPPtrTransfer transfer(0);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
        live.insert(instanceID);
    }
}

std::vector<std::string>& GetSharedAssetClassNames()
{
    static std::vector<std::string> names = {"Texture", "Material", "Mesh"};
    return names;
}

void PreloadAndGarbageCollectSharedAssets()
{
    // The script mapper holds every shader by name; it must not keep them all alive.
    const Object* scriptMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    std::vector<int> roots;
    const Object::IDToPointerMap& objects = Object::GetIDToPointerMap();
    for (Object::IDToPointerMap::const_iterator i = objects.begin(); i != objects.end(); ++i)
    {
        const Object* object = i->second;
        if (object == scriptMapper)
            continue;
        // Nothing could bring these back from a file, or they must stay, or they are scripts; what
        // they refer to stays with them.
        if (!object->IsPersistent() || (object->GetHideFlags() & kDontSave) != 0 ||
            object->IsDerivedFrom(ClassID(MonoBehaviour)))
            roots.push_back(i->first);
    }

    std::set<int> live;
    GarbageCollectorOld collector;
    collector.CollectWithRoots(roots, live);

    std::vector<std::string>& classNames = GetSharedAssetClassNames();
    for (size_t c = 0; c < classNames.size(); c++)
    {
        const int classID = Object::StringToClassID(classNames[c]);
        if (classID == -1)
            continue;
        std::vector<int> candidates;
        Object::FindAllDerivedObjects(classID, &candidates);
        for (size_t i = 0; i < candidates.size(); i++)
        {
            // Looked up by ID because a delete earlier in this loop may have taken the candidate
            // with it.
            Object* object = Object::IDToPointer(candidates[i]);
            if (object == nullptr || live.count(candidates[i]) != 0)
                continue;
            if (!object->IsPersistent() || (object->GetHideFlags() & kDontSave) != 0)
                continue;
            delete object;
        }
    }
}

void GarbageCollectSharedAssets(bool, bool)
{
    PreloadAndGarbageCollectSharedAssets();
}
