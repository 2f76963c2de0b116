#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/GenerateIDFunctor.h"

// Marks every object reachable from a set of roots by walking the references
// each object stores. As the functor of a reference walk it queues every
// reference it has not visited yet and leaves the reference unchanged.
class GarbageCollectorOld : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override;

    // Adds to `live` every root and everything reachable from the roots that
    // can be found (objects not in memory are loaded).
    void CollectWithRoots(const std::vector<int>& roots, std::set<int>& live);

private:
    std::set<int> m_Visited;
    std::set<int> m_Pending;
};

// The names of the shared-asset classes the sweep may free (derived classes
// included): "Texture", "Material" and "Mesh". Tests substitute their own.
std::vector<std::string>& GetSharedAssetClassNames();

// Deletes, without destroy messages, every loaded texture, material and mesh
// that came from a file and that nothing in the running scene, no script and
// nothing marked to survive refers to.
void PreloadAndGarbageCollectSharedAssets();
// The scripting API's unused-asset collection; the arguments are not used.
void GarbageCollectSharedAssets(bool unused1, bool unused2);
