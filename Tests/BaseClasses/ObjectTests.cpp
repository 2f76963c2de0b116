/*
 * Exercises live objects from creation to destruction: their instance IDs, lookup by ID and class,
 * change marks, wrapper binding and the two counts of RefCounted. Fakes built from static
 * functions replace the persistent manager and the scripting runtime; a scope object installs
 * their hook table and its destructor installs null, so hooks last for one test. The fakes record
 * calls in statics that outlive a test, so the records are cleared before they are checked.
 * Run-time IDs come from one running sequence, so tests compare them with each other instead of
 * with fixed values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagedWrapperHooks.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/BaseClasses/TestClasses.h"
#include "Tests/TestSupport/LogCapture.h"

namespace object_tests
{
namespace
{
// The caller owns the result and must add it to an ObjectScope or destroy it. The cast is
// unchecked and relies on Produce returning the class that was asked for.
EditorExtension* MakeEditorExtension()
{
    return static_cast<EditorExtension*>(Object::Produce(ClassID(EditorExtension)));
}

// A stand-in for the persistent manager that records what the object model asks of it.
struct FakePersistentManager
{
    static std::vector<std::pair<int, int>>& Unpersisted()
    {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }
    // Stores the ID first and the mode second, in call order.
    static void MakeObjectUnpersistent(int instanceID, int mode)
    {
        Unpersisted().push_back(std::make_pair(instanceID, mode));
    }
};

// InstallHooks takes an address, so the table is a member that lives as long as it is installed.
// The destructor installs null and does not restore an earlier table, so these scopes must not be
// nested.
class PersistentHooksScope
{
public:
    explicit PersistentHooksScope(const PersistentManagerHooks& hooks)
        : m_Hooks(hooks)
    {
        InstallHooks<PersistentManagerHooks>(&m_Hooks);
    }
    ~PersistentHooksScope() { InstallHooks<PersistentManagerHooks>(nullptr); }

private:
    PersistentManagerHooks m_Hooks;
};
} // namespace

// If a gets -10, b must get -12. No other object may be made between the two, or the gap would be
// larger than 2.
TEST(Object, RunTimeIDsAreNegativeEvenAndDescendByTwo)
{
    ObjectScope scope;
    EditorExtension* a = scope.Add(MakeEditorExtension());
    EditorExtension* b = scope.Add(MakeEditorExtension());
    EXPECT_LT(a->GetInstanceID(), 0);
    EXPECT_EQ(0, a->GetInstanceID() % 2);
    EXPECT_EQ(a->GetInstanceID() - 2, b->GetInstanceID());
}

// A given ID must not use up a step of the run-time sequence: with before at -10 and loaded at
// 1234, after is still -12.
TEST(Object, ProduceWithGivenIDKeepsItAndRunTimeSequenceContinues)
{
    ObjectScope scope;
    EditorExtension* before = scope.Add(MakeEditorExtension());
    Object* loaded = scope.Add(Object::Produce(ClassID(EditorExtension), 1234));
    EditorExtension* after = scope.Add(MakeEditorExtension());

    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1234, loaded->GetInstanceID());
    EXPECT_EQ(loaded, Object::IDToPointer(1234));
    EXPECT_EQ(before->GetInstanceID() - 2, after->GetInstanceID());
}

TEST(Object, ProduceRefusesUnregisteredAndAbstractClassesWithoutLeakingTheGivenID)
{
    LogCapture log;
    const int refused[] = {ClassID(NamedObject),
                           ClassID(Filter),
                           ClassID(Object),
                           ClassID(GameManager),
                           ClassID(GlobalGameManager),
                           ClassID(LevelGameManager),
                           205,
                           10,
                           9999,
                           -1};
    // Each round passes the same ID, so an object left registered by one refusal would be found by
    // the lookup.
    for (int classID : refused)
    {
        EXPECT_EQ(nullptr, Object::Produce(classID, 5000)) << classID;
        EXPECT_EQ(nullptr, Object::IDToPointer(5000));
    }
    // The refused ID must not be handed to the next object made.
    ObjectScope scope;
    EditorExtension* next = scope.Add(MakeEditorExtension());
    // 5000 is positive, so the sign alone shows that this ID came from the run-time sequence.
    EXPECT_LT(next->GetInstanceID(), 0);
    // Refusal is silent; the null result is the caller's only signal.
    EXPECT_EQ(0u, log.Count());
}

TEST(Object, ProduceOfEditorExtensionMakesAPlainEditorExtension)
{
    ObjectScope scope;
    Object* object = scope.Add(Object::Produce(ClassID(EditorExtension)));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(ClassID(EditorExtension), object->GetClassID());
    EXPECT_EQ("EditorExtension", object->GetClassName());
    // Compares characters; EXPECT_EQ on C strings would compare addresses.
    EXPECT_STREQ("", object->GetName());
    EXPECT_FALSE(static_cast<EditorExtension*>(object)->IsDataTemplate());
}

TEST(Object, DestroyRemovesFromRegistryAndAsksPersistentManagerToUnmap)
{
    // The empty braces null the other entries, so only the hook under test is set.
    PersistentManagerHooks hooks = {};
    hooks.makeObjectUnpersistent = &FakePersistentManager::MakeObjectUnpersistent;
    PersistentHooksScope scope(hooks);
    FakePersistentManager::Unpersisted().clear();

    EditorExtension* object = MakeEditorExtension();
    // The ID is read now because the object cannot be asked after DestroyObject.
    int id = object->GetInstanceID();
    DestroyObject(object);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    ASSERT_EQ(1u, FakePersistentManager::Unpersisted().size());
    EXPECT_EQ(id, FakePersistentManager::Unpersisted()[0].first);
    EXPECT_EQ(kDestroyFromFile, FakePersistentManager::Unpersisted()[0].second);

    // Null is accepted and reaches no hook, so the count stays at 1.
    DestroyObject(nullptr);
    EXPECT_EQ(1u, FakePersistentManager::Unpersisted().size());
}

TEST(Object, InstanceIDHashSpreadsConsecutiveEvenIDsOverConsecutiveBuckets)
{
    InstanceIDHashFunctor hash;
    const size_t buckets = 7;
    // IDs 10 and 12 hash to 5 and 6, which are neighbouring buckets of 7. At -2 the hash is the
    // largest size_t; adding 1 wraps to 0, which equals hash(0), so the run continues across zero.
    for (int id = -40; id < 40; id += 2)
        EXPECT_EQ((hash(id) + 1) % buckets, hash(id + 2) % buckets) << id;
    EXPECT_EQ(5u, hash(10));
    // The ID is halved while still signed and converted afterwards. Converting -10 first and then
    // halving would give a different, huge value.
    EXPECT_EQ(hash(-10), static_cast<size_t>(-5));
    static_assert(std::is_same<Object::IDToPointerMap::hasher, InstanceIDHashFunctor>::value,
                  "live objects are hashed by ID / 2");
}

TEST(Object, FlagsHoldChangeMarksPersistenceAndFourBitHideFlags)
{
    ObjectScope scope;
    EditorExtension* object = scope.Add(MakeEditorExtension());
    EXPECT_EQ(0, object->GetDirtyMarks());
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(0, object->GetHideFlags());

    object->SetDirty();
    EXPECT_EQ(3, object->GetDirtyMarks());
    // 0x1D is binary 11101; only the low four bits are kept, giving 0xD. The fifth bit must not
    // spill into other state.
    object->SetHideFlags(0x1D);
    EXPECT_EQ(0xD, object->GetHideFlags());
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(0xD, object->GetHideFlags());
    EXPECT_EQ(3, object->GetDirtyMarks());

    // Cloning resets the hide flags but leaves the persistence flag alone.
    object->ClearPropertiesForCloning();
    EXPECT_EQ(0, object->GetHideFlags());
    EXPECT_TRUE(object->IsPersistent());
}

TEST(Object, FindObjectsOfTypeCountsDerivedLiveObjects)
{
    // A null list asks for the count alone. The baseline allows for components that are already
    // alive.
    int before = Object::FindObjectsOfType(ClassID(Component), nullptr);
    ObjectScope scope;
    // Live but not a Component, so the expected rise is 2 and not 3.
    scope.Add(MakeEditorExtension());
    RecordingComponent* a = scope.Add(RecordingComponent::Make("a"));
    DerivedRecordingComponent* b = scope.Add(DerivedRecordingComponent::Make("b"));

    std::vector<Object*> found;
    EXPECT_EQ(before + 2, Object::FindObjectsOfType(ClassID(Component), &found));
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), a));
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), b));

    std::vector<int> ids;
    // There is no baseline here, so this holds only while no other DerivedRecordingComponent is
    // alive. Tests that make one must destroy it.
    EXPECT_EQ(1, Object::FindAllDerivedObjects(DerivedRecordingComponent::GetClassIDStatic(), &ids));
    EXPECT_EQ(std::vector<int>{b->GetInstanceID()}, ids);
}

TEST(NamedObject, SetNameMarksDirtyOnlyWhenTheNameChanges)
{
    // NamedObject is abstract; a test subclass gives it a body.
    class Named : public NamedObject
    {
    public:
        Named()
            : NamedObject(kCreateObjectDefault)
        {
        }
    };
    Named named;
    // The name starts empty, so this is no change and sets no mark.
    named.SetName("");
    EXPECT_EQ(0, named.GetDirtyMarks());
    named.SetName("Rock");
    EXPECT_STREQ("Rock", named.GetName());
    EXPECT_EQ(3, named.GetDirtyMarks());
    // Without this reset, the marks left by the first "Rock" would hide whether the second call
    // sets them again.
    named.ClearDirtyMarksInternal();
    named.SetName("Rock");
    EXPECT_EQ(0, named.GetDirtyMarks());
}

namespace
{
// Models a managed wrapper: the native pointer it holds and the handle table.
struct FakeWrapper
{
    int instanceID;
    Object* native;
};

struct FakeRuntime
{
    static std::vector<uint32_t>& Freed()
    {
        static std::vector<uint32_t> freed;
        return freed;
    }
    // A fixed handle lets tests recognise the same value in GetGCHandle and in the freed list.
    static uint32_t Create(MonoObject* wrapper) { return 77; }
    static void Free(uint32_t handle) { Freed().push_back(handle); }
    // Valid only for a pointer that was cast from a FakeWrapper, as the tests here do. The ID
    // field is left untouched.
    static void Clear(MonoObject* wrapper) { reinterpret_cast<FakeWrapper*>(wrapper)->native = nullptr; }
};

class ManagedHooksScope
{
public:
    ManagedHooksScope()
    {
        m_Hooks.createPinnedHandle = &FakeRuntime::Create;
        m_Hooks.freeHandle = &FakeRuntime::Free;
        m_Hooks.clearNativePointer = &FakeRuntime::Clear;
        InstallHooks<ManagedWrapperHooks>(&m_Hooks);
        FakeRuntime::Freed().clear();
    }
    ~ManagedHooksScope() { InstallHooks<ManagedWrapperHooks>(nullptr); }

private:
    ManagedWrapperHooks m_Hooks;
};
} // namespace

TEST(Object, DestroyedObjectLeavesItsWrapperWithTheIDButNoNativePointer)
{
    ManagedHooksScope hooks;
    EditorExtension* object = MakeEditorExtension();
    // Must outlive the object, because destruction writes to it through the clearNativePointer
    // hook.
    FakeWrapper wrapper = {object->GetInstanceID(), object};
    object->SetCachedMonoObject(reinterpret_cast<MonoObject*>(&wrapper));
    EXPECT_EQ(77u, object->GetGCHandle());
    EXPECT_EQ(reinterpret_cast<MonoObject*>(&wrapper), object->GetCachedMonoObject());

    int id = object->GetInstanceID();
    DestroyObject(object);
    EXPECT_EQ(id, wrapper.instanceID);
    EXPECT_EQ(nullptr, wrapper.native);
    // The handle from Create is given back exactly once.
    EXPECT_EQ(std::vector<uint32_t>{77u}, FakeRuntime::Freed());
}

TEST(Object, UnbindingWithoutAWrapperDoesNothing)
{
    ManagedHooksScope hooks;
    ObjectScope scope;
    EditorExtension* object = scope.Add(MakeEditorExtension());
    object->SetCachedMonoObject(nullptr);
    // Handle 0 means that no wrapper is bound.
    EXPECT_EQ(0u, object->GetGCHandle());
    EXPECT_TRUE(FakeRuntime::Freed().empty());
}

// Installs no managed hooks, so it depends on earlier scopes having put null back.
TEST(Object, BindingAWrapperWithoutARuntimeIsReported)
{
    LogCapture log;
    ObjectScope scope;
    EditorExtension* object = scope.Add(MakeEditorExtension());
    FakeWrapper wrapper = {object->GetInstanceID(), object};
    object->SetCachedMonoObject(reinterpret_cast<MonoObject*>(&wrapper));
    EXPECT_EQ(nullptr, object->GetCachedMonoObject());
    EXPECT_EQ(1, log.CountExact("A managed wrapper cannot be bound: no scripting runtime is installed.", kError));
}

TEST(Object, DisableImmediateDestructionIsAGlobalSwitch)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    // The switch must be left off, because the first check of this test expects that state.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

namespace
{
// Counts into integers owned by the test, which stay readable after the object has deleted itself.
class CountingRefCounted : public RefCounted
{
public:
    explicit CountingRefCounted(int* cleanups, int* deletions)
        : m_Cleanups(cleanups)
        , m_Deletions(deletions)
    {
    }
    ~CountingRefCounted() override { (*m_Deletions)++; }
    void Cleanup() override { (*m_Cleanups)++; }

private:
    int* m_Cleanups;
    int* m_Deletions;
};
} // namespace

TEST(RefCounted, LastNativeReleaseCleansUpButTheWrapperKeepsTheObject)
{
    int cleanups = 0;
    int deletions = 0;
    // A new object already holds one native reference. Retain makes it 2 and the two releases
    // bring it to 1 and 0; Cleanup runs only at 0, while the managed reference still delays
    // deletion.
    CountingRefCounted* data = new CountingRefCounted(&cleanups, &deletions);
    data->RetainManaged();
    data->Retain();
    data->Release();
    EXPECT_EQ(0, cleanups);

    data->Release();
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(0, deletions);

    // The last managed release deletes the object without running Cleanup a second time.
    data->ReleaseManaged();
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(1, deletions);
}

TEST(RefCounted, ReleaseWithoutWrapperDeletesAtOnce)
{
    int cleanups = 0;
    int deletions = 0;
    CountingRefCounted* data = new CountingRefCounted(&cleanups, &deletions);
    // One release is enough, since the initial reference is the only one; cleanup and deletion
    // both happen here.
    data->Release();
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(1, deletions);
}

} // namespace object_tests
