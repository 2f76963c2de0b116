#pragma once

#include <set>

#include "Runtime/SerializeFiles/RemapFunctor.h"

class Object;

// Copies and remaps objects through their own Transfer, so nothing here knows
// any class's fields. The byte copies themselves are WriteObjectToVector and
// ReadObjectFromVector (Runtime/BaseClasses/ObjectSerialization.h).

// Copies source's stored data into destination (an object of the same class)
// with references kept as raw instance IDs, then lets destination forget
// what a copy must not keep (ClearPropertiesForCloning), awakes it with
// kDefaultAwakeFromLoad and marks it dirty. Objects of different classes are
// refused.
void CopySerialized(Object& source, Object& destination);

// Passes every reference the object stores through a RemapFunctor over
// `remap` with `remapFlags`.
void RemapPPtrs(Object& object, const InstanceIDRemap& remap, int remapFlags);

// Adds the object itself and every object of its island to `ids`.
void CollectPPtrs(Object& object, std::set<int>& ids);

// Collects the object's island and, for each member not yet a key of `remap`
// (ascending by ID), produces an empty object of the same class with a fresh
// instance ID and enters old -> new. The copies are not filled.
void CollectAndProduceIsland(Object& object, InstanceIDRemap& remap);
