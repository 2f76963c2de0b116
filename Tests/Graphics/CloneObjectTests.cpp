/*
 * Checks object cloning from the outside: the tests build live objects, clone them, then inspect
 * the copies, the sources and the probes' shared log. Cloning has two steps. CloneObjectImpl makes
 * the copies and fills a remap from source ID to copy ID, and AwakeAndActivateClonedObjects takes
 * that remap to activate and awake them. CloneObject and the three-argument InstantiateObject
 * return copies that went through both steps, while tests holding their own remap look at the
 * state in between. The hierarchy fixture clears the log and records its objects last, because
 * later checks count from there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Graphics/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Graphics/CloneObjectTestSupport.h"

using Torvu::GameObject;

namespace
{
GameObject* AsGameObject(Object* object)
{
    // Gives null both for a null object and for one that is not a game object, so one null check
    // in a test covers a failed clone and a copy of the wrong type.
    return dynamic_cast<GameObject*>(object);
}

GameObject* GameObjectOf(Transform* transform)
{
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

bool NearlyEqual(const Vector3f& a, const Vector3f& b)
{
    // Compares each axis on its own with an absolute tolerance, which suits the small coordinates
    // used here.
    return std::fabs(a.x - b.x) < 1e-4F && std::fabs(a.y - b.y) < 1e-4F && std::fabs(a.z - b.z) < 1e-4F;
}

// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. Both inputs must have unit length, or the product would not come out near 1 for equal
// rotations.
bool NearlySameRotation(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(dot) - 1.0F) < 1e-4F;
}
} // namespace

// Root -> Child -> Grandchild, each with a transform and a probe. References:
// root probe -> grandchild (inside), -> "Elsewhere" (outside game object);
// child probe -> shared asset (outside); grandchild probe -> root transform
// (inside), cleared reference -> child transform.
class CloneHierarchyTest : public CloneObjectTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first: NewObjects reports what was made since its SetUp, and
        // everything below must count as new.
        CloneObjectTest::SetUp();
        shared = MakeAsset("Shared");
        elsewhere = MakeGameObject("Elsewhere");
        root = MakeGameObject("Root");
        child = MakeGameObject("Child", TransformOf(*root));
        grandchild = MakeGameObject("Grandchild", TransformOf(*child));
        ProbeOf(*root)->m_Target = grandchild;
        ProbeOf(*root)->m_Extra = elsewhere;
        ProbeOf(*child)->m_Target = shared;
        ProbeOf(*grandchild)->m_Target = TransformOf(*root);
        ProbeOf(*grandchild)->m_Cleared = TransformOf(*child);
        // Local positions are set once the fathers are in place. The root stays at the origin, so
        // the grandchild stands at (0, 2, 3) in world space.
        TransformOf(*child)->SetLocalPosition(Vector3f(0.0F, 2.0F, 0.0F));
        TransformOf(*grandchild)->SetLocalPosition(Vector3f(0.0F, 0.0F, 3.0F));
        // Entries written while the fixture was built are dropped, so that a test sees just what
        // cloning logs.
        CloneProbe::Log().clear();
        // Taken last, so it holds the shared asset plus the game object, transform and probe of
        // Elsewhere, Root, Child and Grandchild.
        sourceObjects = NewObjects();
    }

    // The copies' probes in the order they must awake: ascending source ID.
    std::vector<std::string> ExpectedAwakeOrder(const std::vector<GameObject*>& sources) const
    {
        std::vector<CloneProbe*> probes;
        for (GameObject* go : sources)
            probes.push_back(ProbeOf(*go));
        // Source IDs decide the order, not the position in the hierarchy or in the argument list.
        std::sort(probes.begin(), probes.end(),
                  [](CloneProbe* a, CloneProbe* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        std::vector<std::string> order;
        // A copy keeps its source's label, so the source's label predicts the copy's log line. The
        // trailing 0 is the awake mode.
        for (CloneProbe* probe : probes)
            order.push_back("awake " + probe->m_Label + " 0");
        return order;
    }

    // Referenced by the child's probe but not part of the hierarchy, so it is copied only when a
    // test lists it among the roots.
    CloneAsset* shared = nullptr;
    GameObject* elsewhere = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
    // IDs of all fixture objects. Subtracting them from a later NewObjects leaves what a clone
    // made.
    std::set<int> sourceObjects;
};

TEST_F(CloneHierarchyTest, CloningCopiesTheWholeHierarchyWithInternalReferencesRemapped)
{
    // Gives the source a flag that the copies must not inherit; the loop below expects 0 on each
    // of them.
    root->SetHideFlags(kHideInHierarchy);
    GameObject* copy = AsGameObject(CloneObject(*root));
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(root, copy);

    // Nine copies: three game objects, three transforms, three probes.
    std::set<int> made = NewObjects();
    // Removes the fixture's own objects, leaving the IDs that the clone created.
    for (int id : sourceObjects)
        made.erase(id);
    EXPECT_EQ(9u, made.size());

    // Hierarchy.
    Transform* rootT = TransformOf(*copy);
    ASSERT_NE(nullptr, rootT);
    EXPECT_EQ(nullptr, rootT->GetParent());
    ASSERT_EQ(1, rootT->GetChildrenCount());
    Transform* childT = &rootT->GetChild(0);
    GameObject* childCopy = GameObjectOf(childT);
    ASSERT_NE(nullptr, childCopy);
    EXPECT_NE(child, childCopy);
    EXPECT_EQ(rootT, childT->GetParent());
    ASSERT_EQ(1, childT->GetChildrenCount());
    Transform* grandchildT = &childT->GetChild(0);
    GameObject* grandchildCopy = GameObjectOf(grandchildT);
    ASSERT_NE(nullptr, grandchildCopy);
    EXPECT_NE(grandchild, grandchildCopy);
    EXPECT_EQ(0, grandchildT->GetChildrenCount());

    // Names: only the top copy is marked.
    EXPECT_STREQ("Root(Clone)", copy->GetName());
    EXPECT_STREQ("Child", childCopy->GetName());
    EXPECT_STREQ("Grandchild", grandchildCopy->GetName());

    // Each copied game object lists its own copied components, which point back at it.
    for (GameObject* go : {copy, childCopy, grandchildCopy})
    {
        SCOPED_TRACE(go->GetName());
        ASSERT_EQ(2, go->GetComponentCount());
        // The component order of the source is kept: transform first, then probe.
        EXPECT_EQ(ClassID(Transform), go->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(CloneProbe::GetClassIDStatic(), go->GetComponentClassIDAtIndex(1));
        for (int i = 0; i < 2; i++)
        {
            Torvu::Component& component = go->GetComponentAtIndex(i);
            // Being in the set of new IDs proves the component is a copy and not the source's
            // component listed a second time.
            EXPECT_EQ(1u, made.count(component.GetInstanceID()));
            EXPECT_EQ(go, component.GetGameObjectPtr());
        }
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(0, go->GetHideFlags());
        EXPECT_EQ(0, ProbeOf(*go)->GetHideFlags());
    }

    // References inside the hierarchy name the copies, outside ones are kept,
    // the marked one is cleared.
    EXPECT_EQ(grandchildCopy->GetInstanceID(), ProbeOf(*copy)->m_Target.GetInstanceID());
    EXPECT_EQ(elsewhere->GetInstanceID(), ProbeOf(*copy)->m_Extra.GetInstanceID());
    EXPECT_EQ(shared->GetInstanceID(), ProbeOf(*childCopy)->m_Target.GetInstanceID());
    EXPECT_EQ(rootT->GetInstanceID(), ProbeOf(*grandchildCopy)->m_Target.GetInstanceID());
    // ID 0 is the null reference. The source's field named the child transform, which was cloned
    // too, so a plain remap would have given a nonzero ID here.
    EXPECT_EQ(0, ProbeOf(*grandchildCopy)->m_Cleared.GetInstanceID());

    // World placement follows from the copied local values.
    EXPECT_TRUE(NearlyEqual(Vector3f(0.0F, 2.0F, 3.0F), grandchildT->GetPosition()));

    // The sources are untouched.
    EXPECT_STREQ("Root", root->GetName());
    EXPECT_EQ(grandchild->GetInstanceID(), ProbeOf(*root)->m_Target.GetInstanceID());
    // Clearing applies to the copy; the source's own reference must survive it.
    EXPECT_EQ(TransformOf(*child)->GetInstanceID(), ProbeOf(*grandchild)->m_Cleared.GetInstanceID());
    ASSERT_EQ(1, TransformOf(*root)->GetChildrenCount());
    // The copy was not hung below the source or swapped in for its child.
    EXPECT_EQ(TransformOf(*child), &TransformOf(*root)->GetChild(0));
    EXPECT_EQ(root, &ProbeOf(*root)->GetGameObject());
    EXPECT_EQ(kHideInHierarchy, root->GetHideFlags());
}

TEST_F(CloneHierarchyTest, ComponentsAreActivatedBeforeAnyCopyAwakesAndCopiesAwakeInSourceIDOrder)
{
    ASSERT_NE(nullptr, CloneObject(*root));
    const std::vector<std::string>& log = CloneProbe::Log();
    // Three probes log one activation and one awake each.
    ASSERT_EQ(6u, log.size());
    std::vector<std::string> activations(log.begin(), log.begin() + 3);
    // Activation order among the copies is not part of the contract, so these three entries are
    // sorted before comparing. That they fill the first three places is what matters: no awake may
    // come before the last activation.
    std::sort(activations.begin(), activations.end());
    EXPECT_EQ((std::vector<std::string>{"activate Child", "activate Grandchild", "activate Root"}), activations);
    EXPECT_EQ(ExpectedAwakeOrder({root, child, grandchild}), std::vector<std::string>(log.begin() + 3, log.end()));
}

TEST_F(CloneHierarchyTest, CopiesAreProducedAndEnteredInAscendingSourceIDOrder)
{
    // The lower-level call is used because it hands out the remap, which CloneObject(*root) keeps
    // to itself.
    InstanceIDRemap remap;
    std::vector<Object*> roots = {root};
    CloneObjectImpl(roots, remap);

    std::set<int> island;
    // Leaves out the asset and the three objects of Elsewhere. They are referenced from the
    // hierarchy but not owned by it, so nine IDs remain.
    for (int id : sourceObjects)
    {
        Object* object = Object::IDToPointer(id);
        if (object != shared && object != elsewhere && object != TransformOf(*elsewhere) &&
            object != ProbeOf(*elsewhere))
            island.insert(id);
    }
    std::set<int> keys;
    // The starting 0 is never compared, because the first entry skips the check.
    int previousCopy = 0;
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
    {
        keys.insert(i->first);
        // Fresh IDs count down: each later-produced copy has a smaller ID.
        if (i != remap.begin())
        {
            EXPECT_LT(i->second, previousCopy);
        }
        previousCopy = i->second;
    }
    // The remap must name each object of the hierarchy and nothing merely referenced from it.
    EXPECT_EQ(island, keys);
    // CloneObjectImpl leaves this second step to its caller, so the test completes it.
    AwakeAndActivateClonedObjects(remap);
}

TEST_F(CloneHierarchyTest, CloningACloneAppendsTheSuffixAgain)
{
    Object* first = CloneObject(*root);
    ASSERT_NE(nullptr, first);
    Object* second = CloneObject(*first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Root(Clone)", first->GetName());
    EXPECT_STREQ("Root(Clone)(Clone)", second->GetName());
    // The second clone's references point into itself, not into the first.
    GameObject* secondGO = AsGameObject(second);
    // Walks root, child, grandchild inside the second clone to find the object its root probe
    // should name.
    Transform* secondGrandchild = &TransformOf(*secondGO)->GetChild(0).GetChild(0);
    EXPECT_EQ(GameObjectOf(secondGrandchild)->GetInstanceID(), ProbeOf(*secondGO)->m_Target.GetInstanceID());
}

TEST_F(CloneHierarchyTest, CloningAChildLeavesItsFatherBehind)
{
    GameObject* copy = AsGameObject(CloneObject(*child));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Child(Clone)", copy->GetName());
    // The father is outside what was cloned, so the copy becomes a root instead of a second child
    // of Root.
    EXPECT_EQ(nullptr, TransformOf(*copy)->GetParent());
    EXPECT_EQ(1, TransformOf(*copy)->GetChildrenCount());
    // The root was not part of the island; the grandchild probe's reference
    // to it still names the original.
    GameObject* grandchildCopy = GameObjectOf(&TransformOf(*copy)->GetChild(0));
    EXPECT_EQ(TransformOf(*root)->GetInstanceID(), ProbeOf(*grandchildCopy)->m_Target.GetInstanceID());
    EXPECT_EQ(1, TransformOf(*root)->GetChildrenCount());
    EXPECT_EQ(TransformOf(*root), TransformOf(*child)->GetParent());
}

TEST_F(CloneHierarchyTest, CloningAComponentCopiesItsGameObjectAndNamesIt)
{
    CloneProbe* probe = ProbeOf(*child);
    // The result corresponds to the object passed in: cloning a probe returns the probe's copy,
    // although its game object was copied as well.
    CloneProbe* copy = dynamic_cast<CloneProbe*>(CloneObject(*probe));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(probe, copy);
    GameObject* copyGO = copy->GetGameObjectPtr();
    ASSERT_NE(nullptr, copyGO);
    EXPECT_NE(child, copyGO);
    EXPECT_STREQ("Child(Clone)", copyGO->GetName());
    EXPECT_STREQ("Child", child->GetName());
    // The returned probe is the one listed by the copied game object, not a second, loose copy.
    EXPECT_EQ(copy, ProbeOf(*copyGO));
    EXPECT_TRUE(copyGO->IsActive());
}

TEST_F(CloneHierarchyTest, AnInactiveSourceGivesAnActiveCopyWhoseComponentsWereActivated)
{
    // Deactivating before the clone shows that the copy's active state does not come from the
    // source.
    root->Deactivate();
    CloneProbe::Log().clear();
    GameObject* copy = AsGameObject(CloneObject(*root));
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_FALSE(root->IsActive());
    // Exactly one activation: the root's copy must not be skipped because its source was inactive,
    // nor activated twice.
    EXPECT_EQ(1, std::count(CloneProbe::Log().begin(), CloneProbe::Log().end(), "activate Root"));
}

TEST_F(CloneHierarchyTest, CopiesWaitInactiveAndUnawokenBetweenTheSteps)
{
    InstanceIDRemap remap;
    // Null entries are allowed. Results replace the entries in place, so each copy is found at the
    // index of its source and the null slots stay null.
    std::vector<Object*> roots = {nullptr, root, nullptr, shared};
    CloneObjectImpl(roots, remap);
    EXPECT_EQ(nullptr, roots[0]);
    EXPECT_EQ(nullptr, roots[2]);
    GameObject* copy = AsGameObject(roots[1]);
    CloneAsset* assetCopy = dynamic_cast<CloneAsset*>(roots[3]);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, assetCopy);
    EXPECT_NE(root, copy);
    EXPECT_NE(shared, assetCopy);

    EXPECT_FALSE(copy->IsActive());
    // The suffix is not added in this step; the name is still the source's.
    EXPECT_STREQ("Root", copy->GetName());
    EXPECT_TRUE(CloneProbe::Log().empty());
    EXPECT_TRUE(assetCopy->m_AwakeModes.empty());
    // The hierarchy's reference to the shared asset points at its copy: both
    // were cloned in one table.
    GameObject* childCopy = GameObjectOf(&TransformOf(*copy)->GetChild(0));
    EXPECT_EQ(assetCopy->GetInstanceID(), ProbeOf(*childCopy)->m_Target.GetInstanceID());

    AwakeAndActivateClonedObjects(remap);
    EXPECT_TRUE(copy->IsActive());
    // A single entry shows that the asset awoke once, in the default mode, and not already during
    // the first step.
    EXPECT_EQ((std::vector<int>{kDefaultAwakeFromLoad}), assetCopy->m_AwakeModes);
}

TEST_F(CloneHierarchyTest, InstantiatePlacesTheCopyBeforeAnythingAwakes)
{
    const Vector3f position(5.0F, -1.0F, 2.0F);
    // A quarter turn about the y axis: sine and cosine of 45 degrees are both 0.7071068.
    const Quaternionf rotation = NormalizeSafe(Quaternionf(0.0F, 0.7071068F, 0.0F, 0.7071068F));
    GameObject* copy = AsGameObject(InstantiateObject(*root, position, rotation));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Root(Clone)", copy->GetName());
    EXPECT_TRUE(NearlyEqual(position, TransformOf(*copy)->GetPosition()));
    EXPECT_TRUE(NearlySameRotation(rotation, TransformOf(*copy)->GetRotation()));
    // The probe stored this position inside AwakeFromLoad. Had the copy been moved after awaking,
    // the source's position (0, 0, 0) would be here.
    EXPECT_TRUE(NearlyEqual(position, ProbeOf(*copy)->m_PositionAtAwake));
    // Children keep their local values under the moved root.
    Transform* childT = &TransformOf(*copy)->GetChild(0);
    // The child's offset lies on the rotation axis, so under the unscaled root it should end at
    // (5, 1, 2).
    EXPECT_TRUE(NearlyEqual(TransformOf(*copy)->TransformPoint(Vector3f(0.0F, 2.0F, 0.0F)), childT->GetPosition()));
    // The source stays where it was.
    EXPECT_TRUE(NearlyEqual(Vector3f(0.0F, 0.0F, 0.0F), TransformOf(*root)->GetPosition()));
}

TEST_F(CloneHierarchyTest, InstantiatingAComponentPlacesItsGameObjectsTransform)
{
    const Vector3f position(1.0F, 2.0F, 3.0F);
    CloneProbe* copy =
        dynamic_cast<CloneProbe*>(InstantiateObject(*ProbeOf(*grandchild), position, Quaternionf::identity()));
    ASSERT_NE(nullptr, copy);
    // A component reports the name of its game object, which is where the suffix was added.
    EXPECT_STREQ("Grandchild(Clone)", copy->GetName());
    EXPECT_TRUE(NearlyEqual(position, copy->QueryComponent<Transform>()->GetPosition()));
    EXPECT_TRUE(NearlyEqual(position, copy->m_PositionAtAwake));
}

TEST_F(CloneObjectTest, InstantiatingAGameObjectWithoutTransformCopiesAndNamesIt)
{
    // No transform means nothing can be placed; the position passed below must be ignored without
    // making the call fail.
    GameObject* bare = MakeGameObject("Bare", nullptr, false);
    InstanceIDRemap remap;
    GameObject* copy =
        AsGameObject(InstantiateObject(*bare, Vector3f(1.0F, 1.0F, 1.0F), Quaternionf::identity(), remap));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Bare(Clone)", copy->GetName());
    EXPECT_EQ(nullptr, TransformOf(*copy));
    // One entry for the game object and one for its probe.
    EXPECT_EQ(2u, remap.size());
    // The four-argument form leaves awaking to the caller.
    EXPECT_FALSE(copy->IsActive());
    EXPECT_TRUE(CloneProbe::Log().empty());
    AwakeAndActivateClonedObjects(remap);
    EXPECT_TRUE(copy->IsActive());
    // Even for a single object, activation comes before awaking.
    EXPECT_EQ((std::vector<std::string>{"activate Bare", "awake Bare 0"}), CloneProbe::Log());
}

TEST_F(CloneObjectTest, CloningAnAssetGivesAnAwokenCopyWithoutHideFlags)
{
    CloneAsset* asset = MakeAsset("Shared");
    asset->m_Payload = 77;
    // The copy must drop these flags while the source keeps them, which the checks below look at
    // separately.
    asset->SetHideFlags(kHideAndDontSave);
    CloneAsset* copy = dynamic_cast<CloneAsset*>(CloneObject(*asset));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(asset, copy);
    EXPECT_STREQ("Shared(Clone)", copy->GetName());
    EXPECT_EQ(77, copy->m_Payload);
    EXPECT_EQ(0, copy->GetHideFlags());
    EXPECT_EQ(0x3, copy->GetDirtyMarks());
    EXPECT_EQ((std::vector<int>{kDefaultAwakeFromLoad}), copy->m_AwakeModes);
    // Awaking is for the copy; the source must not be awoken again by being cloned.
    EXPECT_TRUE(asset->m_AwakeModes.empty());
    EXPECT_EQ(kHideAndDontSave, asset->GetHideFlags());
}
