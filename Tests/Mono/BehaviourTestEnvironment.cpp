/*
 * Sets up everything the script tests run on and lets them see what scripts did. The global
 * environment builds the object model, the Mono runtime and gManager once per process, and
 * BehaviourTest surrounds each test with fresh engine managers. FrameDriver walks through a frame
 * point by point, moving the shared log position as it goes, so each line that scripts or tests
 * log carries the place it came from. RegistrationRecorder takes the place of the render and GUI
 * services and notes what behaviours ask of them. The helpers that find scripts or classes go
 * through gManager and therefore work only after the environment's SetUp.
 */
#include "Tests/Mono/BehaviourTestEnvironment.h"

#include <cstring>
#include <map>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Mono/MonoTestSupport.h"

#ifdef BEHAVIOUR_SCRIPTS_AOT_MODULE
// Ahead-of-time builds: the script assembly's compiled module.
extern "C" void* BEHAVIOUR_SCRIPTS_AOT_MODULE;
#endif

namespace
{
const char* const kScriptsAssemblyIdentifier = "BehaviourScripts.dll";

// Engine components whose subsystems are not linked here, under their own
// class IDs and names.
template<int kClassID, class Base>
class StandIn : public Base
{
public:
    explicit StandIn(ObjectCreationMode mode)
        : Base(mode)
    {
    }
    // Returns the template's ID instead of the one Base would give, so that Camera and
    // AudioSource, both built on Behaviour, can be told apart.
    virtual int GetClassID() const override { return kClassID; }
    static Object* Produce(ObjectCreationMode mode) { return new StandIn(mode); }
};

template<int kClassID, class Base>
void RegisterStandIn(int baseClassID, const char* name)
{
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    Object::RegisterClass(kClassID, baseClassID, name, GetTypeIdentity<StandIn<kClassID, Base>*>(),
                          sizeof(StandIn<kClassID, Base>), &StandIn<kClassID, Base>::Produce, false);
}

void RegisterAbstractStandIn(int classID, int baseClassID, const char* name)
{
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    Object::RegisterClass(classID, baseClassID, name, (std::string("stand-in ") + name).c_str(), 0, nullptr, true);
}

void RegisterStandIns()
{
    RegisterStandIn<ClassID(Camera), Behaviour>(ClassID(Behaviour), "Camera");
    RegisterAbstractStandIn(ClassID(Material), ClassID(NamedObject), "Material");
    RegisterStandIn<ClassID(Rigidbody), Torvu::Component>(ClassID(Component), "Rigidbody");
    RegisterAbstractStandIn(ClassID(Collider), ClassID(Component), "Collider");
    RegisterAbstractStandIn(ClassID(Joint), ClassID(Component), "Joint");
    // The C++ base is Component because Joint is only a registered ID here, while the registered
    // parent is still Joint. The parent's line has to come first, and the same goes for Collider
    // and BoxCollider.
    RegisterStandIn<ClassID(HingeJoint), Torvu::Component>(ClassID(Joint), "HingeJoint");
    RegisterStandIn<ClassID(BoxCollider), Torvu::Component>(ClassID(Collider), "BoxCollider");
    RegisterStandIn<ClassID(AudioSource), Behaviour>(ClassID(Behaviour), "AudioSource");
}

std::vector<std::string>* gLog = nullptr;
int gLogFrame = 0;
std::string gLogPoint = "Setup";
MonoManager* gManager = nullptr;
// Class name to instance ID of its script asset. IDs are kept instead of pointers so that
// GetTestScript can tell when a test has destroyed the asset.
std::map<std::string, int>* gScripts = nullptr;

// Native side of the scripts' logging call. It ends in LogNative, so reports from scripts and from
// the test itself share one log in the order they were made.
void RecordFromScript(MonoString* text)
{
    LogNative(MonoStringToCpp(text));
}

// Handed to googletest by the initialiser of gEnvironment, which also passes ownership, so it is
// never deleted here. Its SetUp and TearDown surround the whole run, not single tests.
class BehaviourEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ObjectModelStartup startup;
        startup.registrations = {&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                                 &RegisterMonoClasses};
        // Stand-ins need their bases registered first.
        startup.registerOnBuiltClasses = &RegisterStandIns;
        startup.steps = kObjectModelComplete;
        InitializeObjectModel(startup);

#ifdef BEHAVIOUR_SCRIPTS_AOT_MODULE
        RegisterExtraMonoModule(BEHAVIOUR_SCRIPTS_AOT_MODULE);
#endif
        // A failed ASSERT leaves SetUp at once, before gManager exists. googletest runs no tests
        // after a fatal failure in an environment's SetUp, so the helpers are not reached with a
        // null manager.
        ASSERT_TRUE(StartTestRuntime(TORVU_TEST_ENGINE_DATA_DIR));
        // Bound before any script can run, as Mono throws a MissingMethodException when managed
        // code calls an internal method it cannot resolve.
        mono_add_internal_call("BehaviourLog::Record", reinterpret_cast<const void*>(&RecordFromScript));

        gManager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        SetManagerPtrInContext(ManagerContext::kMonoManager, gManager);
        gManager->SetAssemblyName(MonoManager::kEngineAssembly, gTorvuEngineDLL, "Torvu Engine Special");
        // Index 2 is used again in MakeScriptAssets to fetch the image, and the identifier is the
        // one MakeUnlistedScript gives each script. Change them together.
        gManager->SetAssemblyName(2, TORVU_TEST_BEHAVIOUR_SCRIPTS, kScriptsAssemblyIdentifier);
        ASSERT_EQ(MonoManager::kEverythingLoaded, gManager->LoadAllNecessaryAssemblies());
        // Has to follow the load: it needs the image of the scripts assembly and the common
        // classes to compare against.
        MakeScriptAssets();
    }

    // Everything still alive goes, so that leak checks see only real leaks.
    void TearDown() override
    {
        // Game objects are listed first so that they are destroyed before everything else. IDs are
        // collected instead of pointers because destroying one object can take others with it, and
        // a stored pointer would then dangle.
        std::vector<Object*> gameObjects;
        Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
        std::vector<int> ids;
        for (Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        // The IDs are copied out before anything is destroyed, since destroying objects changes
        // this map and would upset a loop over it.
        for (const Object::IDToPointerMap::value_type& entry : Object::GetIDToPointerMap())
            ids.push_back(entry.first);
        for (int id : ids)
        {
            Object* object = Object::IDToPointer(id);
            // The manager has to outlast the objects that may still use it, so it is skipped here
            // and destroyed after the loop.
            if (object == gManager)
                continue;
            DestroyObject(object);
        }
        // The slot is emptied before the manager goes, so nothing can reach a half-destroyed
        // manager through the context.
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
        DestroyObject(gManager);
        gManager = nullptr;
        RunQueuedMainThreadCleanups();
    }

    // One script asset per script class, so that scripts can be found by
    // name and by class as in a built game.
    static void MakeScriptAssets()
    {
        MonoImage* image = gManager->GetAssemblyImage(2);
        ASSERT_NE(image, nullptr);
        const CommonMonoClasses& common = gManager->GetCommonClasses();
        const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        for (int row = 1; row <= rows; row++)
        {
            // Rows of a metadata table count from 1, and a type token is the table's tag combined
            // with the row, hence the loop from 1 up to and including rows.
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
            // Scripts are looked up by bare name in the global namespace, so a class in a
            // namespace or nested in another could not be found again and gets no asset.
            if (klass == nullptr || std::strlen(mono_class_get_namespace(klass)) != 0 ||
                mono_class_get_nesting_type(klass) != nullptr)
                continue;
            if (mono_class_is_subclass_of(klass, common.monoBehaviour, 0) ||
                mono_class_is_subclass_of(klass, common.scriptableObject, 0))
                GetTestScript(mono_class_get_name(klass));
        }
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new BehaviourEnvironment());

// The live recorder, which the Record functions use without a check. Only one may exist at a time:
// a second would take over this pointer, and whichever is destroyed first would clear it for both.
RegistrationRecorder* gRecorder = nullptr;
} // namespace

MonoManager& GetTestMonoManager()
{
    return *gManager;
}

// Neither gScripts nor the manager's script set learns of the result, so the test may destroy it
// freely. Without rebuild the AwakeFromLoad step is left out, and the script stays as Init left
// it.
MonoScript* MakeUnlistedScript(const char* className, bool rebuild, bool isEditorScript)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    script->SetName(className);
    script->Init("", 0, className, kScriptsAssemblyIdentifier, isEditorScript);
    if (rebuild)
        script->AwakeFromLoad(kDidLoadFromDisk);
    return script;
}

MonoScript* GetTestScript(const char* className)
{
    if (gScripts == nullptr)
        gScripts = new std::map<std::string, int>();
    std::map<std::string, int>::iterator found = gScripts->find(className);
    if (found != gScripts->end())
    {
        // A cached ID may belong to an asset that a test has destroyed. The lookup then gives
        // null, and the code below makes a new asset and overwrites the stale entry.
        if (Object* script = Object::IDToPointer(found->second))
            return static_cast<MonoScript*>(script);
    }
    MonoScript* script = MakeUnlistedScript(className);
    gManager->GetScripts().insert(PPtr<MonoScript>(script));
    (*gScripts)[className] = script->GetInstanceID();
    return script;
}

std::vector<std::string>& BehaviourLog()
{
    if (gLog == nullptr)
        gLog = new std::vector<std::string>();
    return *gLog;
}

// With frame 3 and point "Update", the text "hit" is logged as "3:Update hit".
void LogNative(const std::string& text)
{
    BehaviourLog().push_back(std::to_string(gLogFrame) + ":" + gLogPoint + " " + text);
}

void SetLogPosition(int frame, const char* point)
{
    gLogFrame = frame;
    gLogPoint = point;
}

MonoClass* GetScriptClass(const char* name)
{
    return gManager->GetMonoClass(name, "");
}

// A missing instance or method fails the test without stopping it and returns null, so callers
// should expect null. A void method gives null too. For value types each entry of arguments points
// to the value; for reference types it is the object itself.
MonoObject* CallScript(MonoBehaviour& behaviour, const char* method, void** arguments)
{
    MonoObject* instance = behaviour.GetInstance();
    EXPECT_NE(instance, nullptr) << method;
    if (instance == nullptr)
        return nullptr;
    MonoMethod* found = FindMethod(mono_object_get_class(instance), method, false);
    EXPECT_NE(found, nullptr) << method;
    if (found == nullptr)
        return nullptr;
    // Mono stores a managed exception here instead of treating it as unhandled, which lets the
    // check below report it under the method's name.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, instance, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

// The object must be a managed string, as the cast is unchecked.
std::string ToString(MonoObject* string)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(string));
}

MonoObject* NewScriptObject(const char* className)
{
    // This only allocates; the parameterless constructor runs in the next call. No GC handle is
    // taken, so the caller has to keep the object reachable.
    MonoObject* object = mono_object_new(mono_domain_get(), GetScriptClass(className));
    mono_runtime_object_init(object);
    return object;
}

// For a value-type field, value points to the data to copy; for a reference field it is the object
// itself and not a pointer to it.
void SetScriptField(MonoObject* object, const char* field, void* value)
{
    MonoClassField* found = mono_class_get_field_from_name(mono_object_get_class(object), field);
    ASSERT_NE(found, nullptr) << field;
    mono_field_set_value(object, found, value);
}

// ---------------------------------------------------------------------------

FrameDriver::FrameDriver(TimeManager& time)
    : m_Time(time)
    , m_Frame(0)
{
    // Fixes game time at 1/50 = 0.02 s per frame however long the test really takes, which makes
    // the number of fixed steps repeatable.
    m_Time.SetCaptureFramerate(50);
}

void FrameDriver::Reach(const char* point)
{
    // The position is set before the hook is called, so anything the hook logs already carries the
    // new point.
    SetLogPosition(m_Frame, point);
    if (beforePoint)
        beforePoint(m_Frame, point);
}

void FrameDriver::Pass(const char* point, int mask)
{
    Reach(point);
    GetDelayedCallManager()->Update(mask);
}

void FrameDriver::RunFrame()
{
    // Counted up first, so the first frame is 1 and 0 is left for work outside the frames.
    m_Frame++;
    m_Time.Update();
    Pass("Start", kRunStartupFrame);
    // Frame 1 has two fixed steps, so it passes "FixedUpdate" and "Fixed" twice, and a log prefix
    // alone does not say which step a line belongs to.
    while (m_Time.StepFixedTime())
    {
        Reach("FixedUpdate");
        GetFixedBehaviourManager()->Update();
        Pass("Fixed", kRunFixedFrameRate);
    }
    Reach("Update");
    GetBehaviourManager()->Update();
    Pass("AfterUpdate", kRunDynamicFrameRate);
    Reach("LateUpdate");
    GetLateBehaviourManager()->Update();
    // The mask is the same as after Update; only the point name separates the two passes in the
    // log.
    Pass("AfterLateUpdate", kRunDynamicFrameRate);
    Pass("EndOfFrame", kEndOfFrame);
    // What the test does between two frames is logged under the frame just finished, as "1:After"
    // for example. Reach is not used, so the hook does not run for this point.
    SetLogPosition(m_Frame, "After");
}

void FrameDriver::RunFrames(int count)
{
    for (int i = 0; i < count; i++)
        RunFrame();
}

// ---------------------------------------------------------------------------

namespace
{
// The calls list keeps each request while the set holds a behaviour once. Two adds and one remove
// give three entries in calls and leave the behaviour out of renderables.
void RecordAddCameraRenderable(MonoBehaviour& behaviour, int queue)
{
    gRecorder->calls.push_back("addCameraRenderable " + std::to_string(queue));
    gRecorder->renderables.insert(&behaviour);
}

void RecordRemoveCameraRenderable(MonoBehaviour& behaviour)
{
    gRecorder->calls.push_back("removeCameraRenderable");
    gRecorder->renderables.erase(&behaviour);
}

void RecordAddImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera)
{
    gRecorder->calls.push_back("addImageFilter " + camera.GetClassName());
    gRecorder->imageFilters.insert(&behaviour);
}

// The set does not remember cameras: removing the filter from one camera drops the behaviour even
// if it was added for another. The calls list still shows each camera's class name.
void RecordRemoveImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera)
{
    gRecorder->calls.push_back("removeImageFilter " + camera.GetClassName());
    gRecorder->imageFilters.erase(&behaviour);
}

void RecordAddGUIScript(MonoBehaviour& behaviour)
{
    gRecorder->calls.push_back("addGUIScript");
    gRecorder->guiScripts.insert(&behaviour);
}

void RecordRemoveGUIScript(MonoBehaviour& behaviour)
{
    gRecorder->calls.push_back("removeGUIScript");
    gRecorder->guiScripts.erase(&behaviour);
}

// Takes the pointer out of all three sets, whether or not it was registered, so that none keeps
// the address of a destroyed behaviour.
void RecordBehaviourDestroyed(MonoBehaviour& behaviour)
{
    gRecorder->calls.push_back("behaviourDestroyed");
    gRecorder->renderables.erase(&behaviour);
    gRecorder->imageFilters.erase(&behaviour);
    gRecorder->guiScripts.erase(&behaviour);
}
} // namespace

// Render and GUI hold no pointer to the recorder they sit in, so their methods reach it through
// gRecorder.
void RegistrationRecorder::Render::AddCameraRenderable(MonoBehaviour& behaviour, int queue)
{
    RecordAddCameraRenderable(behaviour, queue);
}
void RegistrationRecorder::Render::RemoveCameraRenderable(MonoBehaviour& behaviour)
{
    RecordRemoveCameraRenderable(behaviour);
}
void RegistrationRecorder::Render::AddImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera)
{
    RecordAddImageFilter(behaviour, camera);
}
void RegistrationRecorder::Render::RemoveImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera)
{
    RecordRemoveImageFilter(behaviour, camera);
}
// One record for the destruction, which both services are told of.
void RegistrationRecorder::Render::BehaviourDestroyed(MonoBehaviour& behaviour)
{
    RecordBehaviourDestroyed(behaviour);
}
void RegistrationRecorder::GUI::AddGUIScript(MonoBehaviour& behaviour)
{
    RecordAddGUIScript(behaviour);
}
void RegistrationRecorder::GUI::RemoveGUIScript(MonoBehaviour& behaviour)
{
    RecordRemoveGUIScript(behaviour);
}

RegistrationRecorder::RegistrationRecorder()
{
    gRecorder = this;
    // The services point into this object, so it must stay at the same address until the
    // destructor uninstalls them.
    InstallService<ScriptRenderRegistration>(&render);
    InstallService<ScriptGUIRegistration>(&gui);
}

RegistrationRecorder::~RegistrationRecorder()
{
    InstallService<ScriptRenderRegistration>(nullptr);
    InstallService<ScriptGUIRegistration>(nullptr);
    gRecorder = nullptr;
}

// ---------------------------------------------------------------------------

void BehaviourTest::SetUp()
{
    gIsWorldPlaying = true;
    BehaviourLog().clear();
    SetLogPosition(0, "Setup");
    // A test may install its own build version. Removing it both here and in TearDown keeps it
    // from reaching the next test.
    InstallService<DataBuildVersion>(nullptr);

    m_Time = new TimeManager(kCreateObjectDefault);
    m_Calls = new DelayedCallManager(kCreateObjectDefault);
    // TearDown destroys the managers it finds in these slots, so m_Time and m_Calls only borrow
    // them and must not be deleted by a test.
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
    SetManagerPtrInContext(ManagerContext::kBehaviourManager, Object::Produce(ClassID(BehaviourManager)));
    SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, Object::Produce(ClassID(FixedBehaviourManager)));
    SetManagerPtrInContext(ManagerContext::kLateBehaviourManager, Object::Produce(ClassID(LateBehaviourManager)));
    m_Registrations = new RegistrationRecorder();
}

void BehaviourTest::TearDown()
{
    // Game objects first: their behaviours cancel their calls with the
    // scheduler still there.
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    std::vector<int> ids;
    for (Object* object : gameObjects)
        ids.push_back(object->GetInstanceID());
    for (int id : ids)
        DestroyObject(Object::IDToPointer(id));

    // Looks for behaviours that are left once the game objects are gone, such as script objects,
    // which have no game object. Script assets are not collected; they stay cached for later
    // tests.
    std::vector<int> behaviours;
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours);
    for (int id : behaviours)
        DestroyObject(Object::IDToPointer(id));

    const int slots[] = {ManagerContext::kDelayedCallManager, ManagerContext::kTimeManager,
                         ManagerContext::kBehaviourManager, ManagerContext::kFixedBehaviourManager,
                         ManagerContext::kLateBehaviourManager};
    for (int slot : slots)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        // Emptied before the manager is destroyed, so its destruction cannot find it again through
        // the context.
        SetManagerPtrInContext(slot, nullptr);
        DestroyObject(manager);
    }
    RunQueuedMainThreadCleanups();
    // Goes after the objects, managers and queued cleanups, so that unregistering during their
    // destruction still finds a recorder.
    delete m_Registrations;
    m_Registrations = nullptr;
    InstallService<DataBuildVersion>(nullptr);
    SetLogPosition(0, "Setup");
}

Torvu::GameObject& BehaviourTest::NewGameObject(const char* name)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    gameObject->SetName(name);
    return *gameObject;
}

// The checks do not stop the test, so a refused component comes back as null and the caller goes
// on with it.
MonoBehaviour* BehaviourTest::AddScript(Torvu::GameObject& gameObject, const char* className)
{
    std::string error;
    Torvu::Component* component = AddComponent(gameObject, ClassID(MonoBehaviour), GetTestScript(className), &error);
    EXPECT_EQ("", error) << className;
    EXPECT_NE(component, nullptr) << className;
    return static_cast<MonoBehaviour*>(component);
}
