/*
 * Holds the state shared by drawable things and handles their leaving the scene index.
 * DetachFromScene does the unlinking and reports whether a slot was held; RemoveFromScene uses
 * that answer to decide whether the renderer is told it became invisible.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer()
    : m_SceneNode(nullptr)
    , m_LightmapTilingOffset(1.0F, 1.0F, 0.0F, 0.0F)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_LightmapIndex(kNoLightmap)
{
}

BaseRenderer::~BaseRenderer()
{
}

bool BaseRenderer::IsVisibleInScene() const
{
    return m_SceneNode != nullptr && m_SceneNode->slot != nullptr;
}

bool BaseRenderer::DetachFromScene()
{
    if (m_SceneNode == nullptr)
        return false;
    // Read first, because the node must not be touched once it has been removed or deleted.
    const bool heldSlot = m_SceneNode->slot != nullptr;
    if (Torvu::Scene* scene = Torvu::GetScenePtr())
        scene->RemoveFromSpatialIndex(m_SceneNode);
    else
    {
        // The scene went first (a level change): it already unlinked the
        // node, which is the renderer's to delete.
        if (m_SceneNode->slot != nullptr)
        {
            // The slot stays behind when the node is deleted, so its pointer back is cleared.
            m_SceneNode->slot->node = nullptr;
            m_SceneNode->slot->flags |= SceneSlot::kLeftScene;
        }
        delete m_SceneNode;
    }
    m_SceneNode = nullptr;
    return heldSlot;
}

void BaseRenderer::RemoveFromScene()
{
    if (DetachFromScene())
        RendererBecameInvisible();
}

int BaseRenderer::GetLightmapIndexInt() const
{
    // Widens the stored byte: 255 comes back as -1, 254 as 254.
    return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex;
}

void BaseRenderer::SetLightmapIndexInt(int index)
{
    if (index >= -1 && index < kNoLightmap)
    {
        m_LightmapIndex = static_cast<uint8_t>(index == -1 ? static_cast<int>(kNoLightmap) : index);
        return;
    }
    m_LightmapIndex = kNoLightmap;
    DebugStringToFile("Lightmap index must be less than 256", 0, "Runtime/Camera/BaseRenderer", 69, kError);
}
