/*
 * Exercises how a MonoScript object is tied to a managed class: which class it finds, which script
 * type it gets, which methods fill its callback and message slots, and what is logged when a
 * method does not fit. The fixture loads the engine and script assemblies first, then its helpers
 * create a script and pass the looked-up class to Rebuild. Slot checks compare method pointers
 * from the script's own method map with its slot table, while a LogCapture opened beforehand
 * collects the errors. Later tests cover assembly reloads, destruction, and the manager's script
 * set.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Mono/MonoTestClasses.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_script_tests
{
namespace
{
// Serves both as the identifier stored in a script and as the one used for class lookup, so the
// two agree. Scripts with this identifier resolve to the global namespace.
const char* const kGameScripts = "GameScripts.dll";

// Scripts made through MakeScript are recorded in m_Scripts and destroyed after the test. A test
// that destroys such a script itself must take it off the list first, or it would be destroyed
// twice.
class MonoScriptTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a manager
    // without its assemblies.
    void SetUp() override { ASSERT_EQ(MonoManager::kEverythingLoaded, m_Manager.LoadEngineAndScripts()); }

    // Runs before the fixture's members are destructed, so the scripts go away while m_Manager
    // still exists.
    void TearDown() override
    {
        for (MonoScript* script : m_Scripts)
            DestroyObject(script);
    }

    // The result knows its class only by name. It stays at kScriptTypeNotInitialized until Rebuild
    // or AwakeFromLoad binds it.
    MonoScript* MakeScript(const std::string& className, bool isEditorScript = false,
                           const std::string& assembly = kGameScripts)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->Init("", 0, className, assembly, isEditorScript);
        m_Scripts.push_back(script);
        return script;
    }

    // A script bound to its class the way an assembly load binds it.
    MonoScript* Rebuilt(const std::string& className, bool* usable = nullptr, bool isEditorScript = false)
    {
        // The class is looked up in the namespace the script derives from its assembly identifier,
        // so the script has to be initialized before the lookup.
        MonoScript* script = MakeScript(className, isEditorScript);
        MonoClass* klass =
            m_Manager->GetMonoClassWithAssemblyIdentifier(className, script->GetNameSpace(), kGameScripts);
        // Rebuild's return value says whether the class can be used as a script. It is passed out
        // through the optional pointer, which callers that need just the script leave null.
        const bool result = script->Rebuild(klass, mono_domain_get(), *m_Manager);
        if (usable)
            *usable = result;
        return script;
    }

    ScopedMonoManager m_Manager;
    std::vector<MonoScript*> m_Scripts;
};

// The slot's method, by name, from the script's method map (null: empty slot).
struct SlotExpectation
{
    int slot;
    const char* method;
};

// Expected methods are resolved by name in the script's method map and compared by pointer, so a
// slot must hold that very method and not merely one with the same name. A fatal assertion leaves
// this helper but not the calling test.
void ExpectSlots(MonoScript& script, const std::vector<SlotExpectation>& expected)
{
    for (const SlotExpectation& e : expected)
    {
        SCOPED_TRACE(e.slot);
        // Guards the indexing below: a slot past the end of the table fails here instead of
        // reading out of bounds.
        ASSERT_LT(static_cast<size_t>(e.slot), script.GetMethodSlots().size());
        MonoMethod* expectedMethod = e.method ? script.FindMethod(e.method) : nullptr;
        if (e.method)
        {
            // Without this check a name absent from the method map would give null and then match
            // an empty slot.
            ASSERT_NE(nullptr, expectedMethod) << e.method;
        }
        EXPECT_EQ(expectedMethod, script.GetMethodSlots()[e.slot]);
    }
}

// Message slots come straight after the fixed callback slots. A message with ID 3 is therefore
// found at kFixedMethodSlotCount + 3.
int MessageSlot(const MessageIdentifier& message)
{
    return kFixedMethodSlotCount + message.messageID;
}

// Reducing the log to its texts lets one vector comparison check wording, number and order of the
// messages together.
std::vector<std::string> Messages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
        messages.push_back(entry.message);
    return messages;
}
} // namespace

TEST_F(MonoScriptTest, EveryFixedSlotHoldsItsCallback)
{
    LogCapture log;
    // Starts at false so that the expectation below passes only if Rebuild reports success.
    bool usable = false;
    MonoScript* script = Rebuilt("AllCallbacks", &usable);
    EXPECT_TRUE(usable);
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, script->GetScriptType());
    EXPECT_EQ(std::vector<std::string>(), Messages(log));
    // The table has one entry per fixed callback plus one per registered message, whether or not
    // the class implements them. The assertion is fatal because the slot checks depend on this
    // size.
    ASSERT_EQ(static_cast<size_t>(kFixedMethodSlotCount + Torvu::GameObject::GetMessageHandler().GetMessageCount()),
              script->GetMethodSlots().size());
    std::vector<SlotExpectation> expected;
    for (int slot = 0; slot < kFixedMethodSlotCount; slot++)
        expected.push_back({slot, kMethodNames[slot]});
    ExpectSlots(*script, expected);
    // The name table ends with a null entry right after the last fixed callback, so a new callback
    // needs its name and the slot count changed together.
    EXPECT_EQ(nullptr, kMethodNames[kFixedMethodSlotCount]);
}

// A callback with the wrong signature is logged and its slot left null, but the script as a whole
// remains usable.
TEST_F(MonoScriptTest, FixedSlotsCheckParametersAndCoroutines)
{
    struct Case
    {
        const char* className;
        std::vector<SlotExpectation> slots;
        std::vector<std::string> messages;
    };
    // Start and Main may be coroutines: they then leave the no-coroutine slot empty and fill the
    // ordinary one, silently. Update and OnGUI may not, and are rejected with a message.
    // OnRenderObject has two different failures: two parameters give the general parameter error,
    // while a single one of the wrong type gives the Int32 error. OnSerializeNetworkView accepts
    // the one-object form even though its error text asks for exactly 2 parameters.
    const Case cases[] = {
        {"CoroutineStart",
         {{kStartNoCoroutineSlot, nullptr},
          {kStartSlot, "Start"},
          {kMainNoCoroutineSlot, nullptr},
          {kMainSlot, "Main"}},
         {}},
        {"CoroutineUpdate", {{kUpdateSlot, nullptr}}, {"Script error: Update() can not be a coroutine."}},
        {"GUICoroutine", {{kGUISlot, nullptr}}, {"Script error: OnGUI() can not be a coroutine."}},
        {"UpdateWithParameter", {{kUpdateSlot, nullptr}}, {"Script error: Update() can not take parameters."}},
        {"AwakeWithParameter", {{kAwakeSlot, nullptr}}, {"Script error: Awake() can not take parameters."}},
        {"RenderObjectQueue", {{kRenderObjectSlot, "OnRenderObject"}}, {}},
        {"RenderObjectTwoParameters",
         {{kRenderObjectSlot, nullptr}},
         {"Script error: OnRenderObject() can not take parameters."}},
        {"RenderObjectFloat",
         {{kRenderObjectSlot, nullptr}},
         {"Script error: OnRenderObject.\nThe function parameter has to be of type: Int32\nThe function will be "
          "ignored."}},
        {"RenderImageOneParameter",
         {{kRenderImageSlot, nullptr}},
         {"Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."}},
        {"SerializeNetworkViewNoParameters",
         {{kSerializeNetworkViewSlot, nullptr}},
         {"Script error: OnSerializeNetworkView.\nThe function must have exactly 2 parameters.\nThe function will be "
          "ignored."}},
        {"SerializeNetworkViewOneObject", {{kSerializeNetworkViewSlot, "OnSerializeNetworkView"}}, {}},
        {"NetworkInstantiateTwoParameters",
         {{kNetworkInstantiateSlot, nullptr}},
         {"Script error: OnNetworkInstantiate.\nThe function must have exactly 1 parameter.\nThe function will be "
          "ignored."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        // A new capture for each case keeps messages of earlier classes out of the comparison.
        LogCapture log;
        bool usable = false;
        MonoScript* script = Rebuilt(c.className, &usable);
        EXPECT_TRUE(usable);
        ExpectSlots(*script, c.slots);
        EXPECT_EQ(c.messages, Messages(log));
        for (const LogCapture::Entry& entry : log.Entries())
        {
            EXPECT_EQ(kScriptCompileError, entry.mode);
            EXPECT_EQ(script, entry.context);
            // The entry's context is the script at fault, but its identifier is the manager's
            // instance ID, which ties these errors to the manager.
            EXPECT_EQ(m_Manager->GetInstanceID(), entry.identifier);
        }
    }
}

TEST_F(MonoScriptTest, MessageSlotsCheckTheParameterAgainstTheMessage)
{
    // Errors about built-in types print the engine's type identity, so the expected text is built
    // from the same function instead of a fixed spelling.
    const std::string i = GetTypeIdentity<int>();
    const std::string f = GetTypeIdentity<float>();
    struct Case
    {
        const char* className;
        std::vector<SlotExpectation> slots;
        std::vector<std::string> messages;
    };
    // A method may omit the parameter a message offers, as OnTestIntMessage does in
    // NoParameterMessageReceiver, but may not declare one for a message that has none, nor declare
    // two. Messages are compared in order, so WrongIntMessageReceiver must report the float method
    // before the int one, while the order of its slot list has no effect.
    const Case cases[] = {
        {"ComponentMessageReceiver", {{MessageSlot(kTestComponentMessage), "OnTestComponentMessage"}}, {}},
        {"BehaviourMessageReceiver",
         {{MessageSlot(kTestComponentMessage), nullptr}},
         {"Script error: OnTestComponentMessage\nThis message parameter has to be of type: Component\nThe message will "
          "be ignored."}},
        // Object stands for any engine object, but not for an int.
        {"ObjectMessageReceiver",
         {{MessageSlot(kTestComponentMessage), "OnTestComponentMessage"}, {MessageSlot(kTestIntMessage), nullptr}},
         {"Script error: OnTestIntMessage\nThis message parameter has to be of type: " + i +
          "\nThe message will be ignored."}},
        {"IntMessageReceiver",
         {{MessageSlot(kTestIntMessage), "OnTestIntMessage"},
          {MessageSlot(kTestFloatMessage), "OnTestFloatMessage"},
          {MessageSlot(kTestBoolMessage), "OnTestBoolMessage"}},
         {}},
        {"WrongIntMessageReceiver",
         {{MessageSlot(kTestIntMessage), nullptr}, {MessageSlot(kTestFloatMessage), nullptr}},
         {"Script error: OnTestFloatMessage\nThis message parameter has to be of type: " + f +
              "\nThe message will be ignored.",
          "Script error: OnTestIntMessage\nThis message parameter has to be of type: " + i +
              "\nThe message will be ignored."}},
        {"NoParameterMessageReceiver",
         {{MessageSlot(kTestNoParameterMessage), "OnTestNoParameterMessage"},
          {MessageSlot(kTestIntMessage), "OnTestIntMessage"}},
         {}},
        {"ParameterForNoParameterMessage",
         {{MessageSlot(kTestNoParameterMessage), nullptr}},
         {"Script error: OnTestNoParameterMessage\nThe message may not have any parameters.\nThe message will be "
          "ignored."}},
        {"TwoParameterMessageReceiver",
         {{MessageSlot(kTestIntMessage), nullptr}},
         {"Script error: OnTestIntMessage\nThe message must have 0 or 1 parameters.\nThe message will be ignored."}},
        {"CollisionMessageReceiver", {{MessageSlot(kTestCollisionMessage), "OnTestCollisionMessage"}}, {}},
        {"WrongCollisionMessageReceiver",
         {{MessageSlot(kTestCollisionMessage), nullptr}},
         {"Script error: OnTestCollisionMessage\nThis message parameter has to be of type: Collision\nThe message will "
          "be ignored."}},
        {"ManagedObjectMessageReceiver", {{MessageSlot(kTestManagedObjectMessage), "OnTestManagedObjectMessage"}}, {}},
        {"ScriptClassMessageReceiver", {{MessageSlot(kTestScriptClassMessage), "OnTestScriptClassMessage"}}, {}},
        {"WrongScriptClassMessageReceiver",
         {{MessageSlot(kTestScriptClassMessage), nullptr}},
         {"Script error: OnTestScriptClassMessage\nThis message parameter has to be of type: Vector3\nThe message will "
          "be ignored."}},
        // Messages not sent to scripts get no slot at all.
        {"EngineOnlyMessageReceiver", {{MessageSlot(kTestEngineOnlyMessage), nullptr}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        LogCapture log;
        MonoScript* script = Rebuilt(c.className);
        // Every listed message needs an index inside the table, even the engine-only one, whose
        // entry is expected to be null.
        ExpectSlots(*script, c.slots);
        EXPECT_EQ(c.messages, Messages(log));
        for (const LogCapture::Entry& entry : log.Entries())
        {
            EXPECT_EQ(kScriptCompileError, entry.mode);
            EXPECT_EQ(script, entry.context);
            EXPECT_EQ(m_Manager->GetInstanceID(), entry.identifier);
        }
    }
}

TEST_F(MonoScriptTest, ScriptTypesFollowTheClass)
{
    struct Case
    {
        const char* className;
        bool isEditorScript;
        MonoScriptType type;
        bool usable;
    };
    // The editor flag changes the outcome for the same class: AllCallbacks goes from a usable
    // MonoBehaviour to invalid, while ScriptObject turns from a scriptable object into an editor
    // script and stays usable. An abstract class is still classified by its ancestry.
    const Case cases[] = {
        {"AllCallbacks", false, kScriptTypeMonoBehaviourDerived, true},
        {"ScriptObject", false, kScriptTypeScriptableObjectDerived, true},
        {"PlainClass", false, kScriptTypeInvalid, false},
        {"AllCallbacks", true, kScriptTypeInvalid, false},
        {"ScriptObject", true, kScriptTypeEditorScript, true},
        {"AbstractScript", false, kScriptTypeMonoBehaviourDerived, true},
    };
    for (const Case& c : cases)
    {
        // Two class names occur twice, so the trace adds the editor flag to tell the failing row
        // apart.
        SCOPED_TRACE(std::string(c.className) + (c.isEditorScript ? " (editor)" : ""));
        LogCapture log;
        // Starts as the opposite of the expected value, so a Rebuild result that never arrives
        // makes the check fail.
        bool usable = !c.usable;
        MonoScript* script = Rebuilt(c.className, &usable, c.isEditorScript);
        EXPECT_EQ(c.type, script->GetScriptType());
        EXPECT_EQ(c.usable, usable);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        // The class is kept even where the type is invalid, as with PlainClass. A non-null class
        // alone does not mean the script is usable.
        EXPECT_NE(nullptr, script->GetClass());
    }
    EXPECT_EQ(kScriptTypeNotInitialized, MakeScript("AllCallbacks")->GetScriptType());
}

TEST_F(MonoScriptTest, AMissingClassIsReportedAsAFileNameMismatch)
{
    MonoScript* script = MakeScript("Missing");
    LogCapture log;
    // Passes a null class directly, which Rebuild treats as a class that was not found: it logs
    // once, returns false and leaves the slot table empty.
    EXPECT_FALSE(script->Rebuild(nullptr, mono_domain_get(), *m_Manager));
    EXPECT_EQ(kScriptTypeClassNotFound, script->GetScriptType());
    EXPECT_EQ(nullptr, script->GetClass());
    EXPECT_TRUE(script->GetMethodSlots().empty());
    EXPECT_EQ(nullptr, script->FindMethod("Update"));
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Couldn't load the script \"Missing\" because its file name doesn't match the class name.\n"
              "Please make sure the file name of the script is the same as the class defined inside it.",
              log.Entries()[0].message);
    EXPECT_EQ(kScriptClassNotFound, log.Entries()[0].mode);
    EXPECT_EQ(script, log.Entries()[0].context);
    EXPECT_EQ(m_Manager->GetInstanceID(), log.Entries()[0].identifier);
}

TEST_F(MonoScriptTest, MethodMapStopsAtMonoBehaviourAndSubclassesHideTheirBases)
{
    MonoScript* script = Rebuilt("DerivedHidesUpdate");
    MonoClass* derived = m_Manager->GetMonoClass("DerivedHidesUpdate", "");
    MonoMethod* update = script->FindMethod("Update");
    ASSERT_NE(nullptr, update);
    // mono_method_get_class returns the declaring class, which shows that the derived Update
    // replaced the one of its base in the map.
    EXPECT_EQ(derived, mono_method_get_class(update));
    EXPECT_EQ(update, script->GetMethodSlots()[kUpdateSlot]);
    EXPECT_NE(nullptr, script->FindMethod("OnlyInBase"));
    // Members of MonoBehaviour and of its bases are the engine's, not the script's.
    EXPECT_EQ(nullptr, script->FindMethod("GetInstanceID"));
    EXPECT_EQ(nullptr, script->FindMethod("GetComponent"));

    // A class outside MonoBehaviour keeps its whole ancestry.
    MonoMethodMap map;
    // The third argument selects static methods when true and instance methods when false.
    // ReferenceEquals is a static method of System.Object, so it must be absent here and present
    // in the second map, which also shows that the walk reaches the root class.
    BuildMethodCache(map, m_Manager->GetMonoClass("ProbeDerived", ""), false, m_Manager->GetCommonClasses());
    EXPECT_NE(map.end(), map.find("GetHashCode"));
    EXPECT_EQ(map.end(), map.find("ReferenceEquals"));
    MonoMethodMap statics;
    BuildMethodCache(statics, m_Manager->GetMonoClass("ProbeDerived", ""), true, m_Manager->GetCommonClasses());
    EXPECT_NE(statics.end(), statics.find("ReferenceEquals"));
    ClearMethodCache(map);
    ClearMethodCache(statics);
    EXPECT_TRUE(map.empty());
}

TEST_F(MonoScriptTest, NamespaceFollowsTheAssemblyIdentifier)
{
    // These scripts are never rebuilt, so no class named A is needed; the namespace comes from the
    // assembly identifier alone.
    EXPECT_STREQ("TorvuEngine", MakeScript("A", false, "Torvu Engine Special")->GetNameSpace());
    EXPECT_STREQ("TorvuEditor", MakeScript("A", false, "Torvu Editor Special")->GetNameSpace());
    EXPECT_STREQ("", MakeScript("A", false, kGameScripts)->GetNameSpace());
    // Script classes live in the global namespace: a namespaced one is not found.
    EXPECT_EQ(nullptr, m_Manager->GetMonoClassWithAssemblyIdentifier("NamespacedScript", "", kGameScripts));
    // The same class is found once its namespace is given explicitly, so the null result above
    // comes from the namespace and not from a missing class.
    EXPECT_NE(nullptr,
              m_Manager->GetMonoClassWithAssemblyIdentifier("NamespacedScript", "Scripts.Nested", kGameScripts));
}

TEST_F(MonoScriptTest, AwakeningBindsTheScriptThroughTheManager)
{
    MonoScript* script = MakeScript("AllCallbacks");
    // Unlike Rebuild, this call receives no class: the script has to obtain it from the manager by
    // its stored names.
    script->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(m_Manager->GetMonoClass("AllCallbacks", ""), script->GetClass());
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, script->GetScriptType());
    EXPECT_EQ("AllCallbacks", script->GetScriptClassName());
}

TEST_F(MonoScriptTest, AssemblyLoadRebindsLiveScriptsAndBehaviours)
{
    MonoScript* script = Rebuilt("AllCallbacks");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(script));
    // An instance must exist before the reload, or the later check could not show that it was
    // replaced.
    ASSERT_NE(nullptr, behaviour->GetInstance());

    m_Manager->LoadAllNecessaryAssemblies();

    // The class is looked up again after the reload, since a pointer fetched earlier would refer
    // to the old class.
    EXPECT_EQ(m_Manager->GetMonoClass("AllCallbacks", ""), script->GetClass());
    // The behaviour dropped its instance of the old class and runs one of the new.
    ASSERT_NE(nullptr, behaviour->GetInstance());
    EXPECT_EQ(script->GetClass(), mono_object_get_class(behaviour->GetInstance()));
    // Behaviours are not tracked by the fixture, so each test destroys its own, here before
    // TearDown destroys the script it uses.
    DestroyObject(behaviour);
}

TEST_F(MonoScriptTest, DestroyingAScriptTellsTheBehaviours)
{
    MonoScript* script = Rebuilt("AllCallbacks");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(script));
    ASSERT_NE(nullptr, behaviour->GetInstance());
    m_Scripts.pop_back(); // destroyed here, not by the fixture
    DestroyObject(script);
    // The behaviour object outlives its script but gives up its managed instance.
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    DestroyObject(behaviour);
}

TEST_F(MonoScriptTest, FindRuntimeScriptForgetsScriptsThatAreGone)
{
    MonoScript* kept = Rebuilt("AllCallbacks");
    // Produced directly instead of through MakeScript, because the test destroys it and TearDown
    // must not do so again.
    MonoScript* gone = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    gone->Init("", 0, "AllCallbacks", kGameScripts, false);
    m_Manager->GetScripts().insert(PPtr<MonoScript>(gone));
    m_Manager->GetScripts().insert(PPtr<MonoScript>(kept));
    DestroyObject(gone);
    // Clears the marks left by the setup, so a nonzero mark afterwards comes from the lookup that
    // drops the dead entry.
    m_Manager->ClearDirtyMarksInternal();

    // Both entries were registered under the same class name, so the lookup has to skip the
    // destroyed script, and it also removes it: the set shrinks from 2 entries to 1.
    EXPECT_EQ(kept, m_Manager->FindRuntimeScript("AllCallbacks"));
    EXPECT_EQ(1u, m_Manager->GetScripts().size());
    EXPECT_NE(0, m_Manager->GetDirtyMarks());
    EXPECT_EQ(kept, m_Manager->FindRuntimeScript(m_Manager->GetMonoClass("AllCallbacks", "")));
    // The class exists in the assembly, but no script for it was put in the set, so both lookups
    // return null.
    EXPECT_EQ(nullptr, m_Manager->FindRuntimeScript("CoroutineStart"));
    EXPECT_EQ(nullptr, m_Manager->FindRuntimeScript(m_Manager->GetMonoClass("CoroutineStart", "")));
}

TEST_F(MonoScriptTest, TextAssetsKeepTheirText)
{
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    text->ClearDirtyMarksInternal();
    EXPECT_TRUE(text->SetScript("hello"));
    EXPECT_EQ("hello", text->GetScript());
    EXPECT_NE(0, text->GetDirtyMarks());
    text->ClearDirtyMarksInternal();
    // Stores the text like SetScript but leaves the dirty marks at zero.
    text->SetScriptDontDirty("quiet");
    EXPECT_EQ("quiet", text->GetScript());
    EXPECT_EQ(0, text->GetDirtyMarks());
    EXPECT_EQ("", text->GetScriptClassName());
    DestroyObject(text);

    MonoScript* script = MakeScript("AllCallbacks");
    // The second argument limits how much of the text is taken: length 2 of "abc" stores "ab".
    script->Init("abc", 2, "AllCallbacks", kGameScripts, false);
    EXPECT_EQ("ab", script->GetScript());
}

} // namespace mono_script_tests
