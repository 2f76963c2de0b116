#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class BaseRenderer;
class IntermediateRenderer;
class Plane;
struct SceneSlot;
namespace Torvu
{
class Material;
}

// A renderer's entry in the scene index.
struct RendererNode
{
    RendererNode();

    AABB bounds;     // world bounds
    SceneSlot* slot; // null while no camera sees the renderer
    BaseRenderer* renderer;
    int layer; // 0 to 31
    ListNode<RendererNode> link;
};

typedef List<ListNode<RendererNode>> RendererNodeList;

struct KDTreeNode
{
    KDTreeNode();
    KDTreeNode(const KDTreeNode& other); // a copy starts with an empty list
    KDTreeNode& operator=(const KDTreeNode& other);

    AABB bounds;         // "m_Bounds"
    int32_t children[2]; // "m_Children[0]", "m_Children[1]"; -1 for none
    RendererNodeList renderers;
};

struct KDTreeVisibilityNode
{
    KDTreeVisibilityNode(); // no children, an empty range

    AABB bounds;              // "m_Bounds": a region of camera positions
    int32_t children[2];      // "m_Children[0]", "m_Children[1]"; -1 for none
    int32_t visibleDataIndex; // "m_VisibleDataIndex"
    int32_t visibleDataSize;  // "m_VisibleDataSize"
};

namespace Torvu
{

// The level's spatial index of renderers: a KD tree of boxes that comes with
// the level and never changes shape; every renderer sits in the deepest node
// whose box holds its world bounds. An optional visibility tree tells, for a
// camera position, which KD nodes can be seen at all. Also keeps the
// scene-wide one-frame renderers.
class Scene : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(Scene, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef void CullCallback(void* data, RendererNode* node, const Plane* planes, unsigned long planeMask,
                              bool intermediate);
    typedef std::vector<IntermediateRenderer*> IntermediateList;

    // Layers with a far distance of their own, and the far plane's index
    // among the six frustum planes.
    static const int kLayerCount = 32;
    static const int kFarPlane = 5;

    explicit Scene(ObjectCreationMode mode);
    virtual ~Scene();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    RendererNode* AddIntoSpatialIndex(BaseRenderer* renderer);
    void RemoveFromSpatialIndex(RendererNode* node);
    // False while a cull runs: the bounds change but the node stays put.
    bool BoundingVolumeChanged(RendererNode* node);
    void LayerChanged(RendererNode* node);
    int FindNode(const AABB& bounds, int start) const;

    // planes: six frustum planes, the far plane last. layerDistances: per
    // layer, the distance term of that layer's far plane.
    void Cull(const Vector3f& cullPosition, CullCallback* callback, void* callbackData, const Plane* planes,
              uint32_t cullingMask, const float* layerDistances, const IntermediateList* cameraIntermediates,
              bool useVisibility);

    bool CheckForMaterialUsed(const Torvu::Material& material) const;

    IntermediateList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers();

    // Replaces the trees (tools and tests); the renderers in the index are
    // placed anew. A tree that breaks the index's rules is refused with false
    // and an error naming the fault, and leaves the scene as it was.
    bool SetTrees(const std::vector<KDTreeNode>& kdTree, const std::vector<KDTreeVisibilityNode>& visibilityTree,
                  const std::vector<int32_t>& visibleData);
    const std::vector<KDTreeNode>& GetKDTree() const { return m_KDTree; }
    const std::vector<KDTreeVisibilityNode>& GetVisibilityTree() const { return m_VisibilityKDTree; }
    const std::vector<int32_t>& GetVisibleData() const { return m_VisibleData; }
    int GetCullDepth() const { return m_CullDepth; }

    // The rules every pair of trees must keep before the cull walks them:
    // at least one KD node; child indices -1 or inside their own array; each
    // tree a tree (no node reached twice, no cycles); visible-data ranges
    // inside the visible data; visible-data entries KD-node indices. On a
    // fault, false with `error` describing it.
    static bool CheckTrees(const std::vector<KDTreeNode>& kdTree,
                           const std::vector<KDTreeVisibilityNode>& visibilityTree,
                           const std::vector<int32_t>& visibleData, std::string& error);

private:
    struct WalkCursor;
    void AdoptTrees(std::vector<KDTreeNode>& kdTree, std::vector<KDTreeVisibilityNode>& visibilityTree,
                    std::vector<int32_t>& visibleData);
    void AdoptLoadedTrees(std::vector<KDTreeNode>& kdTree, std::vector<KDTreeVisibilityNode>& visibilityTree,
                          std::vector<int32_t>& visibleData);
    void Unlink(RendererNode& node);
    bool ExtractVisibility(const Vector3f& position, std::vector<uint8_t>& bits) const;
    void CullTree(CullCallback* callback, void* callbackData, Plane* planes, uint32_t cullingMask,
                  const float* layerDistances, const std::vector<uint8_t>* bits);
    void CullIntermediates(const IntermediateList& list, CullCallback* callback, void* callbackData, Plane* planes,
                           uint32_t cullingMask, const float* layerDistances);

    IntermediateList m_IntermediateRenderers;
    std::vector<KDTreeNode> m_KDTree;                     // "m_KDTree"
    std::vector<KDTreeVisibilityNode> m_VisibilityKDTree; // "m_VisibilityKDTree"
    std::vector<int32_t> m_VisibleData;                   // "m_VisibleData"
    int m_CullDepth;
    // The list positions of the culls in progress, innermost first: a
    // renderer that leaves the index from a callback moves them past itself.
    WalkCursor* m_WalkCursors;
    std::vector<uint8_t> m_VisibleNodes; // scratch of the outermost cull
};

// The loaded level's scene (manager slot 17); null when there is none.
Scene* GetScenePtr();
Scene& GetScene();

} // namespace Torvu
