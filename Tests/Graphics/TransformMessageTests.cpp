/*
 * Checks which change masks reach which recorders, and in what order, when a transform is changed,
 * announced or re-parented. The recorders append "label:mask" lines to one shared log, which the
 * tests compare with the expected lines as a whole, so an extra or swapped notification fails too.
 * HierarchyScope empties the log after creating an object, but setup done through setters
 * afterwards writes to it again and needs a clear of its own before the step under test. The
 * re-parenting tests also compare pose, child lists and dirty marks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Graphics/TransformTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace transform_message_tests
{
namespace
{
typedef std::vector<std::string> Lines;

const Vector3f kYAxis(0.0F, 1.0F, 0.0F);

// root -> middle -> leaf, every game object listening.
struct Chain
{
    // Owns the three game objects. Its destructor destroys them and empties the log, so a Chain
    // can be built anew for the next case.
    HierarchyScope scope;
    Transform* root;
    Transform* middle;
    Transform* leaf;

    Chain()
    {
        root = scope.Make("root");
        middle = scope.Make("middle", root);
        leaf = scope.Make("leaf", middle);
        // Root gets an offset and a scale and middle a tilt, so that a world-space setter applied
        // to middle has to convert through a father that is not at identity.
        root->SetLocalPosition(Vector3f(1, 2, 3));
        root->SetLocalScale(Vector3f(2, 2, 2));
        middle->SetLocalRotationSafe(AxisAngleDegrees(Vector3f(1, 0, 0), 30));
        // The setters above have notified the recorders too; their lines would otherwise come
        // before those of the case.
        TransformChangeRecorder::Log().clear();
    }
};

struct SetterCase
{
    const char* name;
    // Run on root in one test and on middle in another, so it must not rely on the transform
    // having, or lacking, a father.
    std::function<void(Transform&)> apply;
    // Masks heard by the changed transform and by each of its descendants; 0: nothing.
    int selfMask;
    // Kept apart from the own mask because the two differ for rotations: turning a father also
    // moves what hangs below it.
    int descendantMask;
    // Setters mark the transform dirty; a bare notification or a silent setter does not.
    bool marksDirty;
};

// In the rows that notify, the descendants' mask is the sender's mask with bit 1 added: 2 becomes
// 3, 16 becomes 17 and 18 becomes 19, while 1, 3 and 11 contain that bit already. The position
// setters send 1, the rotation setters 2, and setting both at once 3. The last rows cover silence:
// the WithoutNotification setters, and the Safe rotations given a zero axis, which neither notify
// nor mark the transform dirty.
const SetterCase kSetterCases[] = {
    {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 1, 1)); }, 1, 1, true},
    {"SetLocalRotationSafe", [](Transform& t) { t.SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 10)); }, 2, 3, true},
    {"SetLocalScale", [](Transform& t) { t.SetLocalScale(Vector3f(3, 3, 3)); }, 11, 11, true},
    {"SetPosition", [](Transform& t) { t.SetPosition(Vector3f(4, 5, 6)); }, 1, 1, true},
    {"SetRotation", [](Transform& t) { t.SetRotation(AxisAngleDegrees(kYAxis, 10)); }, 2, 3, true},
    {"SetRotationSafe", [](Transform& t) { t.SetRotationSafe(AxisAngleDegrees(kYAxis, 10)); }, 2, 3, true},
    {"SetPositionAndRotationSafe",
     [](Transform& t) { t.SetPositionAndRotationSafe(Vector3f(1, 0, 0), AxisAngleDegrees(kYAxis, 10)); }, 3, 3, true},
    {"SetWorldRotationAndScale",
     [](Transform& t) { t.SetWorldRotationAndScale(Matrix3x3f(2, 0, 0, 0, 2, 0, 0, 0, 2)); }, 11, 11, true},
    {"RotateAroundLocal", [](Transform& t) { t.RotateAroundLocal(kYAxis, 0.5F); }, 2, 3, true},
    {"RotateAroundLocalSafe", [](Transform& t) { t.RotateAroundLocalSafe(kYAxis, 0.5F); }, 2, 3, true},
    {"RotateAroundSafe", [](Transform& t) { t.RotateAroundSafe(kYAxis, 0.5F); }, 2, 3, true},
    {"SendTransformChanged(16)", [](Transform& t) { t.SendTransformChanged(16); }, 16, 17, false},
    {"SendTransformChanged(18)", [](Transform& t) { t.SendTransformChanged(18); }, 18, 19, false},
    {"SetPositionWithoutNotification", [](Transform& t) { t.SetPositionWithoutNotification(Vector3f(9, 9, 9)); }, 0, 0,
     false},
    {"SetPositionAndRotationSafeWithoutNotification",
     [](Transform& t)
     { t.SetPositionAndRotationSafeWithoutNotification(Vector3f(9, 9, 9), AxisAngleDegrees(kYAxis, 10)); },
     0, 0, false},
    {"RotateAroundSafe with no axis", [](Transform& t) { t.RotateAroundSafe(Vector3f(0, 0, 0), 0.5F); }, 0, 0, false},
    {"RotateAroundLocalSafe with no axis", [](Transform& t) { t.RotateAroundLocalSafe(Vector3f(0, 0, 0), 0.5F); }, 0, 0,
     false},
};

// Lists the lines in the order they are heard, the changed transform first and then the
// descendants as given. A mask of 0 stands for silence and adds no line: ("root", 2, {"middle",
// "leaf"}, 3) gives root:2, middle:3, leaf:3, and two zeros give an empty list.
Lines Expected(const char* self, int selfMask, const std::vector<const char*>& descendants, int descendantMask)
{
    Lines lines;
    if (selfMask != 0)
        lines.push_back(std::string(self) + ":" + std::to_string(selfMask));
    if (descendantMask != 0)
    {
        for (const char* name : descendants)
            lines.push_back(std::string(name) + ":" + std::to_string(descendantMask));
    }
    return lines;
}
} // namespace

TEST(TransformChanged, EachSetterSendsItsMaskToSelfAndDescendants)
{
    for (const SetterCase& c : kSetterCases)
    {
        SCOPED_TRACE(c.name);
        // Built afresh per case, so that the pose, log and dirty marks of one setter do not leak
        // into the next.
        Chain chain;
        // Building the chain has used setters on root, so its marks are reset before they can say
        // anything about this case.
        chain.root->ClearDirtyMarksInternal();
        c.apply(*chain.root);
        EXPECT_EQ(Expected("root", c.selfMask, {"middle", "leaf"}, c.descendantMask), TransformChangeRecorder::Log());
        EXPECT_EQ(c.marksDirty, chain.root->GetDirtyMarks() != 0);
    }
}

TEST(TransformChanged, AChangeInTheMiddleSkipsTheAncestors)
{
    for (const SetterCase& c : kSetterCases)
    {
        SCOPED_TRACE(c.name);
        Chain chain;
        c.apply(*chain.middle);
        // Root has a recorder as well, so a notification that travelled upwards would show as an
        // extra line.
        EXPECT_EQ(Expected("middle", c.selfMask, {"leaf"}, c.descendantMask), TransformChangeRecorder::Log());
    }
}

TEST(TransformChanged, DescendantsHearInDepthFirstChildOrder)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* a = scope.Make("a", root);
    scope.Make("a1", a);
    scope.Make("a2", a);
    Transform* b = scope.Make("b", root);
    scope.Make("b1", b);

    root->SetLocalPosition(Vector3f(1, 0, 0));
    // The subtree of a is finished before b is reached, and children go from first to last.
    EXPECT_EQ(Lines({"root:1", "a:1", "a1:1", "a2:1", "b:1", "b1:1"}), TransformChangeRecorder::Log());
}

TEST(TransformChanged, ASilentGameObjectStillPassesTheChangeToItsChildren)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    Transform* deafChild = scope.Make("deaf", root, HierarchyScope::kDeaf);
    scope.Make("leaf", deafChild);

    // Neither the transform nor its game object claims the message when nothing listens. That must
    // not cut the walk short, because a listener may sit further down.
    EXPECT_EQ(0, root->CalculateSupportedMessages());
    EXPECT_EQ(0, root->GetGameObject().GetSupportedMessages() & Torvu::kTransformChangedMessage);

    root->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 45));
    // The leaf is two levels below the change and gets the descendants' mask, 2 with bit 1 added.
    // The two deaf transforms leave no line.
    EXPECT_EQ(Lines({"leaf:3"}), TransformChangeRecorder::Log());
}

TEST(TransformChanged, SupportedMessagesFollowTheListeningComponents)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t", nullptr, HierarchyScope::kDeaf);
    Torvu::GameObject& go = transform->GetGameObject();
    EXPECT_EQ(0, go.GetSupportedMessages() & Torvu::kTransformChangedMessage);

    Torvu::Component* recorder =
        static_cast<Torvu::Component*>(Object::Produce(TransformChangeRecorder::GetClassIDStatic()));
    go.AddComponent(recorder);
    // The transform's answer changes with the components around it, and the game object's mask has
    // to be brought up to date when one is added or removed.
    EXPECT_EQ(Torvu::kTransformChangedMessage, transform->CalculateSupportedMessages());
    EXPECT_NE(0, go.GetSupportedMessages() & Torvu::kTransformChangedMessage);

    go.RemoveComponent(recorder);
    // RemoveComponent merely detaches the recorder. The scope does not know it, so the test
    // destroys it.
    DestroyObject(recorder);
    EXPECT_EQ(0, go.GetSupportedMessages() & Torvu::kTransformChangedMessage);
    // The recorder's destructor has just written a line, which must go before an empty log can
    // stand for silence.
    TransformChangeRecorder::Log().clear();
    transform->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
}

TEST(TransformChanged, TheMaskTravelsAsAnInt)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t");
    EXPECT_STREQ("OnTransformChanged", kTransformChanged.messageName);
    EXPECT_EQ(0, kTransformChanged.options);
    EXPECT_STREQ(GetTypeIdentity<int>(), kTransformChanged.parameterClassName);
    // The recorder is registered through kTransformChanged, so its ID has to be the one the
    // handler gives for the name.
    EXPECT_EQ(kTransformChanged.messageID,
              Torvu::GameObject::GetMessageHandler().MessageNameToID("OnTransformChanged"));

    transform->SetLocalScale(Vector3f(2, 1, 1));
    // Reads the recorder's own list, which holds the mask as the int that arrived, before it is
    // formatted for the log. One setter call gives one entry.
    EXPECT_EQ(std::vector<int>({11}), HierarchyScope::RecorderOf(transform)->m_Masks);
}

TEST(TransformChanged, ActivationAndCreationAnnounceEverything)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    scope.Make("child", root);
    Torvu::GameObject& go = root->GetGameObject();

    go.Deactivate();
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
    // Deactivating is silent, but activating sends 11 to the object and its child, the same mask
    // as a change of scale.
    go.Activate();
    EXPECT_EQ(Lines({"root:11", "child:11"}), TransformChangeRecorder::Log());

    TransformChangeRecorder::Log().clear();
    root->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Lines({"root:11", "child:11"}), TransformChangeRecorder::Log());

    TransformChangeRecorder::Log().clear();
    // The load mode decides: the default mode announces like an activation, while a transform
    // loaded from disk stays silent.
    root->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
}

TEST(TransformChanged, BroadcastReachesTheWholeSubtreeDepthFirst)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* a = scope.Make("a", root);
    scope.Make("a1", a);
    scope.Make("b", root);

    MessageData data;
    data.SetData(5);
    // Unlike a setter, this sends a payload the caller chose. The 5 arrives at all four recorders,
    // the starting transform included.
    root->BroadcastMessageAny(kTransformChanged, data);
    EXPECT_EQ(Lines({"root:5", "a:5", "a1:5", "b:5"}), TransformChangeRecorder::Log());
}

TEST(TransformChanged, AListenerMayDestroyASiblingDuringTheWalk)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    Transform* first = scope.Make("first", root);
    Transform* second = scope.Make("second", root);
    const int secondGameObject = second->GetGameObject().GetInstanceID();
    // Runs inside the notification of first, while the children of root are still being walked. It
    // captures the ID and looks the object up when called.
    HierarchyScope::RecorderOf(first)->m_OnChanged = [secondGameObject](TransformChangeRecorder&, int)
    { DestroyObject(Object::IDToPointer(secondGameObject)); };

    root->SetLocalPosition(Vector3f(1, 0, 0));
    // The sibling is gone before its turn, so its destructor leaves a line but there is no
    // "second:1". The walk has to cope with the list shrinking from 2 entries to 1 under it.
    EXPECT_EQ(Lines({"first:1", "destroy second"}), TransformChangeRecorder::Log());
    EXPECT_EQ(1, root->GetChildrenCount());
}

// ---------------------------------------------------------------------------
// Re-parenting

TEST(TransformSetParent, KeepingTheWorldPoseSendsRotationPositionThenScale)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    father->SetLocalPosition(Vector3f(1, 2, 3));
    father->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 90));
    father->SetLocalScale(Vector3f(2, 2, 2));
    Transform* t = scope.Make("t", father);
    t->SetLocalPosition(Vector3f(1, 0, 0));
    t->SetLocalRotationSafe(AxisAngleDegrees(Vector3f(1, 0, 0), 30));
    t->SetLocalScale(Vector3f(1, 2, 3));
    scope.Make("child", t);

    // The world pose is read before the move. Without a father local and world values coincide,
    // which is why the checks below compare it with the local getters.
    const Vector3f worldPosition = t->GetPosition();
    const Quaternionf worldRotation = t->GetRotation();
    const Vector3f worldScale = t->GetWorldScaleLossy();
    TransformChangeRecorder::Log().clear();

    ASSERT_TRUE(t->SetParent(nullptr, Transform::kWorldPositionStays));
    // The kept pose is written back in three steps, and each step notifies t and its child before
    // the next begins. The child hears 3 for the rotation and 1 for the position, as it would from
    // the single setters.
    EXPECT_EQ(Lines({"t:2", "child:3", "t:1", "child:1", "t:11", "child:11"}), TransformChangeRecorder::Log());
    EXPECT_EQ(nullptr, t->GetParent());
    EXPECT_EQ(0, father->GetChildrenCount());
    EXPECT_TRUE(VectorNear(worldPosition, t->GetLocalPosition()));
    EXPECT_TRUE(RotationNear(worldRotation, t->GetLocalRotation()));
    EXPECT_NEAR(1.0F, Magnitude(t->GetLocalRotation()), 1e-6F);
    // The father's uniform scale of 2 turns (1, 2, 3) into (2, 4, 6), which becomes the local
    // scale. The three factors differ, hence the non-uniform type below.
    EXPECT_TRUE(VectorNear(worldScale, t->GetLocalScale()));
    EXPECT_EQ(kNonUniformScaleTransform, t->GetTransformType());
}

TEST(TransformSetParent, WithoutKeepingThePoseTheLocalValuesStay)
{
    HierarchyScope scope;
    Transform* oldFather = scope.Make("old");
    Transform* newFather = scope.Make("new");
    newFather->SetLocalPosition(Vector3f(10, 0, 0));
    Transform* t = scope.Make("t", oldFather);
    t->SetLocalPosition(Vector3f(1, 2, 3));
    scope.Make("child", t);
    TransformChangeRecorder::Log().clear();

    ASSERT_TRUE(t->SetParent(newFather, 0));
    // With flag 0 nothing is written back, so one notification with 11 takes the place of the
    // three.
    EXPECT_EQ(Lines({"t:11", "child:11"}), TransformChangeRecorder::Log());
    // Compared exactly, as the local values must not be recomputed. The world position does
    // change: the father at x = 10 plus the local 1 gives 11.
    EXPECT_EQ(Vector3f(1, 2, 3), t->GetLocalPosition());
    EXPECT_TRUE(VectorNear(Vector3f(11, 2, 3), t->GetPosition()));
}

TEST(TransformSetParent, MovesTheEntryBetweenChildListsAndMarksAllThree)
{
    HierarchyScope scope;
    Transform* oldFather = scope.Make("old");
    Transform* newFather = scope.Make("new");
    Transform* first = scope.Make("first", newFather);
    Transform* t = scope.Make("t", oldFather);
    Transform* sibling = scope.Make("sibling", oldFather);
    // Creating and attaching has touched the three transforms. They are reset so that the marks
    // checked below come from the move.
    oldFather->ClearDirtyMarksInternal();
    newFather->ClearDirtyMarksInternal();
    t->ClearDirtyMarksInternal();

    ASSERT_TRUE(t->SetParent(newFather, Transform::kWorldPositionStays));
    EXPECT_EQ(newFather, t->GetParent());
    ASSERT_EQ(1, oldFather->GetChildrenCount());
    EXPECT_EQ(sibling, &oldFather->GetChild(0));
    ASSERT_EQ(2, newFather->GetChildrenCount());
    // The moved child is appended behind the existing one, and in the old list sibling closes the
    // gap at index 0.
    EXPECT_EQ(first, &newFather->GetChild(0));
    EXPECT_EQ(t, &newFather->GetChild(1));
    EXPECT_NE(0, oldFather->GetDirtyMarks());
    EXPECT_NE(0, newFather->GetDirtyMarks());
    EXPECT_NE(0, t->GetDirtyMarks());
    EXPECT_EQ(oldFather->end(), oldFather->Find(t));
}

TEST(TransformSetParent, KeepsTheWorldPoseUnderANewFather)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    father->SetLocalPosition(Vector3f(-3, 1, 0));
    father->SetLocalRotationSafe(AxisAngleDegrees(Vector3f(0, 0, 1), 45));
    father->SetLocalScale(Vector3f(2, 2, 2));
    Transform* t = scope.Make("t");
    t->SetLocalPosition(Vector3f(4, 5, 6));
    t->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 20));
    t->SetLocalScale(Vector3f(3, 3, 3));

    ASSERT_TRUE(t->SetParent(father, Transform::kWorldPositionStays));
    EXPECT_TRUE(VectorNear(Vector3f(4, 5, 6), t->GetPosition()));
    EXPECT_TRUE(RotationNear(AxisAngleDegrees(kYAxis, 20), t->GetRotation()));
    // The father doubles the scale, so a world scale of 3 needs a local scale of 3 / 2 = 1.5.
    EXPECT_TRUE(VectorNear(Vector3f(1.5F, 1.5F, 1.5F), t->GetLocalScale()));
    EXPECT_TRUE(VectorNear(Vector3f(3, 3, 3), t->GetWorldScaleLossy()));
}

TEST(TransformSetParent, RefusesItselfAndItsDescendantsSilently)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    Transform* t = scope.Make("t", root);
    Transform* child = scope.Make("child", t);
    Transform* grandchild = scope.Make("grandchild", child);
    t->SetLocalPosition(Vector3f(1, 2, 3));
    TransformChangeRecorder::Log().clear();
    LogCapture log;

    // Taking itself or a descendant as father would close the father chain into a loop, whichever
    // flag is given.
    for (Transform* refused : {t, child, grandchild})
    {
        EXPECT_FALSE(t->SetParent(refused, Transform::kWorldPositionStays));
        EXPECT_FALSE(t->SetParent(refused, 0));
    }
    EXPECT_EQ(root, t->GetParent());
    EXPECT_EQ(1, root->GetChildrenCount());
    EXPECT_EQ(1, t->GetChildrenCount());
    EXPECT_EQ(0, grandchild->GetChildrenCount());
    EXPECT_EQ(Vector3f(1, 2, 3), t->GetLocalPosition());
    // A refusal must leave no trace: the links and local position are as before, no recorder hears
    // anything and no error is logged.
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(TransformSetParent, RefusesPrefabDataWithAnError)
{
    const char* kMessage =
        "Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.";
    HierarchyScope scope;
    Transform* plain = scope.Make("plain");
    Transform* prefab = scope.MakeWith<TemplateTransform>("prefab", nullptr, HierarchyScope::kListens);
    TransformChangeRecorder::Log().clear();
    LogCapture log;

    // The refusal covers prefab data as the new father, as the transform being moved, and even
    // when it would merely be detached. Each attempt logs one error, 3 in all.
    EXPECT_FALSE(plain->SetParent(prefab, Transform::kWorldPositionStays));
    EXPECT_FALSE(prefab->SetParent(plain, Transform::kWorldPositionStays));
    EXPECT_FALSE(prefab->SetParent(nullptr, 0));
    EXPECT_EQ(3, log.CountExact(kMessage, kError)) << log.Dump();
    ASSERT_EQ(3u, log.Count());
    // The error names no object as its context.
    EXPECT_EQ(nullptr, log.Entries()[0].context);
    EXPECT_EQ(0, plain->GetChildrenCount());
    EXPECT_EQ(0, prefab->GetChildrenCount());
    EXPECT_EQ(nullptr, plain->GetParent());
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
}

} // namespace transform_message_tests
