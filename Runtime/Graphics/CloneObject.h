#pragma once

#include <vector>

#include "Runtime/SerializeFiles/RemapFunctor.h"

class Object;
struct Quaternionf;
struct Vector3f;

// Duplicating objects at run time. A clone is the source object's island (the
// objects its strong references reach: a game object's components, a
// transform's children, ...), copied through the objects' own Transfer, with
// the references inside the island pointing at the copies and references to
// anything outside left as they were.
//
// The steps, each over the remap table in ascending source ID:
//   CloneObjectImpl               produce, fill, remap; game objects inactive
//   (InstantiateObject places the copy here, before anything awakes)
//   AwakeAndActivateClonedObjects activate game objects, then awake every copy

// The copy of the object (null when its class cannot be produced), named
// after it with "(Clone)" appended, activated and awoken.
Object* CloneObject(Object& object);

// The same, with the copy's transform placed at a world position and
// rotation first (a component's: its game object's transform).
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);

// Copies, names and places, filling `remap`; awakes and activates nothing.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation,
                          InstanceIDRemap& remap);

// Copies the islands of several roots into one table; each non-null entry of
// `roots` is replaced by its copy. The copied game objects are left inactive
// without any component having been told.
void CloneObjectImpl(std::vector<Object*>& roots, InstanceIDRemap& remap);

// Activates every copied game object (so their components get Activate,
// whatever the source's active flag was), then clears each copy's hide flags,
// awakes it with kDefaultAwakeFromLoad and marks it dirty.
void AwakeAndActivateClonedObjects(const InstanceIDRemap& remap);
