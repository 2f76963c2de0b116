/*
 * Tests finding transforms by slash-separated name paths. FindRelativeTransformWithPath starts at
 * a given transform and follows child names and "..", while FindActiveTransformWithPath starts
 * from the active game objects and therefore also depends on tags and activation. The tables
 * compare pointers rather than names, because the scene holds namesakes on purpose. No
 * notifications matter here, so the objects are created deaf.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Graphics/TransformTestSupport.h"

namespace transform_path_tests
{
namespace
{
// root
//   a          (first a, no children)
//   a          (second a)
//     b
//   ..x
//   x
//     y
struct PathScene
{
    // Owns the game objects behind the pointers below, which are valid as long as the scene is.
    HierarchyScope scope;
    Transform* root;
    Transform* firstA;
    Transform* secondA;
    Transform* b;
    Transform* dotName;
    Transform* x;
    Transform* y;

    PathScene()
    {
        root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
        // The order of creation is part of the test: this childless a comes first in the list of
        // root, so "a" finds it and "a/b" ends there.
        firstA = scope.Make("a", root, HierarchyScope::kDeaf);
        secondA = scope.Make("a", root, HierarchyScope::kDeaf);
        b = scope.Make("b", secondA, HierarchyScope::kDeaf);
        dotName = scope.Make("..x", root, HierarchyScope::kDeaf);
        x = scope.Make("x", root, HierarchyScope::kDeaf);
        y = scope.Make("y", x, HierarchyScope::kDeaf);
    }
};

// Used in failure messages, where the transform found or expected may be null.
std::string NameOf(Transform* transform)
{
    return transform != nullptr ? transform->GetName() : "null";
}
} // namespace

TEST(TransformPath, RelativeLookups)
{
    PathScene scene;
    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // A component has to match a whole name, case included: "X" and "xy" fail although x exists,
    // and "y" fails from root because it is a grandchild. "../../a" climbs from y over x to root
    // and then takes the first a.
    const Case cases[] = {
        {scene.root, "a", scene.firstA},
        {scene.root, "x", scene.x},
        {scene.root, "x/y", scene.y},
        {scene.secondA, "b", scene.b},
        {scene.root, "x/z", nullptr},
        {scene.root, "y", nullptr},
        {scene.root, "X", nullptr},
        {scene.root, "xy", nullptr},
        // The first namesake decides; the second a, which has the b, is not tried.
        {scene.root, "a/b", nullptr},
        // ".." is the father; "..name" is a plain child name.
        {scene.firstA, "..", scene.root},
        {scene.root, "..", nullptr},
        {scene.firstA, "../x", scene.x},
        {scene.y, "../../a", scene.firstA},
        {scene.root, "../x", nullptr},
        {scene.root, "..x", scene.dotName},
        {scene.x, "..x", nullptr},
        // After "a/" an empty component leaves "/root": looked up from the roots.
        {scene.root, "x//root", scene.root},
        {scene.root, "/root/x/y", scene.y},
        {scene.root, "/x", nullptr},
        {scene.root, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << NameOf(c.from) << ", path " << (c.path ? c.path : "(null)"));
        EXPECT_EQ(c.expected, FindRelativeTransformWithPath(*c.from, c.path))
            << "found " << NameOf(FindRelativeTransformWithPath(*c.from, c.path));
    }
}

TEST(TransformPath, ActiveLookups)
{
    PathScene scene;
    // A second root with a child x of its own, so "Cube/x" must not end at the x below root.
    Transform* cube = scene.scope.Make("Cube", nullptr, HierarchyScope::kDeaf);
    Transform* cubeChild = scene.scope.Make("x", cube, HierarchyScope::kDeaf);
    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // "Cubes/x" and "Cub/x" are one letter longer and shorter than Cube, which catches a
    // comparison by prefix. A trailing slash, as in "Cube/", finds nothing rather than Cube.
    const Case cases[] = {
        {"", nullptr},
        {"/", nullptr},
        {nullptr, nullptr},
        {"root", scene.root},
        {"/root", scene.root},
        {"root/x/y", scene.y},
        {"/root/x/y", scene.y},
        {"root/a/b", nullptr},
        // Not rooted: any active game object of that name, here the child of root.
        {"y", scene.y},
        {"/y", nullptr},
        {"Cube/x", cubeChild},
        {"Cubes/x", nullptr},
        {"Cub/x", nullptr},
        {"Cube/", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << (c.path ? c.path : "(null)"));
        EXPECT_EQ(c.expected, FindActiveTransformWithPath(c.path))
            << "found " << NameOf(FindActiveTransformWithPath(c.path));
    }
}

TEST(TransformPath, ARootedLookupOnlyAcceptsARoot)
{
    HierarchyScope scope;
    Transform* holder = scope.Make("holder", nullptr, HierarchyScope::kDeaf);
    Transform* nested = scope.Make("a", holder, HierarchyScope::kDeaf);
    // The leading slash demands a transform without a father, and the one a there is so far sits
    // below holder.
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("/a"));
    EXPECT_EQ(nested, FindActiveTransformWithPath("a"));

    Transform* root = scope.Make("a", nullptr, HierarchyScope::kDeaf);
    // The nested a was created earlier but does not shadow the root of the same name.
    EXPECT_EQ(root, FindActiveTransformWithPath("/a"));
}

TEST(TransformPath, TaggedGameObjectsAreSearchedFirst)
{
    HierarchyScope scope;
    Transform* untagged = scope.Make("t", nullptr, HierarchyScope::kDeaf);
    Transform* tagged = scope.Make("t", nullptr, HierarchyScope::kDeaf);
    // With no tag on either, the first one created is found. That fixes the starting order, so the
    // change after SetTag can be put down to the tag.
    EXPECT_EQ(untagged, FindActiveTransformWithPath("t"));

    tagged->GetGameObject().SetTag(5);
    EXPECT_EQ(tagged, FindActiveTransformWithPath("t"));
}

TEST(TransformPath, InactiveGameObjectsAreNotFound)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    Transform* child = scope.Make("child", root, HierarchyScope::kDeaf);
    ASSERT_EQ(child, FindActiveTransformWithPath("root/child"));

    // Root stays active, so this shows that the components after the first are checked for
    // activation too, and not just the starting object.
    child->GetGameObject().Deactivate();
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("root/child"));
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("child"));
    // The relative lookup does not care about activation.
    EXPECT_EQ(child, FindRelativeTransformWithPath(*root, "child"));

    root->GetGameObject().Deactivate();
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("root"));
}

TEST(TransformPath, AGameObjectWithoutTransformIsSkipped)
{
    HierarchyScope scope;
    // Made by hand before its namesake and given no transform, so a search that stopped at the
    // first matching name would return null.
    Torvu::GameObject* bare = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    bare->Reset();
    bare->SetName("same");
    Transform* withTransform = scope.Make("same", nullptr, HierarchyScope::kDeaf);
    EXPECT_EQ(withTransform, FindActiveTransformWithPath("same"));
    // The scope did not create this object and would not destroy it.
    DestroyObject(bare);
}

} // namespace transform_path_tests
