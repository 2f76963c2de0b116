/*
 * Checks the two reference types: PPtr, which is compared and ordered by instance ID, and
 * ImmediatePtr, whose single word holds either a tagged ID or a resolved pointer. Resolution tries
 * live objects first and then the readObject hook, which a fake loader serves here. The loader
 * records each request, so tests can tell a lookup from a load. FakeLoaderScope sets the one
 * loadable ID, clears the requests and installs the hooks, and its destructor removes them.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/BaseClasses/TestClasses.h"

namespace p_ptr_tests
{
namespace
{
// A persistent manager that can "load" exactly one ID by producing an object.
struct FakeLoader
{
    static int& LoadableID()
    {
        static int id = 0;
        return id;
    }
    static std::vector<int>& Requests()
    {
        static std::vector<int> requests;
        return requests;
    }
    // The request is recorded before the live lookup, so even a read that finds a live object is
    // counted. A successful load creates an object under the requested ID, which the test must
    // then destroy.
    static Object* Read(int instanceID)
    {
        Requests().push_back(instanceID);
        if (Object* live = Object::IDToPointer(instanceID))
            return live;
        if (instanceID != LoadableID())
            return nullptr;
        return Object::Produce(ClassID(EditorExtension), instanceID);
    }
    static bool Available(int instanceID) { return instanceID == LoadableID(); }
};

class FakeLoaderScope
{
public:
    explicit FakeLoaderScope(int loadableID)
    {
        FakeLoader::LoadableID() = loadableID;
        FakeLoader::Requests().clear();
        m_Hooks.readObject = &FakeLoader::Read;
        m_Hooks.isInstanceIDAvailable = &FakeLoader::Available;
        InstallHooks<PersistentManagerHooks>(&m_Hooks);
    }
    ~FakeLoaderScope() { InstallHooks<PersistentManagerHooks>(nullptr); }

private:
    PersistentManagerHooks m_Hooks = {};
};
} // namespace

TEST(PPtr, NullReferenceNeverReachesThePersistentManager)
{
    // With 0 as the loadable ID, a null reference that reached the loader would ask it to produce
    // an object, not just leave a request.
    FakeLoaderScope loader(0);
    PPtr<Object> null;
    EXPECT_EQ(0, null.GetInstanceID());
    EXPECT_EQ(nullptr, static_cast<Object*>(null));
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(0));
    EXPECT_TRUE(FakeLoader::Requests().empty());
}

TEST(PPtr, FollowsLiveObjectsAndLoadsOthersThroughThePersistentManager)
{
    FakeLoaderScope loader(4242);
    ObjectScope scope;
    EditorExtension* live = scope.Add(static_cast<EditorExtension*>(Object::Produce(ClassID(EditorExtension))));
    PPtr<EditorExtension> toLive(live);
    EXPECT_EQ(live, static_cast<EditorExtension*>(toLive));
    EXPECT_TRUE(FakeLoader::Requests().empty());

    PPtr<EditorExtension> toFile(4242);
    EditorExtension* loaded = toFile;
    ASSERT_NE(nullptr, loaded);
    // The load made a new object, so it goes into the scope like one made directly.
    scope.Add(loaded);
    EXPECT_EQ(4242, loaded->GetInstanceID());
    // The live reference added nothing to the list; only the load did.
    EXPECT_EQ(std::vector<int>{4242}, FakeLoader::Requests());

    PPtr<EditorExtension> missing(4244);
    EXPECT_EQ(nullptr, static_cast<EditorExtension*>(missing));
    EXPECT_TRUE(IsObjectAvailable(4242));
    // The fake reports only 4242 as available, so this result comes from the object being alive.
    EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
    EXPECT_FALSE(IsObjectAvailable(4244));
}

TEST(PPtr, ObjectOfAnotherClassResolvesToNullAndStaysAlive)
{
    ObjectScope scope;
    Torvu::GameObject* go = scope.MakeGameObject("go");
    RecordingComponent* component = RecordingComponent::Make("c");
    go->AddComponent(component);

    // The ID belongs to a live object, but a GameObject is not a RecordingComponent, so the
    // reference yields null.
    EXPECT_EQ(nullptr, static_cast<RecordingComponent*>(PPtr<RecordingComponent>(go->GetInstanceID())));
    EXPECT_EQ(nullptr,
              static_cast<DerivedRecordingComponent*>(PPtr<DerivedRecordingComponent>(component->GetInstanceID())));
    // A class mismatch affects only the reference; the object stays registered.
    EXPECT_EQ(go, Object::IDToPointer(go->GetInstanceID()));

    // Base-class references accept derived objects.
    EXPECT_EQ(component, static_cast<Torvu::Component*>(PPtr<Torvu::Component>(component->GetInstanceID())));
    EXPECT_EQ(go, static_cast<Object*>(PPtr<Object>(go->GetInstanceID())));

    ImmediatePtr<Torvu::Component> wrong;
    wrong.SetInstanceID(go->GetInstanceID());
    EXPECT_EQ(nullptr, static_cast<Torvu::Component*>(wrong));
    // The mismatch is stored as a plain null, so the ID is no longer held.
    EXPECT_EQ(0u, wrong.GetTargetWordInternal());
}

TEST(PPtr, ComparesAndOrdersByInstanceID)
{
    // The order is signed: -6 comes before 0. An unsigned comparison would put the negative IDs
    // last.
    std::set<PPtr<Object>> set;
    for (int id : {4, -6, 0, 2, -2})
        set.insert(PPtr<Object>(id));
    std::vector<int> ids;
    for (const PPtr<Object>& p : set)
        ids.push_back(p.GetInstanceID());
    EXPECT_EQ((std::vector<int>{-6, -2, 0, 2, 4}), ids);
    EXPECT_TRUE(PPtr<Object>(2) == PPtr<Object>(2));
    EXPECT_TRUE(PPtr<Object>(2) != PPtr<Object>(4));
}

TEST(PPtr, TypeStringNamesTheReferencedClass)
{
    // The string uses the class name without its namespace.
    EXPECT_STREQ("PPtr<Component>", PPtr<Torvu::Component>::GetTypeString());
    EXPECT_STREQ("PPtr<GameObject>", PPtr<Torvu::GameObject>::GetTypeString());
    EXPECT_STREQ("PPtr<Object>", PPtr<Object>::GetTypeString());
    EXPECT_STREQ("PPtr<Component>", ImmediatePtr<Torvu::Component>::GetTypeString());
    // Built once and kept.
    EXPECT_EQ(PPtr<Torvu::Component>::GetTypeString(), ImmediatePtr<Torvu::Component>::GetTypeString());
}

// The unresolved word is the ID with its lowest bit set, which is free because instance IDs are
// even: 1000 becomes 1001. Negative IDs are widened with their sign, so -2 becomes -1 and -8
// becomes -7 at pointer width. ID 0 becomes 1, which keeps an unresolved null distinct from a
// resolved one.
TEST(ImmediatePtr, TagBitMarksTheUnresolvedForm)
{
    struct Case
    {
        int instanceID;
        uintptr_t word;
    };
    const Case cases[] = {
        {0, 1},
        {2, 3},
        {1000, 1001},
        {-2, static_cast<uintptr_t>(static_cast<intptr_t>(-1))},
        {-8, static_cast<uintptr_t>(static_cast<intptr_t>(-7))},
    };
    for (const Case& c : cases)
    {
        ImmediatePtr<Object> p;
        p.SetInstanceID(c.instanceID);
        EXPECT_EQ(c.word, p.GetTargetWordInternal()) << c.instanceID;
        EXPECT_FALSE(p.IsResolved());
        EXPECT_EQ(c.instanceID, p.GetInstanceID());
    }
}

TEST(ImmediatePtr, ResolvesOnFirstUseAndCachesThePointer)
{
    ObjectScope scope;
    Torvu::GameObject* go = scope.MakeGameObject("go");
    ImmediatePtr<Torvu::GameObject> p;
    p.SetInstanceID(go->GetInstanceID());
    EXPECT_EQ(go->GetInstanceID(), p.GetInstanceID());
    // The conversion does the resolving and replaces the tagged ID with the pointer.
    EXPECT_EQ(go, static_cast<Torvu::GameObject*>(p));
    EXPECT_TRUE(p.IsResolved());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(go), p.GetTargetWordInternal());
    // The word now holds an address, yet the ID reads the same as before resolution.
    EXPECT_EQ(go->GetInstanceID(), p.GetInstanceID());
    EXPECT_STREQ("go", p->GetName());
}

TEST(ImmediatePtr, UnresolvedNullBecomesAPlainNull)
{
    FakeLoaderScope loader(0);
    ImmediatePtr<Object> p;
    p.SetInstanceID(0);
    EXPECT_EQ(1u, p.GetTargetWordInternal());
    EXPECT_EQ(nullptr, static_cast<Object*>(p));
    // The word goes from 1 to 0: the tag is dropped without asking the loader.
    EXPECT_EQ(0u, p.GetTargetWordInternal());
    EXPECT_EQ(0, p.GetInstanceID());
    EXPECT_TRUE(FakeLoader::Requests().empty());
}

TEST(ImmediatePtr, AFailedResolutionIsNotRetriedWhenTheObjectBecomesLoadable)
{
    FakeLoaderScope loader(0);
    ImmediatePtr<Object> p;
    p.SetInstanceID(5550);
    EXPECT_EQ(nullptr, static_cast<Object*>(p));
    EXPECT_EQ(std::vector<int>{5550}, FakeLoader::Requests());

    // From here the loader could produce the object, so another request would succeed.
    FakeLoader::LoadableID() = 5550;
    EXPECT_EQ(nullptr, static_cast<Object*>(p));
    // The failure replaced the ID with null, so 5550 is lost until it is set again.
    EXPECT_EQ(0, p.GetInstanceID());
    EXPECT_EQ(1u, FakeLoader::Requests().size());
}

TEST(ImmediatePtr, AssigningAPointerStoresTheResolvedForm)
{
    ObjectScope scope;
    Torvu::GameObject* go = scope.MakeGameObject("go");
    ImmediatePtr<Torvu::GameObject> p;
    // Leaves an unresolved ID behind, to show that assignment overwrites it without resolving it.
    p.SetInstanceID(12);
    p = go;
    EXPECT_TRUE(p.IsResolved());
    EXPECT_EQ(go->GetInstanceID(), p.GetInstanceID());
    p = nullptr;
    EXPECT_EQ(0u, p.GetTargetWordInternal());
}

TEST(PPtr, ReferencesConvertToFileIdentifiersAndBackWithoutAPersistentManager)
{
    // Neither result below is -1, so leftover starting values would be noticed.
    int fileIndex = -1;
    int fileID = -1;
    MemoryIDToFileIDWrapper(-14, fileIndex, fileID);
    EXPECT_EQ(0, fileIndex);
    EXPECT_EQ(-14, fileID);
    int instanceID = 0;
    // File index 0 passes the ID through unchanged, which makes the round trip exact.
    FileIDToMemoryIDWrapper(0, -14, instanceID);
    EXPECT_EQ(-14, instanceID);
    // Without a persistent manager another file index cannot be mapped. The result is set to 0,
    // replacing the -14 from the previous call.
    FileIDToMemoryIDWrapper(3, 7, instanceID);
    EXPECT_EQ(0, instanceID);
}

} // namespace p_ptr_tests
