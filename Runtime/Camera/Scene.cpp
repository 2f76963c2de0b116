/*
 * Keeps the scene's renderers in a KD tree by world bounds and finds those a camera may see. A
 * RendererNode hangs on one tree node, found by descending while a child contains its bounds. Cull
 * walks the tree from node 0, skips subtrees by visibility data and frustum, passes the survivors
 * to a callback, then tests the intermediate renderers one by one. New trees from SetTrees or
 * Transfer must pass CheckTrees before AdoptTrees swaps them in and relinks the renderers.
 * Callbacks may touch the index during a cull, so m_CullDepth holds back tree swaps and node
 * moves, and walk cursors survive removals.
 */
#include "Runtime/Camera/Scene.h"

#include <utility>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kSceneSource = "Runtime/Camera/Scene";
// One bit for each of the six frustum planes: (1 << 6) - 1 = 63.
const uint32_t kAllPlanes = 63;

// An element of "m_VisibleData": stored as "SInt32", not "int".
struct StoredNodeIndex
{
    // Exists only so that SerializeTraits can be specialized for it; ToStored and FromStored
    // convert at the edge of Transfer, and the rest of the code works on plain int32_t.
    int32_t value;
};

const AABB kZeroBox(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));

std::vector<StoredNodeIndex> ToStored(const std::vector<int32_t>& indices)
{
    std::vector<StoredNodeIndex> stored(indices.size());
    for (size_t i = 0; i < indices.size(); i++)
        stored[i].value = indices[i];
    return stored;
}

std::vector<int32_t> FromStored(const std::vector<StoredNodeIndex>& stored)
{
    std::vector<int32_t> indices(stored.size());
    for (size_t i = 0; i < stored.size(); i++)
        indices[i] = stored[i].value;
    return indices;
}

// Child indices inside the array, and every node reached at most once from
// the nodes nobody points at: then the array is a forest without cycles, and
// walking it from any node ends.
template<class Node>
bool CheckTreeShape(const std::vector<Node>& nodes, const char* treeName, std::string& error)
{
    const size_t count = nodes.size();
    std::vector<uint8_t> hasParent(count, 0);
    for (size_t i = 0; i < count; i++)
    {
        for (int c = 0; c < 2; c++)
        {
            // Only -1 means "no child"; another negative value is refused below like an index past
            // the end.
            const int32_t child = nodes[i].children[c];
            if (child == -1)
                continue;
            if (child < 0 || static_cast<size_t>(child) >= count)
            {
                error = std::string(treeName) + " node " + std::to_string(i) + " has child index " +
                        std::to_string(child) + ", outside its " + std::to_string(count) + " nodes";
                return false;
            }
            if (static_cast<size_t>(child) == i)
            {
                error = std::string(treeName) + " node " + std::to_string(i) + " is its own child";
                return false;
            }
            // A second parent would make two paths to the same node, and CullTree would then
            // report its renderers twice.
            if (hasParent[child] != 0)
            {
                error =
                    std::string(treeName) + " node " + std::to_string(child) + " is reached twice (it is not a tree)";
                return false;
            }
            hasParent[child] = 1;
        }
    }
    // Node 0 must be parentless because Cull, ExtractVisibility and FindNode start their descent
    // there.
    if (count > 0 && hasParent[0] != 0)
    {
        error = std::string(treeName) + " root (node 0) is the child of another node (a cycle)";
        return false;
    }

    // With at most one parent per node, only nodes on a cycle are missed by
    // the walks from the parentless nodes.
    std::vector<uint8_t> reached(count, 0);
    // Shared by all the walks and empty between them. A node has at most one parent by now, so it
    // is pushed at most once and the loops end even when the array holds a cycle.
    std::vector<int32_t> stack;
    for (size_t root = 0; root < count; root++)
    {
        if (hasParent[root] != 0)
            continue;
        stack.push_back(static_cast<int32_t>(root));
        while (!stack.empty())
        {
            const int32_t index = stack.back();
            stack.pop_back();
            reached[index] = 1;
            for (int c = 0; c < 2; c++)
                if (nodes[index].children[c] != -1)
                    stack.push_back(nodes[index].children[c]);
        }
    }
    // For example, node 0 has no children, node 1 has child 2 and node 2 has child 1. No node has
    // two parents and the root has none, so the earlier checks pass, but only node 0 gets reached
    // and node 1 is reported here.
    for (size_t i = 0; i < count; i++)
    {
        if (reached[i] == 0)
        {
            error = std::string(treeName) + " node " + std::to_string(i) + " lies on a cycle";
            return false;
        }
    }
    return true;
}
} // namespace

// Passes the index on as basic data, without a field name of its own, so an element of the array
// is just a 4-byte number.
template<>
struct SerializeTraits<StoredNodeIndex> : SerializeTraitsBase<StoredNodeIndex>
{
    static const char* GetTypeString(const void* = nullptr) { return "SInt32"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(StoredNodeIndex& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data.value);
    }
};

// Carries the box and the child indices only; linked renderers are runtime state and are not
// transferred. The minimum size is six floats of bounds (24 bytes) plus two indices (8 bytes), 32
// in all.
template<>
struct SerializeTraits<KDTreeNode> : SerializeTraitsBase<KDTreeNode>
{
    static const char* GetTypeString(const void* = nullptr) { return "KDTreeNode"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 32; }

    template<class TransferFunction>
    static void Transfer(KDTreeNode& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.bounds, "m_Bounds");
        transfer.TransferWithTypeString(data.children[0], "m_Children[0]", "SInt32");
        transfer.TransferWithTypeString(data.children[1], "m_Children[1]", "SInt32");
    }
};

// Same layout as a KD tree node followed by the range in the visible-data array, 8 bytes more: 40.
// The children go by the type name "int" here and "SInt32" in the KD tree; these names are handed
// to the transfer, so the two are not interchangeable.
template<>
struct SerializeTraits<KDTreeVisibilityNode> : SerializeTraitsBase<KDTreeVisibilityNode>
{
    static const char* GetTypeString(const void* = nullptr) { return "KDTreeVisibilityNode"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 40; }

    template<class TransferFunction>
    static void Transfer(KDTreeVisibilityNode& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.bounds, "m_Bounds");
        transfer.TransferWithTypeString(data.children[0], "m_Children[0]", "int");
        transfer.TransferWithTypeString(data.children[1], "m_Children[1]", "int");
        transfer.TransferWithTypeString(data.visibleDataIndex, "m_VisibleDataIndex", "SInt32");
        transfer.TransferWithTypeString(data.visibleDataSize, "m_VisibleDataSize", "SInt32");
    }
};

// The link is given this node as its data, which is how a walk over a KD node's list gets back
// from a link to the RendererNode.
RendererNode::RendererNode()
    : bounds(kZeroBox)
    , slot(nullptr)
    , renderer(nullptr)
    , layer(0)
    , link(this)
{
}

KDTreeNode::KDTreeNode()
    : bounds(kZeroBox)
{
    children[0] = -1;
    children[1] = -1;
}

// The copy starts with an empty renderer list. A link sits in one list at a time, so copying a
// tree, as Transfer and SetTrees do, must not carry the renderers along.
KDTreeNode::KDTreeNode(const KDTreeNode& other)
    : bounds(other.bounds)
{
    children[0] = other.children[0];
    children[1] = other.children[1];
}

KDTreeNode& KDTreeNode::operator=(const KDTreeNode& other)
{
    // The renderers linked here stay: they are not part of the value.
    bounds = other.bounds;
    children[0] = other.children[0];
    children[1] = other.children[1];
    return *this;
}

// The empty range (0, 0) is valid even against an empty visible-data array, so a default node
// passes CheckTrees.
KDTreeVisibilityNode::KDTreeVisibilityNode()
    : bounds(kZeroBox)
    , visibleDataIndex(0)
    , visibleDataSize(0)
{
    children[0] = -1;
    children[1] = -1;
}

namespace Torvu
{

// The position of one running CullTree, held in that call's stack frame and chained through outer
// to the walks around it. next is the link to visit once the current callback returns; Unlink
// moves it on when that link leaves the list.
struct Scene::WalkCursor
{
    ListNode_* next;
    WalkCursor* outer;
};

// The tree starts with one childless node and CheckTrees refuses an empty one, so m_KDTree[0]
// exists at all times and FindNode has a node to return before anything is loaded.
Scene::Scene(ObjectCreationMode mode)
    : LevelGameManager(mode)
    , m_KDTree(1)
    , m_CullDepth(0)
    , m_WalkCursors(nullptr)
{
}

Scene::~Scene()
{
    ClearIntermediateRenderers();
    // The renderers own their nodes; they only leave the lists.
    for (KDTreeNode& node : m_KDTree)
        node.renderers.clear();
}

void Scene::AwakeFromLoad(AwakeFromLoadMode)
{
    // Loaded trees were checked as they were read (Transfer).
}

// Writing sends the live arrays; reading goes through AdoptLoadedTrees, which checks the three
// arrays together, because their indices refer to one another. That is why no array is adopted on
// its own as soon as it has been read.
template<class TransferFunction>
void Scene::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsReading())
    {
        // Read into copies, so that nothing unchecked reaches the index and a
        // field the data lacks keeps the current value.
        std::vector<KDTreeNode> kdTree(m_KDTree);
        std::vector<KDTreeVisibilityNode> visibilityTree(m_VisibilityKDTree);
        std::vector<StoredNodeIndex> visibleData(ToStored(m_VisibleData));
        transfer.Transfer(kdTree, "m_KDTree");
        transfer.Transfer(visibilityTree, "m_VisibilityKDTree");
        transfer.Transfer(visibleData, "m_VisibleData");
        std::vector<int32_t> indices(FromStored(visibleData));
        AdoptLoadedTrees(kdTree, visibilityTree, indices);
    }
    else
    {
        std::vector<StoredNodeIndex> visibleData(ToStored(m_VisibleData));
        transfer.Transfer(m_KDTree, "m_KDTree");
        transfer.Transfer(m_VisibilityKDTree, "m_VisibilityKDTree");
        transfer.Transfer(visibleData, "m_VisibleData");
    }
}

// Returns false with the first problem described in error. The walks below index the three arrays
// without bounds checks and rely on what is established here. An empty visibility tree is
// accepted, and Cull then works without visibility data; an empty KD tree is not.
bool Scene::CheckTrees(const std::vector<KDTreeNode>& kdTree, const std::vector<KDTreeVisibilityNode>& visibilityTree,
                       const std::vector<int32_t>& visibleData, std::string& error)
{
    if (kdTree.empty())
    {
        error = "the KD tree has no nodes";
        return false;
    }
    if (!CheckTreeShape(kdTree, "KD tree", error) || !CheckTreeShape(visibilityTree, "visibility tree", error))
        return false;

    // 64-bit sums, since two large 32-bit values could overflow and slip under the limit. With 7
    // entries, index 5 and size 3 give 8 > 7 and are refused, while index 7 with size 0 passes as
    // an empty range at the end.
    const int64_t dataSize = static_cast<int64_t>(visibleData.size());
    for (size_t i = 0; i < visibilityTree.size(); i++)
    {
        const int64_t index = visibilityTree[i].visibleDataIndex;
        const int64_t size = visibilityTree[i].visibleDataSize;
        if (index < 0 || size < 0)
        {
            error = "visibility tree node " + std::to_string(i) + " has a negative visible-data " +
                    (index < 0 ? "index (" + std::to_string(index) + ")" : "size (" + std::to_string(size) + ")");
            return false;
        }
        if (index + size > dataSize)
        {
            error = "visibility tree node " + std::to_string(i) + " lists visible-data entries " +
                    std::to_string(index) + " to " + std::to_string(index + size - 1) + ", outside the " +
                    std::to_string(dataSize) + " entries";
            return false;
        }
    }
    // The entries are used as indices into a byte array with one element per KD node, so an entry
    // outside the tree would write past its end.
    const int64_t kdCount = static_cast<int64_t>(kdTree.size());
    for (size_t i = 0; i < visibleData.size(); i++)
    {
        if (visibleData[i] < 0 || visibleData[i] >= kdCount)
        {
            error = "visible-data entry " + std::to_string(i) + " is " + std::to_string(visibleData[i]) +
                    ", not one of the " + std::to_string(kdCount) + " KD tree nodes";
            return false;
        }
    }
    return true;
}

// Replaces the whole index or, on false, leaves it as it was. Unlike loading, a refused tree has
// no fallback here: the caller keeps the current one.
bool Scene::SetTrees(const std::vector<KDTreeNode>& kdTree, const std::vector<KDTreeVisibilityNode>& visibilityTree,
                     const std::vector<int32_t>& visibleData)
{
    if (m_CullDepth != 0)
    {
        DebugStringToFile("The scene index can't be replaced while a cull walks it", 0, kSceneSource, 0, kError, this);
        return false;
    }
    std::string error;
    if (!CheckTrees(kdTree, visibilityTree, visibleData, error))
    {
        DebugStringToFile("Scene index refused: " + error, 0, kSceneSource, 0, kError, this);
        return false;
    }
    // AdoptTrees swaps its arguments with the members, so it needs copies of the caller's const
    // arrays.
    std::vector<KDTreeNode> kd(kdTree);
    std::vector<KDTreeVisibilityNode> visibility(visibilityTree);
    std::vector<int32_t> data(visibleData);
    AdoptTrees(kd, visibility, data);
    return true;
}

// Consumes its arguments. During a cull the current index stays; otherwise the scene ends up with
// a valid tree even if the data was bad.
void Scene::AdoptLoadedTrees(std::vector<KDTreeNode>& kdTree, std::vector<KDTreeVisibilityNode>& visibilityTree,
                             std::vector<int32_t>& visibleData)
{
    if (m_CullDepth != 0)
    {
        DebugStringToFile("The scene index can't be replaced while a cull walks it", 0, kSceneSource, 0, kError, this);
        return;
    }
    std::string error;
    if (!CheckTrees(kdTree, visibilityTree, visibleData, error))
    {
        // Every renderer then sits in the root and is tested directly.
        DebugStringToFile("Scene index refused: " + error +
                              "; the scene uses a single root node without visibility data",
                          0, kSceneSource, 0, kError, this);
        kdTree.assign(1, KDTreeNode());
        visibilityTree.clear();
        visibleData.clear();
    }
    AdoptTrees(kdTree, visibilityTree, visibleData);
}

// Expects trees that passed CheckTrees and no running cull. On return the arguments hold the
// previous trees, without the renderers.
void Scene::AdoptTrees(std::vector<KDTreeNode>& kdTree, std::vector<KDTreeVisibilityNode>& visibilityTree,
                       std::vector<int32_t>& visibleData)
{
    // Collected before the swap, because the relinking below changes the very lists this loop runs
    // over.
    std::vector<RendererNode*> placed;
    for (KDTreeNode& node : m_KDTree)
        for (ListNode<RendererNode>& link : node.renderers)
            placed.push_back(link.GetData());

    m_KDTree.swap(kdTree);
    m_VisibilityKDTree.swap(visibilityTree);
    m_VisibleData.swap(visibleData);

    // Uses the bounds stored in each node, so no renderer is called while the index is being
    // rebuilt. Every link has to leave the old lists here, as the old trees are destroyed by the
    // callers.
    for (RendererNode* node : placed)
        m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(node->link);
}

// The returned node belongs to the caller until it is given to RemoveFromSpatialIndex, which
// deletes it. The bounds must be filled in before FindNode is asked for a place.
RendererNode* Scene::AddIntoSpatialIndex(BaseRenderer* renderer)
{
    RendererNode* node = new RendererNode();
    renderer->GetWorldAABB(node->bounds);
    node->layer = renderer->GetLayer();
    node->renderer = renderer;
    m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(node->link);
    return node;
}

// The one way to take a link out while a cull may be running. Each active walk, nested ones
// included, whose next link is this one is advanced first; otherwise it would go on from a link
// that is no longer in the list.
void Scene::Unlink(RendererNode& node)
{
    for (WalkCursor* cursor = m_WalkCursors; cursor != nullptr; cursor = cursor->outer)
        if (cursor->next == &node.link)
            cursor->next = node.link.GetNext();
    node.link.RemoveFromList();
}

void Scene::RemoveFromSpatialIndex(RendererNode* node)
{
    if (node == nullptr)
        return;
    // The slot can outlive the node, so its pointer is cleared before the delete and the flag
    // tells its holder that the renderer has gone.
    if (node->slot != nullptr)
    {
        node->slot->node = nullptr;
        node->slot->flags |= SceneSlot::kLeftScene;
    }
    Unlink(*node);
    delete node;
}

// Refreshes the bounds at once but moves the node only outside a cull. False means that the node
// still hangs at its old place and the caller has to ask again later.
bool Scene::BoundingVolumeChanged(RendererNode* node)
{
    node->renderer->GetWorldAABB(node->bounds);
    if (node->slot != nullptr)
        node->slot->flags |= SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty;
    // Moving a link during a walk could make the same renderer turn up again further on, or not at
    // all.
    if (m_CullDepth != 0)
        return false;
    Unlink(*node);
    m_KDTree[FindNode(node->bounds, 0)].renderers.push_back(node->link);
    return true;
}

// Needs no relinking: the place in the tree depends on the bounds alone, and the culling loops
// read the layer from the node.
void Scene::LayerChanged(RendererNode* node)
{
    node->layer = node->renderer->GetLayer();
}

// Descends while a child fully contains the box and returns the last node reached. With children
// covering x from 0 to 5 and from 5 to 10, a box from 1 to 2 goes to the first, while one from 4
// to 6 fits neither and stays with the parent. The start node itself is not tested, so a box
// outside the whole tree ends up in the root. If both children contain the box, child 0 wins.
int Scene::FindNode(const AABB& bounds, int start) const
{
    if (start < 0 || static_cast<size_t>(start) >= m_KDTree.size())
        start = 0;
    int index = start;
    for (;;)
    {
        const KDTreeNode& node = m_KDTree[index];
        const int32_t first = node.children[0];
        const int32_t second = node.children[1];
        if (first != -1 && IsContainedInAABB(bounds, m_KDTree[first].bounds))
            index = first;
        else if (second != -1 && IsContainedInAABB(bounds, m_KDTree[second].bounds))
            index = second;
        else
            return index;
    }
}

// Sets the byte of each KD node listed on the paths whose boxes contain the position. The caller
// tests the root's box, and bits must have one element per KD node. Boxes may overlap, so both
// children can be followed. False means that no visited node listed anything, which Cull treats as
// "no data" and not as "nothing visible".
bool Scene::ExtractVisibility(const Vector3f& position, std::vector<uint8_t>& bits) const
{
    bool found = false;
    std::vector<int32_t> stack(1, 0);
    while (!stack.empty())
    {
        const KDTreeVisibilityNode& node = m_VisibilityKDTree[stack.back()];
        stack.pop_back();
        // Half-open range: index 4 with size 3 marks entries 4, 5 and 6.
        const int32_t end = node.visibleDataIndex + node.visibleDataSize;
        for (int32_t i = node.visibleDataIndex; i < end; i++)
            bits[m_VisibleData[i]] = 1;
        if (node.visibleDataSize > 0)
            found = true;
        for (int c = 1; c >= 0; c--)
        {
            const int32_t child = node.children[c];
            if (child != -1 && m_VisibilityKDTree[child].bounds.IsInside(position))
                stack.push_back(child);
        }
    }
    return found;
}

// Reports the tree's renderers that pass the layer mask and the frustum. planes is scratch space:
// its far plane is changed per layer, so callers pass a copy. bits may be null; if given, a child
// whose byte is 0 is dropped with its whole subtree. The root is walked without a box or
// visibility test, which keeps renderers that fit no child within reach.
void Scene::CullTree(CullCallback* callback, void* callbackData, Plane* planes, uint32_t cullingMask,
                     const float* layerDistances, const std::vector<uint8_t>* bits)
{
    // The callbacks may take renderers out of the index: the cursor keeps
    // the walk on the list even when the next renderer goes.
    WalkCursor cursor = {nullptr, m_WalkCursors};
    m_WalkCursors = &cursor;

    uint32_t outMask = 0;
    const float farDistance = planes[kFarPlane].distance;
    std::vector<int32_t> stack;
    stack.reserve(32);
    stack.push_back(0);
    while (!stack.empty())
    {
        // The reference stays good across the callbacks because the tree array isn't replaced
        // while m_CullDepth is above zero.
        KDTreeNode& node = m_KDTree[stack.back()];
        stack.pop_back();

        ListNode_* const end = node.renderers.end().GetLink();
        for (ListNode_* link = node.renderers.begin().GetLink(); link != end; link = cursor.next)
        {
            // Set before anything can skip or call back. After the callback link may already be
            // deleted, so the loop goes on from the cursor and doesn't touch link again.
            cursor.next = link->GetNext();
            RendererNode* rendererNode = static_cast<ListNode<RendererNode>*>(link)->GetData();
            const int layer = rendererNode->layer;
            // The range check must come before the shift and the layerDistances lookup, both of
            // which need a valid layer. Layer 3, for example, tests bit 1 << 3 = 8 of the mask.
            if (layer < 0 || layer >= kLayerCount || (cullingMask & (1U << layer)) == 0)
                continue;
            planes[kFarPlane].distance = layerDistances[layer];
            if (IntersectAABBFrustum(rendererNode->bounds, planes, kAllPlanes, outMask))
                callback(callbackData, rendererNode, planes, kAllPlanes, false);
        }
        // Children are tested with the camera's own far distance. Leaving the last layer's shorter
        // one in place could cut off a subtree that holds renderers of layers seen from farther
        // away.
        planes[kFarPlane].distance = farDistance;

        // Child 1 goes on the stack first so child 0's subtree is walked first.
        for (int c = 1; c >= 0; c--)
        {
            const int32_t child = node.children[c];
            if (child == -1 || (bits != nullptr && (*bits)[child] == 0))
                continue;
            if (IntersectAABBFrustum(m_KDTree[child].bounds, planes, kAllPlanes, outMask))
                stack.push_back(child);
        }
    }

    // The cursor is about to go out of scope, so it must leave the chain before Unlink can look at
    // it again.
    m_WalkCursors = cursor.outer;
}

// The same layer and frustum tests as in CullTree, but over a flat list with no tree or visibility
// data. The callback's last argument is true here, which tells intermediate renderers from those
// in the tree.
void Scene::CullIntermediates(const IntermediateList& list, CullCallback* callback, void* callbackData, Plane* planes,
                              uint32_t cullingMask, const float* layerDistances)
{
    uint32_t outMask = 0;
    const float farDistance = planes[kFarPlane].distance;
    // By index: a callback may add to the list.
    for (size_t i = 0; i < list.size(); i++)
    {
        IntermediateRenderer* renderer = list[i];
        // Entries can be null, and such places are passed over.
        if (renderer == nullptr)
            continue;
        RendererNode& node = renderer->GetNode();
        const int layer = node.layer;
        if (layer < 0 || layer >= kLayerCount || (cullingMask & (1U << layer)) == 0)
            continue;
        planes[kFarPlane].distance = layerDistances[layer];
        const bool visible = IntersectAABBFrustum(node.bounds, planes, kAllPlanes, outMask);
        if (visible)
            callback(callbackData, &node, planes, kAllPlanes, true);
        // Restored after each renderer, so the next list starts from the camera's distance again.
        planes[kFarPlane].distance = farDistance;
    }
}

void Scene::Cull(const Vector3f& cullPosition, CullCallback* callback, void* callbackData, const Plane* planes,
                 uint32_t cullingMask, const float* layerDistances, const IntermediateList* cameraIntermediates,
                 bool useVisibility)
{
    // Raised before any callback can run: from here on trees can't be swapped and nodes aren't
    // moved until the matching decrement at the end.
    m_CullDepth++;

    Plane cullPlanes[6];
    for (int i = 0; i < 6; i++)
        cullPlanes[i] = planes[i];

    // Without visibility data (or outside it, or with nothing listed on the
    // camera's path) every KD node may be seen.
    const std::vector<uint8_t>* bits = nullptr;
    std::vector<uint8_t> nestedBits;
    if (useVisibility && !m_VisibilityKDTree.empty() && m_VisibilityKDTree[0].bounds.IsInside(cullPosition))
    {
        // A cull started from a callback gets its own array, since the outer one is still reading
        // m_VisibleNodes. The outermost cull reuses the member and so keeps its allocation from
        // one call to the next.
        std::vector<uint8_t>& visible = m_CullDepth == 1 ? m_VisibleNodes : nestedBits;
        visible.assign(m_KDTree.size(), 0);
        if (ExtractVisibility(cullPosition, visible))
            bits = &visible;
    }

    CullTree(callback, callbackData, cullPlanes, cullingMask, layerDistances, bits);
    CullIntermediates(m_IntermediateRenderers, callback, callbackData, cullPlanes, cullingMask, layerDistances);
    if (cameraIntermediates != nullptr)
        CullIntermediates(*cameraIntermediates, callback, callbackData, cullPlanes, cullingMask, layerDistances);

    m_CullDepth--;
}

// Scans the renderers linked in the KD tree and compares materials by instance ID; intermediate
// renderers are not looked at. The cost grows with the number of renderers times their materials.
bool Scene::CheckForMaterialUsed(const Torvu::Material& material) const
{
    const int instanceID = material.GetInstanceID();
    for (const KDTreeNode& node : m_KDTree)
    {
        for (const ListNode<RendererNode>& link : node.renderers)
        {
            const BaseRenderer* renderer = link.GetData()->renderer;
            const int count = renderer->GetMaterialCount();
            for (int i = 0; i < count; i++)
                if (renderer->GetMaterial(i).GetInstanceID() == instanceID)
                    return true;
        }
    }
    return false;
}

void Scene::ClearIntermediateRenderers()
{
    ClearIntermediateRendererList(m_IntermediateRenderers);
}

Scene* GetScenePtr()
{
    return static_cast<Scene*>(GetManagerFromContext(ManagerContext::kScene));
}

// For callers that need a scene to exist; where there may be none, use GetScenePtr and test the
// result.
Scene& GetScene()
{
    Scene* scene = GetScenePtr();
    AssertIf(scene == nullptr);
    return *scene;
}

} // namespace Torvu

// The class list names the scene's force-include hook at global scope.
IMPLEMENT_CLASS_INTERNAL(Torvu::Scene, Scene, false, return new Torvu::Scene(mode);, nullptr, nullptr)
void ForceIncludeClass_Scene()
{
}
IMPLEMENT_OBJECT_SERIALIZE(Torvu::Scene)
