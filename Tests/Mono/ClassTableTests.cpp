/*
 * Tests how engine class IDs map to managed classes and how engine objects get their managed
 * wrappers. Loading assemblies fills per-manager tables indexed by class ID, and global pointers
 * give direct views into the tables of one manager. A wrapper is made from the table entry for the
 * object's class, then cached, and it loses its native pointer when the object is destroyed. Each
 * test makes its own manager, and those that need filled tables load assemblies before looking
 * anything up.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Mono/MonoTestClasses.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace class_table_tests
{
namespace
{
// The tables are indexed by class ID from 0, so they need this value plus one entries.
int LargestRegisteredClassID()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), classIDs, false);
    int largest = 0;
    for (int classID : classIDs)
        largest = std::max(largest, classID);
    return largest;
}

// Comparing names makes a failure readable, and a null class becomes "(null)" instead of crashing
// the test. A class in the global namespace comes out with a leading dot.
std::string ManagedName(MonoClass* klass)
{
    return klass ? std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) : "(null)";
}

Torvu::GameObject* MakeGameObject()
{
    return static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
}

// Keeps a wrapper alive after its engine object let go of it.
class ScopedHandle
{
public:
    // The 1 asks for a pinned handle: the object is neither collected nor moved, so raw MonoObject
    // pointers to it stay usable until the handle is freed.
    explicit ScopedHandle(MonoObject* object)
        : m_Handle(mono_gchandle_new(object, 1))
    {
    }
    ~ScopedHandle() { mono_gchandle_free(m_Handle); }

private:
    uint32_t m_Handle;
};
} // namespace

TEST(ClassIDToMonoClass, EngineClassesWithoutNamesakeMapToTheNearestNamedAncestor)
{
    ScopedMonoManager manager;
    manager->SetAssemblyName(0, GetTestAssemblyPath("TorvuEngineMinimal.dll"), "Torvu Engine Special");
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager->LoadAllNecessaryAssemblies());

    MonoImage* engine = manager->GetAssemblyImage(0);
    MonoClass* object = mono_class_from_name(engine, "TorvuEngine", "Object");
    MonoClass* gameObject = mono_class_from_name(engine, "TorvuEngine", "GameObject");
    ASSERT_NE(nullptr, object);

    struct Case
    {
        int classID;
        MonoClass* expected;
    };
    // Of these classes the minimal assembly names only Object and GameObject, so the others climb
    // their base classes until they reach Object. ID 220 ends at Object here but at Behaviour with
    // the full assembly in the next test.
    const Case cases[] = {
        {ClassID(Object), object},      {ClassID(GameObject), gameObject}, {ClassID(Component), object},
        {ClassID(Behaviour), object},   {ClassID(MonoBehaviour), object},  {220, object},
        {ClassID(MonoManager), object},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(ManagedName(c.expected), ManagedName(manager->ClassIDToMonoClass(c.classID)));
        // Reads the global view directly, which must agree with the lookup through the manager.
        EXPECT_EQ(c.expected, gClassIDToClass[c.classID]);
        EXPECT_NE(nullptr, manager->ClassIDToVTable(c.classID));
    }
}

TEST(ClassIDToMonoClass, MapsEveryRegisteredClassOfTheEngineAssembly)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());

    const int size = LargestRegisteredClassID() + 1;
    EXPECT_EQ(static_cast<size_t>(size), manager->GetClassIDToMonoClass().size());
    EXPECT_EQ(size, gClassIDTableSize);
    // Same address, not merely equal content: the global pointer is a view into the manager's own
    // table.
    EXPECT_EQ(manager->GetClassIDToMonoClass().data(), gClassIDToClass);

    struct Case
    {
        int classID;
        const char* expected;
    };
    const Case cases[] = {
        {ClassID(Object), "TorvuEngine.Object"},
        {ClassID(GameObject), "TorvuEngine.GameObject"},
        {ClassID(Component), "TorvuEngine.Component"},
        {ClassID(Behaviour), "TorvuEngine.Behaviour"},
        {ClassID(MonoBehaviour), "TorvuEngine.MonoBehaviour"},
        {220, "TorvuEngine.Behaviour"},
        {ClassID(GlobalGameManager), "TorvuEngine.Object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(c.expected, ManagedName(manager->ClassIDToMonoClass(c.classID)));
        EXPECT_NE(nullptr, manager->ClassIDToVTable(c.classID));
    }

    // IDs that name no registered class stay empty.
    for (int classID = 0; classID < size; classID++)
    {
        if (Object::ClassIDToRTTI(classID) == nullptr)
        {
            EXPECT_EQ(nullptr, manager->ClassIDToMonoClass(classID)) << classID;
            EXPECT_EQ(nullptr, manager->ClassIDToVTable(classID)) << classID;
        }
    }
    // With size entries the last valid index is size - 1, so this ID is just past the end and must
    // give null instead of a read beyond the table.
    EXPECT_EQ(nullptr, manager->ClassIDToMonoClass(size));
}

// A new manager already has tables of full size, filled with null, so a lookup before loading is
// within range and simply finds no class. Asking for a wrapper then gives null.
TEST(ClassIDToMonoClass, TablesAreSizedAndEmptyBeforeAnyLoad)
{
    ScopedMonoManager manager;
    const size_t size = LargestRegisteredClassID() + 1;
    ASSERT_EQ(size, manager->GetClassIDToMonoClass().size());
    for (MonoClass* klass : manager->GetClassIDToMonoClass())
        EXPECT_EQ(nullptr, klass);

    Torvu::GameObject* gameObject = MakeGameObject();
    EXPECT_EQ(nullptr, ObjectToMonoObjectImpl(gameObject));
    DestroyObject(gameObject);
}

TEST(ClassIDToMonoClass, AManagerClearsTheViewsOnlyWhenTheyAreItsOwn)
{
    // Held by pointer so that it can be destroyed before the newer manager, which the reverse
    // order of scope exit would not allow.
    std::unique_ptr<ScopedMonoManager> older(new ScopedMonoManager());
    ScopedMonoManager newer;
    MonoClass** newerView = gClassIDToClass;
    ASSERT_EQ(newer->GetClassIDToMonoClass().data(), newerView);

    older.reset();
    // The newer manager took over the views when it was made, so the end of the older one must
    // leave them alone.
    EXPECT_EQ(newerView, gClassIDToClass);
    EXPECT_NE(nullptr, gClassIDToVTable);

    {
        ScopedMonoManager newest;
    }
    // The newest manager owned the views and cleared them as it went. They do not return to newer,
    // although that manager is still alive.
    EXPECT_EQ(nullptr, gClassIDToClass);
    EXPECT_EQ(nullptr, gClassIDToVTable);
    EXPECT_EQ(0, gClassIDTableSize);
}

TEST(ManagedWrapperLayout, NativeAndManagedOffsetsAgree)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    MonoClass* object = manager->GetMonoClass("Object", kEngineNameSpace);
    ASSERT_NE(nullptr, object);

    LogCapture log;
    EXPECT_TRUE(CheckManagedWrapperLayout(object));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // Native code reads wrappers through this struct, so its offsets must equal those Mono chose
    // for the managed fields.
    EXPECT_EQ(offsetof(ManagedObjectWrapperLayout, instanceID),
              mono_field_get_offset(mono_class_get_field_from_name(object, "m_InstanceID")));
    EXPECT_EQ(offsetof(ManagedObjectWrapperLayout, cachedPtr),
              mono_field_get_offset(mono_class_get_field_from_name(object, "m_CachedPtr")));
}

TEST(ManagedWrapperLayout, AnEngineAssemblyWithAnotherLayoutGetsNoWrappers)
{
    ScopedMonoManager manager;
    manager->SetAssemblyName(0, GetTestAssemblyPath("TorvuEngineBadLayout.dll"), "Torvu Engine Special");
    LogCapture log;
    // The result is not checked; what matters is the two logged errors and the tables that stay
    // empty.
    manager->LoadAllNecessaryAssemblies();

    // The two fields are swapped in this assembly: the ID lies at 24 and the pointer at 16, where
    // native code expects 16 and 24. Wrappers built on it would have each value read from the
    // other's place.
    EXPECT_EQ(
        1, log.CountExact("The managed Object field m_InstanceID is at offset 24 but native code expects 16.", kError))
        << log.Dump();
    EXPECT_EQ(
        1, log.CountExact("The managed Object field m_CachedPtr is at offset 16 but native code expects 24.", kError))
        << log.Dump();
    for (MonoClass* klass : manager->GetClassIDToMonoClass())
        EXPECT_EQ(nullptr, klass);

    Torvu::GameObject* gameObject = MakeGameObject();
    EXPECT_EQ(nullptr, ObjectToMonoObjectImpl(gameObject));
    DestroyObject(gameObject);
}

TEST(ManagedWrapper, IsMadeOnceAndBoundToItsObject)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    Torvu::GameObject* gameObject = MakeGameObject();

    MonoObject* wrapper = ObjectToMonoObjectImpl(gameObject);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(manager->ClassIDToMonoClass(ClassID(GameObject)), mono_object_get_class(wrapper));
    EXPECT_EQ(gameObject->GetInstanceID(), GetWrapperInstanceID(wrapper));
    EXPECT_EQ(gameObject, GetWrapperCachedPtr(wrapper));
    EXPECT_EQ(wrapper, gameObject->GetCachedMonoObject());
    EXPECT_NE(0u, gameObject->GetGCHandle());
    // From here on each way of asking, by pointer or by instance ID, must return the cached
    // wrapper and not a second one, since managed code would otherwise see two objects for one
    // engine object.
    EXPECT_EQ(wrapper, ObjectToMonoObjectImpl(gameObject));
    EXPECT_EQ(wrapper, ObjectToMonoObjectImpl2(gameObject, 7));
    EXPECT_EQ(wrapper, TransferPPtrToMonoObject(gameObject->GetInstanceID(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(gameObject, ResolveWrapperObject(wrapper));
    DestroyObject(gameObject);
}

TEST(ManagedWrapper, NullAndScriptBehavioursGetNoWrapper)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    EXPECT_EQ(nullptr, ObjectToMonoObjectImpl(nullptr));
    // Instance ID 0 stands for no object.
    EXPECT_EQ(nullptr, TransferPPtrToMonoObject(0, nullptr, 0, nullptr, nullptr));

    // The behaviour makes its script instance itself.
    Object* behaviour = Object::Produce(ClassID(MonoBehaviour));
    EXPECT_EQ(nullptr, ObjectToMonoObjectImpl(behaviour));
    EXPECT_EQ(nullptr, behaviour->GetCachedMonoObject());
    DestroyObject(behaviour);
}

TEST(ManagedWrapper, DestroyedObjectsWrapperComparesEqualToNull)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    Torvu::GameObject* first = MakeGameObject();
    Torvu::GameObject* second = MakeGameObject();
    MonoObject* firstWrapper = ObjectToMonoObjectImpl(first);
    MonoObject* secondWrapper = ObjectToMonoObjectImpl(second);
    // Destroying the engine object lets go of its wrapper, which could then be collected while the
    // checks below still use it. The second wrapper needs no such handle, as its object lives
    // until the last line.
    ScopedHandle keepFirst(firstWrapper);

    EXPECT_FALSE(CompareBaseObjects(firstWrapper, nullptr));
    EXPECT_FALSE(CompareBaseObjects(firstWrapper, secondWrapper));
    EXPECT_TRUE(CompareBaseObjects(firstWrapper, firstWrapper));
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));

    // Read beforehand because first is gone after the next line.
    const int instanceID = first->GetInstanceID();
    DestroyObject(first);
    // Destruction clears the native pointer but leaves the ID. The missing pointer is what marks
    // the wrapper as dead.
    EXPECT_EQ(nullptr, GetWrapperCachedPtr(firstWrapper));
    EXPECT_EQ(instanceID, GetWrapperInstanceID(firstWrapper));
    // A dead wrapper equals null from either side and still equals itself, but it does not equal
    // the wrapper of a live object.
    EXPECT_TRUE(CompareBaseObjects(firstWrapper, nullptr));
    EXPECT_TRUE(CompareBaseObjects(nullptr, firstWrapper));
    EXPECT_TRUE(CompareBaseObjects(firstWrapper, firstWrapper));
    EXPECT_FALSE(CompareBaseObjects(firstWrapper, secondWrapper));
    EXPECT_EQ(nullptr, ResolveWrapperObject(firstWrapper));
    DestroyObject(second);
}

TEST(ManagedWrapper, ManagedClassesNameTheirEngineClass)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    struct Case
    {
        const char* nameSpace;
        const char* name;
        int classID;
    };
    // The reverse direction: a script class such as AllCallbacks gets the ID of the engine class
    // it derives from, and a class with no engine class among its bases gets -1.
    const Case cases[] = {
        {"TorvuEngine", "Object", ClassID(Object)},
        {"TorvuEngine", "GameObject", ClassID(GameObject)},
        {"TorvuEngine", "Behaviour", ClassID(Behaviour)},
        {"TorvuEngine", "MonoBehaviour", ClassID(MonoBehaviour)},
        // Script objects are behaviours without a game object.
        {"TorvuEngine", "ScriptableObject", ClassID(MonoBehaviour)},
        {"", "AllCallbacks", ClassID(MonoBehaviour)},
        {"", "ScriptObject", ClassID(MonoBehaviour)},
        {"", "ProbeBase", -1},
        {"TorvuEngine", "TorvuException", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoClass* klass = manager->GetMonoClass(c.name, c.nameSpace);
        ASSERT_NE(nullptr, klass);
        EXPECT_EQ(c.classID, GetClassIDFromMonoClass(klass));
    }
}

} // namespace class_table_tests
