/*
 * Resolves '/'-separated name paths to transforms, either downwards from a given transform or from
 * the manager's lists of game objects. The global search matches the first component against each
 * listed object and hands the remainder to the relative search, which recurses one component at a
 * time. A relative path with a leading '/' goes back to the global search. Only the global search
 * requires the result to be active.
 */
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// The first component runs up to the first '/' or the end.
const char* FindComponentEnd(const char* path)
{
    const char* end = std::strchr(path, '/');
    return end != nullptr ? end : path + std::strlen(path);
}

// A null result lets FindInActiveList go on to the next object, so a later namesake at this first
// level is still tried.
Transform* FindActiveTransformWithPathImpl(const char* path, Torvu::GameObject& go, bool isRooted)
{
    const char* name = go.GetName();
    const size_t nameLength = std::strlen(name);
    // A path shorter than the name already differs at its terminator, which keeps the read of
    // path[nameLength] inside the string.
    if (std::strncmp(path, name, nameLength) != 0)
        return nullptr;
    // "Cube" must not match the start of "Cubes/x".
    const char afterName = path[nameLength];
    if (afterName != '/' && afterName != '\0')
        return nullptr;

    Transform* transform = go.QueryComponent<Transform>();
    if (transform == nullptr)
        return nullptr;
    if (isRooted && transform->GetParent() != nullptr)
        return nullptr;

    if (afterName == '\0')
        return transform->IsActive() ? transform : nullptr;

    // The + 1 skips the '/': for "Cube/x" and an object "Cube", "x" is looked up below it.
    Transform* found = FindRelativeTransformWithPath(*transform, path + nameLength + 1);
    return found != nullptr && found->IsActive() ? found : nullptr;
}

Transform* FindInActiveList(Torvu::GameObjectList& list, const char* path, bool isRooted)
{
    for (Torvu::GameObjectList::iterator i = list.begin(); i != list.end(); ++i)
    {
        Torvu::GameObject* go = i->GetData();
        if (go == nullptr)
            continue;
        if (Transform* found = FindActiveTransformWithPathImpl(path, *go, isRooted))
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path)
{
    if (path == nullptr)
        return nullptr;
    // Also reached in mid-path: "a//b" leaves "/b" after "a", which restarts the search at the
    // roots.
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '/')
        {
            Transform* father = transform.GetParent();
            return father != nullptr ? FindRelativeTransformWithPath(*father, path + 3) : nullptr;
        }
        if (path[2] == '\0')
            return transform.GetParent();
        // "..name" is an ordinary child name.
    }

    // A trailing '/' leaves an empty component, which matches only a child with an empty name.
    const char* componentEnd = FindComponentEnd(path);
    const size_t componentLength = static_cast<size_t>(componentEnd - path);
    for (int i = 0; i < transform.GetChildrenCount(); i++)
    {
        Transform* child = transform.GetChildrenInternal()[i];
        if (child == nullptr)
            continue;
        const char* childName = child->GetName();
        // Comparing lengths first keeps memcmp within childName.
        if (std::strlen(childName) != componentLength || std::memcmp(childName, path, componentLength) != 0)
            continue;
        if (*componentEnd == '\0')
            return child;
        // Only the first namesake is followed.
        return FindRelativeTransformWithPath(*child, componentEnd + 1);
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool isRooted = false;
    if (path[0] == '/')
    {
        isRooted = true;
        path++;
    }
    // A lone "/" ends here too, with nothing left to match.
    if (path[0] == '\0')
        return nullptr;

    Torvu::GameObjectManager& manager = Torvu::GetGameObjectManager();
    if (Transform* found = FindInActiveList(manager.m_TaggedNodes, path, isRooted))
        return found;
    return FindInActiveList(manager.m_ActiveNodes, path, isRooted);
}
