/*
 * These tests add components to game objects and remove them again, by class ID, by script and by
 * name, and compare the exact error texts and the resulting component order. AddComponent returns
 * null and fills an optional error string when it refuses, while problems met inside a larger
 * operation, such as a cycle of requirements, go to the log. RemoveComponent only detaches, so the
 * caller destroys the component afterwards. ComponentNames turns a game object into a list of
 * names, which lets one comparison check both content and order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace component_utility_tests
{
namespace
{
typedef std::vector<std::string> Names;

// Reports the data version as 2.1a1. The abstract script case needs it, as its refusal is tested
// with this version installed.
struct Version21a1 : DataBuildVersion
{
    uint32_t GetNumericVersion() override { return PackScriptVersionText("2.1a1"); }
};

// "ClassName" for engine components, "ScriptClass (Script)" for scripts.
Names ComponentNames(Torvu::GameObject& gameObject)
{
    // Follows the component index, so the result shows the order in which components were added.
    // GetComponentCount is read again on each pass.
    Names names;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        names.push_back(GetComponentOrScriptName(gameObject.GetComponentAtIndex(i)));
    return names;
}

class ComponentUtilityTest : public BehaviourTest
{
protected:
    void TearDown() override
    {
        // The refusal cases set this flag on the manager that GetTestMonoManager returns. It is
        // cleared before the base fixture tears down.
        GetTestMonoManager().SetHasCompileErrors(false);
        BehaviourTest::TearDown();
    }
};
} // namespace

// Goes through the reasons for refusing a component one row at a time. Each row must give its
// exact text and leave the game object as it was.
TEST_F(ComponentUtilityTest, AddingRefusalsLeaveTheirReasonInTheErrorText)
{
    // The scripts are made to fail in different ways. Passing false as the second argument gives a
    // script that isn't initialized, and true as the third gives an editor script, as the asserts
    // below confirm.
    MonoScript* missingClass = MakeUnlistedScript("NoClassOfThisName");
    MonoScript* notBuilt = MakeUnlistedScript("LifecycleFull", false);
    MonoScript* editorBehaviour = MakeUnlistedScript("LifecycleFull", true, true);
    MonoScript* editorObject = MakeUnlistedScript("ScriptObjectClass", true, true);
    MonoScript* plainClass = MakeUnlistedScript("NotABehaviour");
    MonoScript* scriptObject = MakeUnlistedScript("ScriptObjectClass");
    // If a script had another type than intended, its row would test a different refusal, so the
    // types are settled before the table is used.
    ASSERT_EQ(kScriptTypeClassNotFound, missingClass->GetScriptType());
    ASSERT_EQ(kScriptTypeNotInitialized, notBuilt->GetScriptType());
    ASSERT_EQ(kScriptTypeEditorScript, editorObject->GetScriptType());
    ASSERT_EQ(kScriptTypeInvalid, plainClass->GetScriptType());

    // The rows for missingClass differ only in compileErrors: with errors present the text asks to
    // fix them, without them it blames the file name. Compile errors therefore take precedence
    // over a class that wasn't found.
    const struct
    {
        int classID;
        // Null in rows about engine classes, and in the MonoBehaviour row that expects the script
        // not to be found.
        MonoScript* script;
        bool compileErrors;
        // True makes the loop install Version21a1 for that row.
        bool newData;
        std::string expected;
    } cases[] = {
        {ClassID(Material), nullptr, false, false,
         "Can't add component because 'Material' is not derived from Component."},
        {ClassID(MonoScript), nullptr, false, false,
         "Can't add component because 'MonoScript' is not derived from Component."},
        {ClassID(BoxCollider), nullptr, false, false,
         "Can't add component 'BoxCollider' to Target because such a component is already added to the game object!"},
        {ClassID(MonoBehaviour), nullptr, false, false,
         "Can't add script behaviour because the script couldn't be found."},
        {ClassID(MonoBehaviour), missingClass, true, false,
         "Can't add script behaviour NoClassOfThisName. You need to fix all compile errors in all scripts first!"},
        {ClassID(MonoBehaviour), missingClass, false, false,
         "Can't add script behaviour NoClassOfThisName. The scripts file name does not match the name of the class "
         "defined "
         "in the script!"},
        {ClassID(MonoBehaviour), editorBehaviour, false, false,
         "Can't add script behaviour LifecycleFull because it is an editor script. To attach a script it needs to be "
         "outside the 'Editor' folder."},
        {ClassID(MonoBehaviour), editorObject, false, false,
         "Can't add script behaviour ScriptObjectClass because it is an editor script. To attach a script it needs to "
         "be "
         "outside the 'Editor' folder."},
        {ClassID(MonoBehaviour), notBuilt, false, false,
         "Script LifecycleFull has not finished compilation yet. Please wait until compilation of the script has "
         "finished "
         "and try again."},
        {ClassID(MonoBehaviour), plainClass, false, false,
         "Can't add script behaviour NotABehaviour. The script needs to derive from MonoBehaviour!"},
        {ClassID(MonoBehaviour), scriptObject, false, false,
         "Can't add script behaviour ScriptObjectClass. The script needs to derive from MonoBehaviour!"},
        {ClassID(MonoBehaviour), GetTestScript("AbstractBehaviour"), false, true,
         "Can't add script behaviour 'AbstractBehaviour'. The script class can't be abstract!"},
        {ClassID(Behaviour), nullptr, false, false,
         "Can't add component because the component 'Behaviour' can't be produced."},
    };

    Torvu::GameObject& gameObject = NewGameObject("Target");
    // Puts the first BoxCollider in place, which the duplicate row needs in order to be refused.
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID(BoxCollider), nullptr, nullptr));
    // Taken after the BoxCollider is added, so it is the state that each refused call must
    // preserve.
    const Names before = ComponentNames(gameObject);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        GetTestMonoManager().SetHasCompileErrors(c.compileErrors);
        Version21a1 newData;
        // Rows without newData pass null here. The version object is declared first and so is
        // destroyed last, which keeps it alive for as long as the scope refers to it.
        ScopedService<DataBuildVersion> version(c.newData ? &newData : nullptr);
        // A fresh marker for each row, so a refusal that wrote nothing can't pass on the text of
        // the previous row.
        std::string error = "untouched";
        EXPECT_EQ(nullptr, AddComponent(gameObject, c.classID, c.script, &error));
        EXPECT_EQ(c.expected, error);
        // Refused silently without an error text.
        EXPECT_EQ(nullptr, AddComponent(gameObject, c.classID, c.script, nullptr));
        // Checked after both calls, so neither of them may leave behind the component or anything
        // it requires.
        EXPECT_EQ(before, ComponentNames(gameObject));
    }
}

// The overload that takes a name must resolve both engine classes and script classes, and give the
// same refusals as the one that takes a class ID.
TEST_F(ComponentUtilityTest, AddingByNameFindsEngineClassesAndScripts)
{
    Torvu::GameObject& gameObject = NewGameObject("Target");
    std::string error = "untouched";
    Torvu::Component* rigidbody = AddComponent(gameObject, "TorvuEngine.Rigidbody", &error);
    ASSERT_NE(nullptr, rigidbody);
    EXPECT_EQ(ClassID(Rigidbody), rigidbody->GetClassID());
    // A successful add leaves the error string alone. Callers must look at the returned pointer,
    // since old text may still be in the string.
    EXPECT_EQ("untouched", error);

    Torvu::Component* script = AddComponent(gameObject, "Plain", &error);
    ASSERT_NE(nullptr, script);
    // The cast relies on the script overload having produced a MonoBehaviour. Comparing the
    // managed class shows that the right script was attached.
    EXPECT_EQ(GetScriptClass("Plain"), static_cast<MonoBehaviour*>(script)->GetClass());

    // The second row shows that the namespace is dropped from the message:
    // "TorvuEngine.NoSuchThing" is reported as 'NoSuchThing'.
    const struct
    {
        const char* name;
        const char* expected;
    } refusals[] = {
        {"NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"TorvuEngine.NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"Material", "Can't add component because 'Material' is not derived from Component."},
        {"Rigidbody",
         "Can't add component 'Rigidbody' to Target because such a component is already added to the game object!"},
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, AddComponent(gameObject, c.name, &error));
        EXPECT_EQ(c.expected, error);
    }
    // The refused names add nothing. Transform stands first although the test never asked for it,
    // because adding the Rigidbody brought it in.
    EXPECT_EQ((Names{"Transform", "Rigidbody", "Plain (Script)"}), ComponentNames(gameObject));
}

// Covers requirements of engine components and of scripts, and checks that what is required lands
// before what requires it.
TEST_F(ComponentUtilityTest, RequiredComponentsComeFirst)
{
    Torvu::GameObject& colliders = NewGameObject("Colliders");
    ASSERT_NE(nullptr, AddComponent(colliders, ClassID(BoxCollider), nullptr, nullptr));
    // Several audio sources may share a game object.
    ASSERT_NE(nullptr, AddComponent(colliders, ClassID(AudioSource), nullptr, nullptr));
    // The second AudioSource is accepted, unlike a second BoxCollider, so the refusal of
    // duplicates depends on the class.
    ASSERT_NE(nullptr, AddComponent(colliders, ClassID(AudioSource), nullptr, nullptr));
    EXPECT_EQ((Names{"Transform", "BoxCollider", "AudioSource", "AudioSource"}), ComponentNames(colliders));

    Torvu::GameObject& scripts = NewGameObject("Scripts");
    ASSERT_NE(nullptr, AddComponent(scripts, "RequiresRigidbody", nullptr));
    ASSERT_NE(nullptr, AddComponent(scripts, "RequiresPlain", nullptr));
    // A requirement already met (by the first script's Rigidbody) adds nothing.
    ASSERT_NE(nullptr, AddComponent(scripts, "RequiresRigidbody", nullptr));
    // RequiresRigidbody first brings in Transform and Rigidbody, then RequiresPlain brings in
    // Plain. The last script finds its Rigidbody present and adds one entry, which makes six.
    EXPECT_EQ((Names{"Transform", "Rigidbody", "RequiresRigidbody (Script)", "Plain (Script)", "RequiresPlain (Script)",
                     "RequiresRigidbody (Script)"}),
              ComponentNames(scripts));
}

// The outermost add still succeeds. What gets refused is the nested add that would return to a
// script already being added.
TEST_F(ComponentUtilityTest, ScriptsThatRequireEachOtherAreRefusedInsteadOfAddedWithoutEnd)
{
    LogCapture log;
    Torvu::GameObject& gameObject = NewGameObject("Cycle");
    std::string error;
    ASSERT_NE(nullptr, AddComponent(gameObject, "CycleA", &error));
    // Adding CycleA first adds CycleB, which asks for CycleA again. That inner request is refused,
    // so CycleB goes in and CycleA follows it. There is no Transform, as scripts alone don't bring
    // one in.
    EXPECT_EQ((Names{"CycleB (Script)", "CycleA (Script)"}), ComponentNames(gameObject));
    // The refusal happens inside a call that succeeds, so it is looked for in the log. A count of
    // one shows that the cycle was cut at the first repeat.
    EXPECT_EQ(1,
              log.CountExact("Can't add script behaviour CycleA because the components it requires require it in turn!",
                             kError))
        << log.Dump();

    log.Clear();
    // The shortest cycle: a script that requires itself. The nested request is refused and the
    // outer one adds a single component.
    Torvu::GameObject& self = NewGameObject("Self");
    ASSERT_NE(nullptr, AddComponent(self, "CycleSelf", &error));
    EXPECT_EQ((Names{"CycleSelf (Script)"}), ComponentNames(self));
    EXPECT_EQ(1, log.CountExact("Can't add script behaviour CycleSelf because the components it requires require it in "
                                "turn!",
                                kError))
        << log.Dump();
}

// Covers dependence on an engine class and on a script, then shows that a requirement counts as
// met while another component of the same kind remains.
TEST_F(ComponentUtilityTest, RemovingRefusesWhileOthersDependOnTheComponent)
{
    Torvu::GameObject& joints = NewGameObject("Joints");
    Torvu::Component* rigidbody = AddComponent(joints, ClassID(Rigidbody), nullptr, nullptr);
    ASSERT_NE(nullptr, AddComponent(joints, ClassID(HingeJoint), nullptr, nullptr));
    ASSERT_NE(nullptr, rigidbody);
    std::string error;
    EXPECT_FALSE(RemoveComponent(*rigidbody, &error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depend on it!", error);
    // A refused removal must leave the component attached to its game object.
    EXPECT_EQ(&joints, rigidbody->GetGameObjectPtr());

    Torvu::GameObject& scripts = NewGameObject("Scripts");
    Torvu::Component* scriptRigidbody = AddComponent(scripts, ClassID(Rigidbody), nullptr, nullptr);
    ASSERT_NE(nullptr, AddComponent(scripts, "RequiresRigidbody", nullptr));
    EXPECT_FALSE(RemoveComponent(*scriptRigidbody, &error));
    // The dependent is named in the same form GetComponentOrScriptName gives, with the "(Script)"
    // suffix.
    EXPECT_EQ("Can't remove Rigidbody because RequiresRigidbody (Script) depend on it!", error);

    // Two components with the script another script requires: one may go.
    Torvu::GameObject& plain = NewGameObject("Plain");
    Torvu::Component* first = AddComponent(plain, "Plain", nullptr);
    ASSERT_NE(nullptr, AddComponent(plain, "Plain", nullptr));
    Torvu::Component* requiring = AddComponent(plain, "RequiresPlain", nullptr);
    ASSERT_NE(nullptr, requiring);
    ASSERT_NE(nullptr, first);
    // Plain is present twice here, so RequiresPlain keeps one after the first is removed. With a
    // single Plain left, the same call is refused below.
    EXPECT_TRUE(RemoveComponent(*first, &error));
    EXPECT_EQ("", error);
    // RemoveComponent has only detached the component, so it still has to be destroyed.
    DestroyObject(first);
    // The object held Plain, Plain and RequiresPlain, with no Transform. After the first is gone,
    // index 0 is the second Plain.
    Torvu::Component* last = &plain.GetComponentAtIndex(0);
    EXPECT_FALSE(RemoveComponent(*last, &error));
    EXPECT_EQ("Can't remove Plain (Script) because RequiresPlain (Script) depend on it!", error);

    // Nothing depends on it: the error text is emptied.
    error = "stale";
    EXPECT_TRUE(RemoveComponent(*requiring, &error));
    EXPECT_EQ("", error);
    // Detached but still alive, which is why the pointer can be read here and destroyed on the
    // next line.
    EXPECT_EQ(nullptr, requiring->GetGameObjectPtr());
    DestroyObject(requiring);
}

// The names end with a null pointer, which must not be left out. A name that can't be added is
// logged and skipped, and the ones after it are still added.
TEST_F(ComponentUtilityTest, CreateGameObjectAddsWhatItCanInOrder)
{
    LogCapture log;
    Torvu::GameObject& gameObject = CreateGameObject("Made", "BoxCollider", "NoSuchThing", "Plain", nullptr);
    EXPECT_STREQ("Made", gameObject.GetName());
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_EQ((Names{"Transform", "BoxCollider", "Plain (Script)"}), ComponentNames(gameObject));
    EXPECT_EQ(1, log.CountExact("Can't add component because class 'NoSuchThing' doesn't exist!", kError))
        << log.Dump();
}

// Scripts are named after their class with a suffix, engine components after their own class.
TEST_F(ComponentUtilityTest, ComponentOrScriptNames)
{
    Torvu::GameObject& gameObject = NewGameObject("Names");
    Torvu::Component* script = AddComponent(gameObject, "Plain", nullptr);
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Plain (Script)", GetComponentOrScriptName(*script));
    // With no script set there is no script name to show, so the name falls back to the engine
    // class.
    MonoBehaviour* withoutScript = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    EXPECT_EQ("MonoBehaviour", GetComponentOrScriptName(*withoutScript));
    Torvu::Component* rigidbody = AddComponent(gameObject, ClassID(Rigidbody), nullptr, nullptr);
    EXPECT_EQ("Rigidbody", GetComponentOrScriptName(*rigidbody));
}

// Checks lookup through the managed class, where base classes count as a match, and lookup by
// class ID and script.
TEST_F(ComponentUtilityTest, ComponentsAreFoundByTheirManagedClass)
{
    Torvu::GameObject& gameObject = NewGameObject("Lookup");
    Torvu::Component* rigidbody = AddComponent(gameObject, ClassID(Rigidbody), nullptr, nullptr);
    Torvu::Component* script = AddComponent(gameObject, "RequiresRigidbody", nullptr);
    MonoManager& manager = GetTestMonoManager();
    MonoClass* rigidbodyClass = manager.GetMonoClass("Rigidbody", "TorvuEngine");
    MonoClass* componentClass = manager.GetMonoClass("Component", "TorvuEngine");
    MonoClass* scriptClass = GetScriptClass("RequiresRigidbody");

    // A Rigidbody matches its own class and its base Component, but not a script class, even
    // though that script requires a Rigidbody.
    EXPECT_TRUE(IsComponentSubclassOfMonoClass(*rigidbody, rigidbodyClass));
    EXPECT_TRUE(IsComponentSubclassOfMonoClass(*rigidbody, componentClass));
    EXPECT_FALSE(IsComponentSubclassOfMonoClass(*rigidbody, scriptClass));
    EXPECT_TRUE(IsComponentSubclassOfMonoClass(*script, scriptClass));
    EXPECT_TRUE(IsComponentSubclassOfMonoClass(*script, manager.GetCommonClasses().monoBehaviour));
    EXPECT_FALSE(IsComponentSubclassOfMonoClass(*script, rigidbodyClass));
    // A null class matches nothing, so a failed class lookup can be passed on and gives false.
    EXPECT_FALSE(IsComponentSubclassOfMonoClass(*script, nullptr));

    // For MonoBehaviour the script decides which component is found, so asking for Plain gives
    // null although a MonoBehaviour is present. For an engine class the script may be null.
    EXPECT_EQ(script, GetComponentWithScript(gameObject, ClassID(MonoBehaviour), GetTestScript("RequiresRigidbody")));
    EXPECT_EQ(nullptr, GetComponentWithScript(gameObject, ClassID(MonoBehaviour), GetTestScript("Plain")));
    EXPECT_EQ(rigidbody, GetComponentWithScript(gameObject, ClassID(Rigidbody), nullptr));
}

TEST_F(ComponentUtilityTest, ResetObjectResetsAwakesAndMarksDirty)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(GetTestScript("ScriptObjectLifecycle")));
    // Setting the script may have left marks, so they are cleared first. Any mark found later then
    // comes from ResetObject.
    behaviour->ClearDirtyMarksInternal();
    ResetObject(*behaviour);
    EXPECT_NE(0, behaviour->GetDirtyMarks());
    EXPECT_TRUE(behaviour->IsAwakeCalled());
}

} // namespace component_utility_tests
