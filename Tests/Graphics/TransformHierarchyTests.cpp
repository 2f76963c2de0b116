/*
 * Builds small transform trees and checks how they link up, what goes when a node is destroyed,
 * and how CheckConsistency mends damaged links. The trees come from a HierarchyScope, whose Make
 * attaches the new transform to its father and then empties the shared change log, so a test
 * starts with no leftover lines. Destroyed objects are asked about by instance ID, because their
 * pointers dangle afterwards. The repair tests first damage child lists or father pointers through
 * the internal accessors, then watch the error output through a LogCapture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Graphics/TransformTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace transform_hierarchy_tests
{
namespace
{
typedef std::vector<std::string> Lines;

// Resolves the ID instead of touching a pointer, so it can be asked about an object that has
// already been destroyed.
bool IsAlive(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}
} // namespace

TEST(TransformHierarchy, RootDepthAndAncestry)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* a = scope.Make("a", root);
    Transform* a1 = scope.Make("a1", a);
    Transform* b = scope.Make("b", root);

    EXPECT_EQ(root, root->GetRoot());
    EXPECT_EQ(root, a1->GetRoot());
    EXPECT_EQ(0, GetTransformDepth(*root));
    EXPECT_EQ(1, GetTransformDepth(*b));
    EXPECT_EQ(2, GetTransformDepth(*a1));

    struct Case
    {
        Transform* transform;
        Transform* parent;
        bool expected;
    };
    // The first entry is the transform being tested, the second its supposed ancestor. {a1, root}
    // holds across two levels, {a, a1} fails because the relation does not run downwards, and {a1,
    // a1} holds because a transform counts as below itself.
    const Case cases[] = {
        {a1, a1, true}, {a1, a, true},    {a1, root, true}, {a, a1, false},
        {a1, b, false}, {root, a, false}, {b, a, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsChildOrSameTransform(*c.transform, *c.parent))
            << c.transform->GetName() << " below " << c.parent->GetName();
}

TEST(TransformHierarchy, ChildrenKeepTheOrderTheyWereAttachedIn)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* first = scope.Make("first", root);
    Transform* second = scope.Make("second", root);
    Transform* third = scope.Make("third", root);
    Transform* stranger = scope.Make("stranger");

    ASSERT_EQ(3, root->GetChildrenCount());
    EXPECT_EQ(first, &root->GetChild(0));
    EXPECT_EQ(second, &root->GetChild(1));
    EXPECT_EQ(third, &root->GetChild(2));
    // Find hands back an iterator into the child list: second sits at index 1, while a transform
    // that is no child yields end().
    EXPECT_EQ(root->begin() + 1, root->Find(second));
    EXPECT_EQ(root->end(), root->Find(stranger));
    EXPECT_EQ(root, second->GetParent());
}

TEST(TransformHierarchy, DestroyingAGameObjectTakesItsSubtreeLastChildFirst)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* a = scope.Make("a", root);
    scope.Make("a1", a);
    scope.Make("a2", a);
    Transform* b = scope.Make("b", root);
    scope.Make("b1", b);
    std::vector<int> ids;
    for (Transform* t : {root, a, b})
        ids.push_back(t->GetGameObject().GetInstanceID());

    DestroyObject(&root->GetGameObject());
    // The lines are written by the recorders' destructors. A father's line comes before those of
    // its children, and children go from the back of the list: b with b1 first, then a, whose a2
    // precedes a1.
    EXPECT_EQ(Lines({"destroy root", "destroy b", "destroy b1", "destroy a", "destroy a2", "destroy a1"}),
              TransformChangeRecorder::Log());
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id));
}

TEST(TransformHierarchy, DestroyingAChildUnlinksItFromItsFather)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* first = scope.Make("first", root);
    Transform* second = scope.Make("second", root);
    // Attaching the two children has already touched root. Without this reset the non-zero check
    // at the end would prove nothing about the destruction.
    root->ClearDirtyMarksInternal();

    DestroyObject(&first->GetGameObject());
    ASSERT_EQ(1, root->GetChildrenCount());
    EXPECT_EQ(second, &root->GetChild(0));
    EXPECT_NE(0, root->GetDirtyMarks());
}

TEST(TransformHierarchy, APersistentTransformLeavesItsChildrenAndFatherAlone)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    Transform* t = scope.Make("t", father);
    Transform* child = scope.Make("child", t);
    const int childGameObject = child->GetGameObject().GetInstanceID();

    Torvu::GameObject& go = t->GetGameObject();
    // Taken off its game object so that the transform can be destroyed alone, with the game object
    // left in place.
    go.RemoveComponent(t);
    t->SetIsPersistent(true);
    DestroyObject(t);

    EXPECT_TRUE(IsAlive(childGameObject));
    // The entry is still counted although the transform behind it is gone: a persistent transform
    // skips the unlinking that an ordinary one does.
    EXPECT_EQ(1, father->GetChildrenCount());
    // The rest of the file would be unloaded too; unhook what is left by hand.
    father->GetChildrenInternal().clear();
    // The scope still destroys both remaining game objects when the test ends, and until this line
    // the child's father pointer refers to the destroyed t.
    child->SetFatherInternal(nullptr);
}

TEST(TransformHierarchy, DestructionEndsOnEntriesThatDoNotUnlinkThemselves)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* kept = scope.Make("kept", root);
    // A child entry that names an object that cannot be loaded, and one whose
    // transform believes it has no father: neither unlinks itself when destroyed.
    ImmediatePtr<Transform> missing;
    missing.SetInstanceID(-1000000);
    root->GetChildrenInternal().push_back(missing);
    Transform* stray = scope.Make("stray");
    root->GetChildrenInternal().push_back(ImmediatePtr<Transform>(stray));
    const int keptGameObject = kept->GetGameObject().GetInstanceID();
    const int strayGameObject = stray->GetGameObject().GetInstanceID();

    // The list now holds kept, missing, stray. A loop that waited for the children to remove their
    // own entries would not get past the last two, so the destruction has to make progress by
    // itself.
    DestroyObject(&root->GetGameObject());
    EXPECT_FALSE(IsAlive(keptGameObject));
    EXPECT_FALSE(IsAlive(strayGameObject));
}

TEST(TransformHierarchy, AChildListedTwiceLeavesNoStaleEntryBehind)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* twice = scope.Make("twice", root);
    Transform* other = scope.Make("other", root);
    // Goes round SetParent, so the list becomes twice, other, twice while the child has one father
    // pointer.
    root->GetChildrenInternal().push_back(ImmediatePtr<Transform>(twice));
    ASSERT_EQ(3, root->GetChildrenCount());

    DestroyObject(&twice->GetGameObject());
    // Both entries of the destroyed child are gone, 3 - 2 = 1. Removing just the first match would
    // leave a dangling entry behind other.
    ASSERT_EQ(1, root->GetChildrenCount());
    EXPECT_EQ(other, &root->GetChild(0));

    // Re-parenting drops every entry too.
    root->GetChildrenInternal().push_back(ImmediatePtr<Transform>(other));
    ASSERT_TRUE(other->SetParent(nullptr, Transform::kWorldPositionStays));
    EXPECT_EQ(0, root->GetChildrenCount());
}

TEST(TransformHierarchy, AChildWithoutGameObjectIsDestroyedItself)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    // A child transform without a game object has nothing to destroy it by.
    Transform* orphan = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    orphan->Reset();
    const int orphanID = orphan->GetInstanceID();
    // The scope tracks the game objects it made and knows nothing of this transform, so the
    // destruction of root is what has to clean it up.
    ASSERT_TRUE(orphan->SetParent(root, 0));

    DestroyObject(&root->GetGameObject());
    EXPECT_FALSE(IsAlive(orphanID));
}

TEST(TransformHierarchy, AChildThatOutlivesItsFatherBecomesARoot)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    Transform* child = scope.Make("child", root, HierarchyScope::kDeaf);
    const int childID = child->GetInstanceID();
    // A game object still owned by a file leaves its components alive.
    child->GetGameObject().SetIsPersistent(true);

    DestroyObject(&root->GetGameObject());
    // The child survives the game objects, and its father pointer must have been reset, since root
    // no longer exists.
    ASSERT_EQ(child, Object::IDToPointer(childID));
    EXPECT_EQ(nullptr, child->GetParent());

    // The scope destroys game objects, not bare transforms, so the survivor is detached and
    // destroyed here by hand.
    child->SetGameObject(nullptr);
    DestroyObject(child);
}

// ---------------------------------------------------------------------------
// Repair after loading

TEST(TransformCheckConsistency, DropsAnUnloadableChildBetweenTwoValidOnes)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* first = scope.Make("first", root);
    Transform* last = scope.Make("last", root);
    Transform::TransformComList& children = root->GetChildrenInternal();
    ImmediatePtr<Transform> missing;
    missing.SetInstanceID(-1000000);
    // Inserted at index 1, so that a valid child on either side shows that the repair neither
    // stops early nor skips the entry after the removed one.
    children.insert(children.begin() + 1, missing);
    LogCapture log;

    root->CheckConsistency();
    ASSERT_EQ(2, root->GetChildrenCount());
    EXPECT_EQ(first, &root->GetChild(0));
    EXPECT_EQ(last, &root->GetChild(1));
    EXPECT_EQ(1, log.CountExact("CheckConsistency: Transform child cant be loaded", kError)) << log.Dump();
    ASSERT_EQ(1u, log.Count());
    // The error points at the father, as the missing child has no object that could serve as
    // context.
    EXPECT_EQ(root, log.Entries()[0].context);
}

TEST(TransformCheckConsistency, DropsAChildThatBelongsToAnotherFather)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* otherFather = scope.Make("other");
    Transform* foreign = scope.Make("foreign", otherFather);
    Transform* own = scope.Make("own", root);
    // The list becomes foreign, own, foreign, although foreign names otherFather as its father.
    // Bad entries at both ends test removal at the first and at the last position.
    root->GetChildrenInternal().insert(root->GetChildrenInternal().begin(), ImmediatePtr<Transform>(foreign));
    root->GetChildrenInternal().push_back(ImmediatePtr<Transform>(foreign));
    LogCapture log;

    root->CheckConsistency();
    ASSERT_EQ(1, root->GetChildrenCount());
    EXPECT_EQ(own, &root->GetChild(0));
    // One error per dropped entry, hence two for the same child, and here the context is the child
    // itself.
    EXPECT_EQ(2, log.CountExact("CheckConsistency: Transform child has another father", kError)) << log.Dump();
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(foreign, entry.context);
    // The child's real father keeps its entry; the repair touches the list of root alone.
    EXPECT_EQ(1, otherFather->GetChildrenCount());
}

TEST(TransformCheckConsistency, RestoresTheFathersMissingEntry)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* listed = scope.Make("listed", root);
    Transform* unlisted = scope.Make("unlisted", root);
    // Drops the entry of unlisted while its father pointer still names root, which is the
    // half-broken link to be mended.
    root->GetChildrenInternal().erase(root->GetChildrenInternal().begin() + 1);
    LogCapture log;

    // The repair runs from the child's side: unlisted is appended to the list of its father, and
    // listed, already present, is not added a second time. Neither call logs anything.
    unlisted->CheckConsistency();
    listed->CheckConsistency();
    ASSERT_EQ(2, root->GetChildrenCount());
    EXPECT_EQ(listed, &root->GetChild(0));
    EXPECT_EQ(unlisted, &root->GetChild(1));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(TransformCheckConsistency, BreaksAFatherChainThatLoopsBack)
{
    HierarchyScope scope;
    Transform* self = scope.Make("self", nullptr, HierarchyScope::kDeaf);
    // The shortest loop is a transform that is its own father. The longer one below runs a -> b ->
    // a, with each also listed as the other's child.
    self->SetFatherInternal(self);
    Transform* a = scope.Make("a", nullptr, HierarchyScope::kDeaf);
    Transform* b = scope.Make("b", nullptr, HierarchyScope::kDeaf);
    a->SetFatherInternal(b);
    b->SetFatherInternal(a);
    b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
    a->GetChildrenInternal().push_back(ImmediatePtr<Transform>(b));
    LogCapture log;

    self->CheckConsistency();
    EXPECT_EQ(nullptr, self->GetParent());
    EXPECT_EQ(0, self->GetChildrenCount());

    // Order decides which link is cut. The chain of a leads back to a, so a loses its father; the
    // chain of b then ends at a, so b keeps its own. With one error for self and one for a, the
    // count is 2.
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(a, b->GetParent());
    ASSERT_EQ(1, a->GetChildrenCount());
    EXPECT_EQ(b, &a->GetChild(0));
    EXPECT_EQ(0, b->GetChildrenCount());
    EXPECT_EQ(2, log.CountExact("CheckConsistency: Transform father chain loops back to itself", kError)) << log.Dump();

    // Walks up the repaired chain end.
    EXPECT_EQ(a, b->GetRoot());
    // One step up from b reaches a, which has no father now, so the depth is 1. In the unbroken
    // loop there would be no top to count from.
    EXPECT_EQ(1, GetTransformDepth(*b));
}

} // namespace transform_hierarchy_tests
