/*
 * Checks how managed code finds native objects: component lookup by name and by type, object
 * searches in three modes, and the class IDs, active-scene test and wrapper equality that belong
 * to them. Two fixtures extend MessagingTest with a fixed set of objects, so their SetUp runs the
 * base one first. Tests resolve a class name with ScriptOrEngineClass, call the lookup, and turn
 * the returned wrappers into label strings such as "Holder.Camera", with "null" for no result.
 * Component lookups are compared in list order, object searches after sorting.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Mono/MessagingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace lookup_tests
{
namespace
{
// The underscore keeps the type apart from the Labels function, which the tests call on managed
// arrays.
typedef std::vector<std::string> Labels_;

// Takes the vector by value, so the caller's copy stays as it was. Since results are sorted before
// comparing, the expected lists must be written in sorted order too.
std::vector<std::string> Sorted(std::vector<std::string> labels)
{
    std::sort(labels.begin(), labels.end());
    return labels;
}

// Script classes win over engine classes of the same name, and the two built-in types come last.
// An unknown name gives nullptr, which callers check before asking for the type.
MonoClass* ScriptOrEngineClass(const char* name)
{
    if (MonoClass* klass = GetScriptClass(name))
        return klass;
    if (MonoClass* klass = EngineClass(name))
        return klass;
    if (std::string(name) == "String")
        return mono_get_string_class();
    if (std::string(name) == "Int32")
        return mono_get_int32_class();
    return nullptr;
}

// Components in list order: Transform, Camera, LookupOther, LookupDerived, LookupBase.
class ComponentLookupTest : public MessagingTest
{
protected:
    // The order of the additions is what the tests rely on: expected "first" results and the index
    // used in ScriptsWithoutInstanceAreSkipped follow from it. A failed ASSERT here makes
    // googletest skip the test body.
    void SetUp() override
    {
        MessagingTest::SetUp();
        m_GameObject = &NewNode("Holder");
        std::string error;
        ASSERT_NE(nullptr, AddComponent(*m_GameObject, "Camera", &error)) << error;
        AddScript(*m_GameObject, "LookupOther");
        // Added before LookupBase so that a search for the base class has to accept a subclass
        // instance: it must return this one, not the exact match behind it.
        AddScript(*m_GameObject, "LookupDerived");
        AddScript(*m_GameObject, "LookupBase");
    }

    Torvu::GameObject* m_GameObject = nullptr;
};
} // namespace

TEST_F(ComponentLookupTest, ByNameFindsEngineClassesThenScripts)
{
    // A script asset naming the interface, as a project with such a file has.
    MonoScript* interfaceScript = GetTestScript("IWalkable");
    // Checked first, so that a failure in the IWalkable row below concerns the lookup and not a
    // script asset without a class.
    ASSERT_NE(nullptr, interfaceScript->GetClass());

    struct Case
    {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"Transform", "Holder.Transform"},
        {"Behaviour", "Holder.Camera"},
        {"Component", "Holder.Transform"},
        {"LookupOther", "Holder.LookupOther"},
        // The first script of the class or of a subclass.
        {"LookupBase", "Holder.LookupDerived"},
        {"LookupDerived", "Holder.LookupDerived"},
        {"IWalkable", "Holder.LookupDerived"},
        // Engine classes that are not components fall back to the scripts.
        {"Material", "null"},
        {"GameObject", "null"},
        {"Rigidbody", "null"},
        {"LookupAsset", "null"},
        {"NoSuchClass", "null"},
        {"", "null"},
    };
    // Starts after the objects are set up, so only messages from the lookups are counted.
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* found = MonoGetComponentImplementation(*m_GameObject, std::string(c.name));
        EXPECT_EQ(c.found, Label(found));
        // For scripts the wrapper must be the very instance the behaviour holds, not a second
        // object naming it. The class check has to come before the cast, because Transform and
        // Camera are found here too and are no MonoBehaviour.
        if (found != nullptr && GetWrapperCachedPtr(found)->IsDerivedFrom(ClassID(MonoBehaviour)))
        {
            EXPECT_EQ(static_cast<MonoBehaviour*>(GetWrapperCachedPtr(found))->GetInstance(), found);
        }
    }
    // The six names that find nothing must be as quiet as the hits.
    EXPECT_EQ(0u, log.Count());
}

TEST_F(ComponentLookupTest, ByTypeSelectsEngineClassesOrScriptClasses)
{
    struct Case
    {
        const char* type;
        const char* first;
        Labels_ all;
    };
    // The lists are in component order and compared unsorted, so each non-empty list begins with
    // the row's first result. ProbeTarget, though no component, still yields an empty array and
    // not null.
    const Case cases[] = {
        {"Transform", "Holder.Transform", {"Holder.Transform"}},
        {"Component",
         "Holder.Transform",
         {"Holder.Transform", "Holder.Camera", "Holder.LookupOther", "Holder.LookupDerived", "Holder.LookupBase"}},
        {"Behaviour",
         "Holder.Camera",
         {"Holder.Camera", "Holder.LookupOther", "Holder.LookupDerived", "Holder.LookupBase"}},
        {"MonoBehaviour", "Holder.LookupOther", {"Holder.LookupOther", "Holder.LookupDerived", "Holder.LookupBase"}},
        {"LookupBase", "Holder.LookupDerived", {"Holder.LookupDerived", "Holder.LookupBase"}},
        {"LookupDerived", "Holder.LookupDerived", {"Holder.LookupDerived"}},
        {"IWalkable", "Holder.LookupDerived", {"Holder.LookupDerived", "Holder.LookupBase"}},
        {"LookupOther", "Holder.LookupOther", {"Holder.LookupOther"}},
        {"Rigidbody", "null", {}},
        {"LookupAsset", "null", {}},
        {"ProbeTarget", "null", {}},
    };
    // The array's element class is Component whatever type was asked for, unlike
    // FindObjectsOfType, whose arrays take the requested class.
    MonoClass* componentClass = GetTestMonoManager().ClassIDToMonoClass(ClassID(Component));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        MonoClass* klass = ScriptOrEngineClass(c.type);
        ASSERT_NE(nullptr, klass);
        EXPECT_EQ(c.first, Label(MonoGetComponentImplementation(*m_GameObject, TypeOf(klass), true)));
        MonoArray* all = MonoGetComponentsImplementation(*m_GameObject, TypeOf(klass));
        ASSERT_NE(nullptr, all);
        EXPECT_EQ(componentClass,
                  mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(all))));
        EXPECT_EQ(c.all, Labels(all));
    }
}

// For a null type, String, Int32 and Vector3, the array lookup returns null. A class such as
// Rigidbody, which merely has no match, returns an empty array instead.
TEST_F(ComponentLookupTest, TypesThatAreNotClassesFindNothing)
{
    MonoReflectionType* types[] = {nullptr, TypeOf(mono_get_string_class()), TypeOf(mono_get_int32_class()),
                                   TypeOf(EngineClass("Vector3"))};
    for (MonoReflectionType* type : types)
    {
        EXPECT_EQ(nullptr, MonoGetComponentImplementation(*m_GameObject, type, false));
        EXPECT_EQ(nullptr, MonoGetComponentsImplementation(*m_GameObject, type));
    }
}

TEST_F(ComponentLookupTest, ScriptsWithoutInstanceAreSkipped)
{
    // Counting from zero: Transform 0, Camera 1, LookupOther 2, LookupDerived 3, LookupBase 4.
    // Changing the order in SetUp means changing this index.
    MonoBehaviour* derived = static_cast<MonoBehaviour*>(&m_GameObject->GetComponentAtIndex(3));
    derived->ReleaseMonoInstance();
    // The component stays on the object but has no managed instance to return, so the search must
    // go on to index 4. With the instance present, the same lookup gives Holder.LookupDerived.
    EXPECT_EQ("Holder.LookupBase", Label(MonoGetComponentImplementation(*m_GameObject, std::string("LookupBase"))));
    EXPECT_EQ("Holder.LookupBase",
              Label(MonoGetComponentImplementation(*m_GameObject, TypeOf(GetScriptClass("LookupBase")), false)));
}

// ---------------------------------------------------------------------------

namespace
{
// Active (LookupBase, LookupDerived), Inactive (LookupBase), Hidden (hide
// flag 4, with a hidden LookupBase), and the script objects Asset and
// HiddenAsset (hide flag 4).
class FindObjectsTest : public MessagingTest
{
protected:
    // The flag is set on the hidden object and on its script separately, as each is an object that
    // the search filters by itself. Script objects have no game object, so their labels start with
    // "-." and the names set here do not show up in the expected results.
    void SetUp() override
    {
        MessagingTest::SetUp();
        Torvu::GameObject& active = NewNode("Active");
        AddScript(active, "LookupBase");
        AddScript(active, "LookupDerived");
        Torvu::GameObject& inactive = NewNode("Inactive");
        AddScript(inactive, "LookupBase");
        inactive.Deactivate();
        Torvu::GameObject& hidden = NewNode("Hidden");
        AddScript(hidden, "LookupBase")->SetHideFlags(kDontSave);
        hidden.SetHideFlags(kDontSave);

        LogCapture log;
        MonoBehaviour* asset = CreateScriptableObject(std::string("LookupAsset"));
        ASSERT_NE(nullptr, asset);
        asset->SetName("Asset");
        MonoBehaviour* hiddenAsset = CreateScriptableObject(std::string("LookupDerivedAsset"));
        ASSERT_NE(nullptr, hiddenAsset);
        hiddenAsset->SetName("HiddenAsset");
        hiddenAsset->SetHideFlags(kDontSave);
    }

    // Uses EXPECT because googletest's ASSERT macros only work in functions returning void.
    std::vector<std::string> Find(const char* type, int mode)
    {
        MonoClass* klass = ScriptOrEngineClass(type);
        EXPECT_NE(nullptr, klass) << type;
        MonoArray* found = FindObjectsOfType(TypeOf(klass), mode);
        EXPECT_NE(nullptr, found) << type;
        if (found != nullptr)
        {
            EXPECT_EQ(klass, mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(found))));
        }
        return Sorted(Labels(found));
    }
};
} // namespace

TEST_F(FindObjectsTest, ModesFilterHiddenAndInactiveObjects)
{
    struct Case
    {
        const char* type;
        int mode;
        Labels_ found;
    };
    // Four scripts match LookupBase. kFindAnything returns all four, kFindAssets drops the hidden
    // one and leaves three, and kFindActiveSceneObjects also drops the inactive one and leaves
    // two. The MonoBehaviour row must leave out script objects, although ScriptableObject maps to
    // the same class ID, so the managed class has to be compared as well.
    const Case cases[] = {
        {"LookupBase", kFindAssets, {"Active.LookupBase", "Active.LookupDerived", "Inactive.LookupBase"}},
        {"LookupBase", kFindActiveSceneObjects, {"Active.LookupBase", "Active.LookupDerived"}},
        {"LookupBase",
         kFindAnything,
         {"Active.LookupBase", "Active.LookupDerived", "Hidden.LookupBase", "Inactive.LookupBase"}},
        {"LookupDerived", kFindAnything, {"Active.LookupDerived"}},
        {"GameObject", kFindAssets, {"Active", "Inactive"}},
        {"GameObject", kFindActiveSceneObjects, {"Active"}},
        {"GameObject", kFindAnything, {"Active", "Hidden", "Inactive"}},
        // Script objects are active scene objects.
        {"LookupAsset", kFindAssets, {"-.LookupAsset"}},
        {"LookupAsset", kFindActiveSceneObjects, {"-.LookupAsset"}},
        {"LookupAsset", kFindAnything, {"-.LookupAsset", "-.LookupDerivedAsset"}},
        {"ScriptableObject", kFindActiveSceneObjects, {"-.LookupAsset"}},
        {"MonoBehaviour", kFindActiveSceneObjects, {"Active.LookupBase", "Active.LookupDerived"}},
        {"LookupOther", kFindAnything, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(c.found, Find(c.type, c.mode));
    }
}

TEST_F(FindObjectsTest, TypeThatIsNoEngineObjectIsLogged)
{
    const char* types[] = {"String", "ProbeTarget", "IWalkable"};
    for (const char* type : types)
    {
        SCOPED_TRACE(type);
        // A new capture for each type, so the counts below start from zero.
        LogCapture log;
        MonoClass* klass = ScriptOrEngineClass(type);
        ASSERT_NE(nullptr, klass);
        EXPECT_EQ(nullptr, FindObjectsOfType(TypeOf(klass), kFindAnything));
        const std::string expected =
            std::string("FindAllObjectsOfType: The type has to be derived from Object. Type is ") +
            mono_class_get_name(klass) + ".";
        EXPECT_EQ(1, log.CountExact(expected, kError));
        // Together with the exact match above, this shows that the one error is the only message.
        EXPECT_EQ(1u, log.Count());
    }
}

// The collected wrappers are native pointers: many objects must all fit.
TEST_F(MessagingTest, FindObjectsOfTypeKeepsEveryObjectOfLargeSets)
{
    MonoClass* gameObjectClass = EngineClass("GameObject");
    // Must stay ascending: objects are kept between rounds and only the difference is created.
    // Going from 1 to 249 adds 248, and from 501 to 1200 adds 699.
    const int counts[] = {1, 249, 250, 500, 501, 1200};
    int made = 0;
    for (int count : counts)
    {
        SCOPED_TRACE(count);
        for (; made < count; made++)
            NewGameObject(("Many" + std::to_string(made)).c_str());
        // The exact count holds only while no other unhidden game object exists.
        MonoArray* found = FindObjectsOfType(TypeOf(gameObjectClass), kFindAssets);
        ASSERT_NE(nullptr, found);
        ASSERT_EQ(static_cast<uintptr_t>(count), mono_array_length(found));
        std::vector<std::string> labels = Sorted(Labels(found));
        // std::unique removes only neighbouring duplicates, which is why the labels are sorted
        // first. Each name carries its own number, so an object returned twice would leave fewer
        // labels than count.
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        EXPECT_EQ(static_cast<size_t>(count), labels.size());
        for (const std::string& label : labels)
            EXPECT_EQ(0u, label.find("Many")) << label;
    }
}

// A component takes its answer from its game object, while script objects and script assets,
// having none, count as active until they are persistent.
TEST_F(MessagingTest, IsActiveSceneObjectFollowsTheGameObject)
{
    Torvu::GameObject& active = NewNode("Active");
    MonoBehaviour* activeScript = AddScript(active, "LookupBase");
    Torvu::GameObject& inactive = NewNode("Inactive");
    MonoBehaviour* inactiveScript = AddScript(inactive, "LookupBase");
    inactive.Deactivate();
    MonoBehaviour* asset = CreateScriptableObject(std::string("LookupAsset"));
    ASSERT_NE(nullptr, asset);
    Object* script = GetTestScript("LookupBase");

    EXPECT_TRUE(IsActiveSceneObject(active));
    EXPECT_TRUE(IsActiveSceneObject(*activeScript));
    EXPECT_TRUE(IsActiveSceneObject(*active.QueryComponentImplementation(ClassID(Transform))));
    EXPECT_FALSE(IsActiveSceneObject(inactive));
    EXPECT_FALSE(IsActiveSceneObject(*inactiveScript));
    EXPECT_TRUE(IsActiveSceneObject(*asset));
    EXPECT_TRUE(IsActiveSceneObject(*script));

    // Objects of files are never scene objects.
    active.SetIsPersistent(true);
    asset->SetIsPersistent(true);
    EXPECT_FALSE(IsActiveSceneObject(active));
    EXPECT_FALSE(IsActiveSceneObject(*asset));
    // Puts both objects back to non-persistent before the fixture tears down.
    active.SetIsPersistent(false);
    asset->SetIsPersistent(false);
}

// A script class reports the ID of the engine class it derives from, and -1 stands for a class
// that derives from no engine object.
TEST_F(MessagingTest, ClassIDsOfManagedClasses)
{
    struct Case
    {
        const char* type;
        int classID;
    };
    const Case cases[] = {
        {"GameObject", ClassID(GameObject)},
        {"Transform", ClassID(Transform)},
        {"Component", ClassID(Component)},
        {"MonoBehaviour", ClassID(MonoBehaviour)},
        // Script objects are behaviours without game object.
        {"ScriptableObject", ClassID(MonoBehaviour)},
        {"LookupDerived", ClassID(MonoBehaviour)},
        {"LookupAsset", ClassID(MonoBehaviour)},
        {"ProbeTarget", -1},
        {"IWalkable", -1},
        {"String", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        MonoClass* klass = ScriptOrEngineClass(c.type);
        ASSERT_NE(nullptr, klass);
        EXPECT_EQ(c.classID, GetClassIDFromMonoClass(klass));
    }
}

TEST_F(MessagingTest, WrappersCompareByTheObjectTheyName)
{
    Torvu::GameObject& first = NewGameObject("First");
    Torvu::GameObject& second = NewGameObject("Second");
    Torvu::GameObject& doomed = NewGameObject("Doomed");
    Torvu::GameObject& doomedToo = NewGameObject("DoomedToo");
    MonoClass* klass = EngineClass("GameObject");
    // A second wrapper of an object, as the managed side may hold.
    const auto otherWrapper = [&](Object& object)
    {
        // Carries the instance ID with a null pointer, so equality with the first wrapper cannot
        // come from the wrapper's address or a stored pointer.
        MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
        SetWrapperFields(wrapper, object.GetInstanceID(), nullptr);
        return wrapper;
    };
    MonoObject* firstWrapper = ObjectToMonoObjectImpl(&first);
    MonoObject* firstAgain = otherWrapper(first);
    MonoObject* secondWrapper = ObjectToMonoObjectImpl(&second);
    MonoObject* doomedWrapper = ObjectToMonoObjectImpl(&doomed);
    MonoObject* doomedAgain = otherWrapper(doomed);
    MonoObject* doomedTooWrapper = otherWrapper(doomedToo);
    // Destroyed only after all wrappers exist, since making them needs the live objects. The
    // references doomed and doomedToo must not be used from here on.
    DestroyObject(&doomed);
    DestroyObject(&doomedToo);

    struct Case
    {
        MonoObject* lhs;
        MonoObject* rhs;
        bool equal;
    };
    const Case cases[] = {
        {firstWrapper, firstWrapper, true},
        {firstWrapper, firstAgain, true},
        {firstWrapper, secondWrapper, false},
        {firstWrapper, nullptr, false},
        {nullptr, nullptr, true},
        {doomedWrapper, nullptr, true},
        {nullptr, doomedAgain, true},
        {doomedWrapper, doomedAgain, true},
        // Two dead objects both count as null.
        {doomedWrapper, doomedTooWrapper, true},
        {doomedWrapper, firstWrapper, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].equal, CompareBaseObjects(cases[i].lhs, cases[i].rhs));
        // The swapped call shows that the operand order does not matter, also when one side is
        // null or dead.
        EXPECT_EQ(cases[i].equal, CompareBaseObjects(cases[i].rhs, cases[i].lhs));
    }
}

} // namespace lookup_tests
