#pragma once

class AABB;
namespace Torvu
{
class GameObject;
}

// The bounds of a game object: its renderer's when the renderer has bounds
// (attached to an active game object and visible), else its mesh filter's
// mesh's, else a zero box and false. The renderer's part goes through the
// MeshRenderers service.
bool CalculateLocalAABB(Torvu::GameObject& go, AABB* result);
bool CalculateWorldAABB(Torvu::GameObject& go, AABB* result);
AABB CalculateWorldAABB(Torvu::GameObject& go);
