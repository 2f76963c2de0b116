/*
 * Checks how a managed wrapper is turned back into its engine object, both for references that
 * must resolve and for optional ones. Small helpers build wrappers in two states, with a cached
 * pointer or with an instance ID alone, and call the probe's managed methods through Invoke. The
 * tests then destroy or withhold the object and look at the result and the exception. One test
 * installs its own persistent manager hooks to follow the path where an ID names an object that
 * must first be read from a file. Objects made here belong to the test, which destroys them
 * itself.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"

// Resolving managed wrappers back to engine objects, through the probe
// assembly's rows (its classes have the engine wrapper's layout).

namespace reference_tests
{
namespace
{
// Produce only makes the object; Reset gives it its default state before the name is set. The
// caller must destroy it.
Torvu::GameObject* NewGameObject(const char* name)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

// The wrapper holds the cached pointer as well as the ID, unlike one from UncachedWrapper.
MonoObject* ProbeGameObject(Torvu::GameObject* gameObject)
{
    return NewBoundWrapper(GetProbeClass("ProbeGameObject"), gameObject);
}

// A wrapper as the engine leaves one that names an object it never cached.
MonoObject* UncachedWrapper(const char* className, int instanceID)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), GetProbeClass(className));
    SetWrapperFields(wrapper, instanceID, nullptr);
    return wrapper;
}

// Gives 0 when the call raised, so callers have to look at the exception to tell a failure from an
// ID.
int ResolvedInstanceID(MonoObject* wrapper, MonoObject** exception)
{
    void* arguments[1] = {wrapper};
    MonoObject* result =
        Invoke(FindManagedMethod(GetProbeClass("ProbeObject"), "ResolvedInstanceID", 1), nullptr, arguments, exception);
    return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : 0;
}

int OptionalInstanceID(MonoObject* wrapper)
{
    void* arguments[1] = {wrapper};
    MonoObject* exception = nullptr;
    MonoObject* result = Invoke(FindManagedMethod(GetProbeClass("ProbeObject"), "OptionalInstanceID", 1), nullptr,
                                arguments, &exception);
    EXPECT_EQ(exception, nullptr) << ExceptionMessage(exception);
    // -1 marks a call that returned nothing, which keeps it apart from the 0 the probe returns for
    // a null or dead object.
    return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1;
}

// -1 means the getter raised; the tests here use layers of 0 and above, so the two cannot be
// confused.
int Layer(MonoObject* wrapper, MonoObject** exception)
{
    MonoObject* result = GetProperty(wrapper, "layer", exception);
    return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1;
}

// The empty message is part of what is checked, because the runtime's own null reference exception
// normally carries a text.
void ExpectEmptyNullReference(MonoObject* exception)
{
    EXPECT_EQ(ExceptionClassName(exception), "System.NullReferenceException");
    EXPECT_EQ(ExceptionMessage(exception), "");
}
} // namespace

TEST(Reference, LiveWrapperReachesItsObject)
{
    Torvu::GameObject* gameObject = NewGameObject("Live");
    MonoObject* wrapper = ProbeGameObject(gameObject);

    MonoObject* exception = nullptr;
    EXPECT_EQ(ResolvedInstanceID(wrapper, &exception), gameObject->GetInstanceID());
    EXPECT_EQ(exception, nullptr);

    int layer = 9;
    SetProperty(wrapper, "layer", &layer, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(gameObject->GetLayer(), 9);
    EXPECT_EQ(Layer(wrapper, &exception), 9);
    EXPECT_EQ(exception, nullptr);
    DestroyObject(gameObject);
}

TEST(Reference, NullRaisesNullReferenceWithEmptyMessage)
{
    MonoObject* exception = nullptr;
    ResolvedInstanceID(nullptr, &exception);
    ExpectEmptyNullReference(exception);
}

TEST(Reference, DestroyedObjectRaisesAlthoughItsPointerWasCached)
{
    Torvu::GameObject* gameObject = NewGameObject("Doomed");
    gameObject->SetLayer(3);
    MonoObject* wrapper = ProbeGameObject(gameObject);
    const int instanceID = gameObject->GetInstanceID();
    // Confirms that the pointer was cached to begin with; otherwise the null found after
    // destruction would prove nothing.
    ASSERT_EQ(GetWrapperCachedPtr(wrapper), gameObject);

    DestroyObject(gameObject);
    // The engine cut the wrapper's link; the wrapper still names the old ID.
    EXPECT_EQ(GetWrapperCachedPtr(wrapper), nullptr);
    // The ID outlives the object, so resolving has to fail on the lookup and not for want of an
    // ID.
    EXPECT_EQ(GetWrapperInstanceID(wrapper), instanceID);

    MonoObject* exception = nullptr;
    EXPECT_EQ(Layer(wrapper, &exception), -1);
    ExpectEmptyNullReference(exception);

    // The setter resolves the wrapper on its own path, so it is checked apart from the getter.
    int layer = 4;
    SetProperty(wrapper, "layer", &layer, &exception);
    ExpectEmptyNullReference(exception);
}

TEST(Reference, ScriptsCatchTheEmptyNullReference)
{
    Torvu::GameObject* gameObject = NewGameObject("Caught");
    MonoObject* wrapper = ProbeGameObject(gameObject);
    DestroyObject(gameObject);

    void* arguments[1] = {wrapper};
    MonoObject* exception = nullptr;
    MonoObject* layer =
        Invoke(FindManagedMethod(GetProbeClass("ProbeScripts"), "CatchLayer", 1), nullptr, arguments, &exception);
    // The script is meant to catch the exception itself, so none may come out of Invoke.
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(layer)), -1000);

    MonoObject* name =
        Invoke(FindManagedMethod(GetProbeClass("ProbeScripts"), "CatchName", 1), nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    // The text ends at the colon because the caught exception's message is empty.
    EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(name)), "NullReferenceException:");
}

TEST(Reference, UncachedWrapperResolvesByInstanceIDWithoutFillingTheCache)
{
    Torvu::GameObject* gameObject = NewGameObject("ByID");
    MonoObject* wrapper = UncachedWrapper("ProbeGameObject", gameObject->GetInstanceID());

    MonoObject* exception = nullptr;
    EXPECT_EQ(ResolvedInstanceID(wrapper, &exception), gameObject->GetInstanceID());
    EXPECT_EQ(exception, nullptr);
    // Resolving left the pointer null, so the next call has to look the ID up again. That is why
    // the same wrapper raises once the object is destroyed.
    EXPECT_EQ(GetWrapperCachedPtr(wrapper), nullptr);
    DestroyObject(gameObject);

    ResolvedInstanceID(wrapper, &exception);
    ExpectEmptyNullReference(exception);
}

namespace
{
// A persistent manager that holds exactly one object in a file.
const int kFileObjectID = 1000002;
// Counts the loads, so the test can tell a read from the file from a lookup in memory.
int gReads = 0;

bool IsFileObject(int instanceID)
{
    return instanceID == kFileObjectID;
}

Object* ReadFileObject(int instanceID)
{
    if (instanceID != kFileObjectID)
        return nullptr;
    gReads++;
    // Produced under the requested ID, so that a later IDToPointer finds this object and no second
    // read is needed.
    Torvu::GameObject* gameObject =
        static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject), kFileObjectID));
    gameObject->Reset();
    // The layer of 7 marks the object as the one made here; a freshly reset object would not prove
    // where it came from.
    gameObject->SetLayer(7);
    return gameObject;
}

const PersistentManagerHooks kFileHooks = {&IsFileObject, &ReadFileObject, nullptr, nullptr, nullptr, nullptr};
} // namespace

TEST(Reference, ObjectOfAFileNotInMemoryIsLoadedAndTheCallProceeds)
{
    // The hooks are global, so the previous set is kept and put back at the end for the tests that
    // follow.
    const PersistentManagerHooks* previous = GetInstalledHooks<PersistentManagerHooks>();
    InstallHooks<PersistentManagerHooks>(&kFileHooks);
    gReads = 0;
    // The object must not be in memory yet, or the lookup would succeed without calling the read
    // hook.
    ASSERT_EQ(Object::IDToPointer(kFileObjectID), nullptr);

    MonoObject* wrapper = UncachedWrapper("ProbeGameObject", kFileObjectID);
    MonoObject* exception = nullptr;
    EXPECT_EQ(Layer(wrapper, &exception), 7);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(gReads, 1);
    Object* loaded = Object::IDToPointer(kFileObjectID);
    ASSERT_NE(loaded, nullptr);

    // Now in memory: no second read.
    EXPECT_EQ(Layer(wrapper, &exception), 7);
    EXPECT_EQ(gReads, 1);

    InstallHooks<PersistentManagerHooks>(previous);
    DestroyObject(loaded);
}

TEST(Reference, OptionalArgumentPassesNullOnForNullAndDeadWrappers)
{
    Torvu::GameObject* gameObject = NewGameObject("Optional");
    const int instanceID = gameObject->GetInstanceID();
    MonoObject* cached = ProbeGameObject(gameObject);
    // Both wrappers name the same object, one by pointer and one by ID alone, so each way of
    // resolving is checked before and after destruction.
    MonoObject* uncached = UncachedWrapper("ProbeObject", instanceID);

    EXPECT_EQ(OptionalInstanceID(nullptr), 0);
    EXPECT_EQ(OptionalInstanceID(cached), instanceID);
    EXPECT_EQ(OptionalInstanceID(uncached), instanceID);

    // After this both wrappers still hold the old ID, yet the optional form yields 0 and raises
    // nothing, where the required form would raise.
    DestroyObject(gameObject);
    EXPECT_EQ(OptionalInstanceID(cached), 0);
    EXPECT_EQ(OptionalInstanceID(uncached), 0);
}

} // namespace reference_tests
