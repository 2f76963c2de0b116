/*
 * Duplicates an object with its whole island, using serialization to carry the state across. A
 * remap table from source ID to copy ID drives each step: CloneObjectImpl fills it with newly
 * produced objects, passes each source through a byte buffer into its copy and then redirects the
 * references. Activation and awaking are a separate pass over the same table, so whoever calls
 * CloneObjectImpl, or the InstantiateObject overload that takes a table, has to call
 * AwakeAndActivateClonedObjects afterwards.
 */
#include "Runtime/Graphics/CloneObject.h"

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"

namespace
{
const char kCloneSuffix[] = "(Clone)";

// Live, or read back by the persistent manager.
Object* FindObject(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

Torvu::GameObject* AsGameObject(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID(GameObject)))
        return nullptr;
    return static_cast<Torvu::GameObject*>(object);
}

void AppendCloneSuffixToName(Object& copy)
{
    // GetName may point into the very string SetName replaces.
    const std::string name = std::string(copy.GetName()) + kCloneSuffix;
    copy.SetName(name.c_str());
}

// A class that is neither a game object nor a component has no transform, and the caller then
// ignores the requested placement.
Transform* FindTransform(Object& copy)
{
    if (Torvu::GameObject* gameObject = AsGameObject(&copy))
        return gameObject->QueryComponent<Transform>();
    if (copy.IsDerivedFrom(ClassID(Component)))
        return static_cast<Torvu::Component&>(copy).QueryComponent<Transform>();
    return nullptr;
}

// CloneObjectImpl swaps the vector's entry for the copy, which is how the result comes back.
Object* CloneSingleRoot(Object& object, InstanceIDRemap& remap)
{
    std::vector<Object*> roots(1, &object);
    CloneObjectImpl(roots, remap);
    // A root whose class cannot be produced is left in place; never hand the
    // source out as its own copy.
    return roots[0] != &object ? roots[0] : nullptr;
}
} // namespace

void CloneObjectImpl(std::vector<Object*>& roots, InstanceIDRemap& remap)
{
    // All islands are produced before any references are redirected, so one root's island can
    // refer to another's and still end up pointing at the copy.
    for (size_t i = 0; i < roots.size(); i++)
    {
        if (roots[i] != nullptr)
            CollectAndProduceIsland(*roots[i], remap);
    }

    std::vector<std::uint8_t> buffer;
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        Object* source = FindObject(i->first);
        Object* copy = Object::IDToPointer(i->second);
        if (source == nullptr || copy == nullptr)
            continue;
        // Option word 0: references travel as instance IDs, and components
        // carry their game-object reference, which the remap then redirects.
        WriteObjectToVector(*source, buffer, 0);
        ReadObjectFromVector(*copy, buffer, 0);
    }

    // Has to follow the fill, because reading a source's data puts the source's references into
    // the copy. With 10 mapped to 50, a reference to 10 becomes 50.
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        if (Object* copy = Object::IDToPointer(i->second))
            RemapPPtrs(*copy, remap, kCloneRemapFlags);
    }

    // The copies read the sources' active flag; clearing it quietly makes the
    // final activation run in full for every copy.
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        if (Torvu::GameObject* gameObject = AsGameObject(Object::IDToPointer(i->second)))
            Torvu::ClearActiveBitHack(*gameObject);
    }

    for (size_t i = 0; i < roots.size(); i++)
    {
        if (roots[i] == nullptr)
            continue;
        // A root missing from the table keeps its source pointer; CloneSingleRoot tests for
        // exactly that.
        InstanceIDRemap::const_iterator found = remap.find(roots[i]->GetInstanceID());
        if (found != remap.end())
            roots[i] = Object::IDToPointer(found->second);
    }
}

// Every activation is finished before the first AwakeFromLoad. Copies are looked up by ID in each
// loop, so one that has ceased to exist in between is skipped.
void AwakeAndActivateClonedObjects(const InstanceIDRemap& remap)
{
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        if (Torvu::GameObject* gameObject = AsGameObject(Object::IDToPointer(i->second)))
            gameObject->Activate();
    }

    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        Object* copy = Object::IDToPointer(i->second);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        copy->SetDirty();
    }
}

Object* CloneObject(Object& object)
{
    InstanceIDRemap remap;
    Object* copy = CloneSingleRoot(object, remap);
    if (copy != nullptr)
        AppendCloneSuffixToName(*copy);
    // Runs even when the root has no copy, since the table may still hold copies of other objects
    // in its island.
    AwakeAndActivateClonedObjects(remap);
    return copy;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation, InstanceIDRemap& remap)
{
    Object* copy = CloneSingleRoot(object, remap);
    // Returns before naming or placing, but `remap` may already hold entries that the caller still
    // has to awake.
    if (copy == nullptr)
        return nullptr;
    Transform* transform = FindTransform(*copy);
    AppendCloneSuffixToName(*copy);
    if (transform != nullptr)
    {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return copy;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    InstanceIDRemap remap;
    Object* copy = InstantiateObject(object, position, rotation, remap);
    AwakeAndActivateClonedObjects(remap);
    return copy;
}
