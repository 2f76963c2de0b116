/*
 * Ties an engine component to an instance of a managed script class and passes engine callbacks on
 * to the script. SetScript and RebuildMonoInstance create or adopt the instance and borrow the
 * script's slot tables, in which each callback has a fixed index. AddToManager registers the
 * behaviour only for the callbacks its script has, and RemoveFromManager undoes that. Awake must
 * come before OnEnable, and Start before the first frame or render callback; the flags
 * m_AwakeCalled and m_StartCalled let several paths ask for these calls while each runs once.
 * Script exceptions are logged with the behaviour and do not reach the engine's callers.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Delayed Awake calls sort before delayed Start calls, which sort before
// anything scheduled "at once", so a level's Awakes all run before its Starts.
const float kDelayedAwakeDelay = -1000.0f;
const float kDelayedStartDelay = -10.0f;
// Fixed step, after Update and LateUpdate, frame start.
const int kDelayedLifecycleMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// Where OnRenderObject runs without a RenderBeforeQueues attribute.
const int kDefaultRenderObjectQueue = 2501;
// Type-tree meta flags of the engine fields.
const int kScriptReferenceMetaFlags = 0x22;
const int kNameMetaFlags = 1;

// Runs the parameterless constructor the class itself declares; a class
// without one (its constructors all take parameters) is left as allocated.
void RunParameterlessConstructor(MonoObject* instance, MonoObject** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(instance);
    void* iterator = nullptr;
    // Lists the class's own methods without inherited ones. That is enough, since a compiled
    // constructor calls its base class's constructor itself. The name test leaves out the static
    // constructor, which is called ".cctor".
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") == 0 && GetMethodParameterCount(method) == 0)
        {
            mono_runtime_invoke(method, instance, nullptr, exception);
            return;
        }
    }
}

} // namespace

// Starts unbound: without an instance and tables the callbacks return early. Binding comes later,
// through SetScript.
MonoBehaviour::MonoBehaviour(ObjectCreationMode mode)
    : Behaviour(mode)
    , m_ScriptInstance(nullptr)
    , m_ScriptClass(nullptr)
    , m_ScriptMethods(nullptr)
    , m_ScriptThunks(nullptr)
    , m_ScriptMethodMap(nullptr)
    , m_AwakeCalled(false)
    , m_StartCalled(false)
    , m_UseGUILayout(true)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The instance goes first, so that its managed wrapper no longer points at this object while
    // the rest is taken down.
    ReleaseMonoInstance();
    StopAllCoroutines();
    GetService<ScriptRenderRegistration>().BehaviourDestroyed(*this);
    GetService<ScriptGUIRegistration>().BehaviourDestroyed(*this);
}

void MonoBehaviour::ScriptDestroyed(int scriptInstanceID)
{
    // Instance IDs are collected instead of pointers, and each is looked up just before use, so a
    // behaviour that has gone by then gives null and is skipped.
    std::vector<int> behaviours;
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours);
    for (size_t i = 0; i < behaviours.size(); i++)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(behaviours[i]));
        // Compares the reference's ID without loading the script, which is already being
        // destroyed. Its behaviours must let go here because their method tables point into the
        // script asset.
        if (behaviour != nullptr && behaviour->GetScript().GetInstanceID() == scriptInstanceID)
            behaviour->SetInstanceNULLAndCreateBackup();
    }
}

void MonoBehaviour::InitializeClass()
{
    Torvu::GameObject::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &HandleNotifications,
                                                  &CanHandleNotifications);
}

void MonoBehaviour::CleanupClass()
{
}

// ---------------------------------------------------------------------------
// Binding

MonoScript* MonoBehaviour::GetScriptAsset() const
{
    return m_Script;
}

int MonoBehaviour::GetScriptType() const
{
    MonoScript* script = GetScriptAsset();
    // A missing script gives a type that RebuildMonoInstance does not accept for an instance.
    return script ? script->GetScriptType() : kScriptTypeNotInitialized;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = GetScriptAsset();
    return script ? script->GetScriptClassName() : std::string();
}

MonoMethod* MonoBehaviour::GetMethod(int slot) const
{
    // An unbound behaviour and a slot outside the table both give null, the same answer as for a
    // callback the script lacks, so callers need a single test.
    if (m_ScriptMethods == nullptr || slot < 0 || static_cast<size_t>(slot) >= m_ScriptMethods->size())
        return nullptr;
    return (*m_ScriptMethods)[slot];
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    // Compares IDs, so reading the same script again keeps the instance and its state. An instance
    // passed along with an unchanged script is ignored.
    if (script.GetInstanceID() == m_Script.GetInstanceID())
        return;
    m_Script = script;
    // Still with the old instance and methods, so the old script's OnDisable runs.
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildMonoInstance(instance);
    // Asked again instead of remembered, because OnDisable and the new constructor have run in
    // between and script code may have changed the state. The registration now follows the new
    // script's slots.
    if (IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    // The old instance and its coroutines go before anything is checked, so each early return
    // below leaves the behaviour without an instance and method tables.
    ReleaseMonoInstance();
    StopAllCoroutines();

    MonoScript* script = GetScriptAsset();
    if (script == nullptr)
        return;
    // The class is kept even when no instance follows, for example for an abstract class. A set
    // m_ScriptClass therefore does not mean that there is an instance; test m_ScriptInstance for
    // that.
    m_ScriptClass = script->GetClass();
    const int type = script->GetScriptType();
    if (type != kScriptTypeMonoBehaviourDerived && type != kScriptTypeScriptableObjectDerived &&
        type != kScriptTypeEditorScript)
        return;
    if (m_ScriptClass == nullptr || IsAbstractScriptClassRefused(m_ScriptClass))
        return;

    if (instance != nullptr)
    {
        // An instance that the managed side has already created is adopted as it is; its
        // constructor is not run from here.
        m_ScriptInstance = instance;
        SetWrappedPtr(instance, this);
    }
    else
    {
        MonoObject* created = mono_object_new(mono_domain_get(), m_ScriptClass);
        if (created == nullptr)
            return;
        // Bound before the constructor runs: field initialisers may already
        // use the engine object.
        m_ScriptInstance = created;
        SetWrappedPtr(created, this);
        MonoObject* exception = nullptr;
        // mono_object_new only allocates, so the constructor has to be called separately. If it
        // throws, the exception is logged and the half-initialised instance stays bound.
        RunParameterlessConstructor(created, &exception);
        if (exception != nullptr)
            LogException(exception, this);
    }

    // Borrowed pointers into the script asset, shared by all behaviours of that script. They are
    // set after the constructor has run, so slot lookups made during it find nothing.
    m_ScriptMethods = &script->GetMethodSlots();
    m_ScriptThunks = &script->GetMethodThunks();
    m_ScriptMethodMap = &script->GetMethodMap();
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (m_ScriptInstance != nullptr)
    {
        // The wrapper is still pinned by the object's handle while its fields
        // are cleared; it compares equal to null from now on.
        SetWrapperFields(m_ScriptInstance, 0, nullptr);
        if (GetCachedMonoObject() != nullptr)
            SetCachedMonoObject(nullptr);
    }
    // All five go together, so that no slot lookup can pair an old method with a missing instance.
    // Calling this again is harmless, which the destructor relies on.
    m_ScriptInstance = nullptr;
    m_ScriptClass = nullptr;
    m_ScriptMethods = nullptr;
    m_ScriptThunks = nullptr;
    m_ScriptMethodMap = nullptr;
}

void MonoBehaviour::SetInstanceNULLAndCreateBackup()
{
    // A player never brings a destroyed script back, so no copy of the field
    // values is kept (MonoFieldTransfer writes them only when the behaviour
    // is saved): the instance is released.
    if (m_ScriptInstance != nullptr)
        ReleaseMonoInstance();
}

// ---------------------------------------------------------------------------
// Calling the script

MonoObject* MonoBehaviour::InvokeLogged(MonoMethod* method, void** arguments)
{
    // Calls the method without looking at the active state; callers that care must test it first.
    // A null result can mean an exception, a void method or a returned null.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, m_ScriptInstance, arguments, &exception);
    if (exception != nullptr)
    {
        LogException(exception, this);
        return nullptr;
    }
    return result;
}

void* MonoBehaviour::GetMethodThunk(int slot) const
{
    // Indexed by the same slot numbers as GetMethod. Null means that the method has no thunk and
    // must go through mono_runtime_invoke.
    if (m_ScriptThunks == nullptr || slot < 0 || static_cast<size_t>(slot) >= m_ScriptThunks->size())
        return nullptr;
    return (*m_ScriptThunks)[slot];
}

void MonoBehaviour::CallSlotMethod(int slot, MonoMethod* method)
{
    // The active state is tested at each call because an earlier callback in the same frame may
    // have deactivated the game object. The method must be the one in the given slot, since the
    // thunk is looked up by the slot alone.
    if (!IsActive() || m_ScriptInstance == nullptr || method == nullptr)
        return;
    MonoVoidThunk thunk = reinterpret_cast<MonoVoidThunk>(GetMethodThunk(slot));
    if (thunk == nullptr)
    {
        InvokeLogged(method, nullptr);
        return;
    }
    // The thunk reports a thrown exception through this pointer, so it has to start as null. The
    // call passes nothing but the instance, so it suits callbacks without parameters.
    MonoException* exception = nullptr;
    thunk(m_ScriptInstance, &exception);
    if (exception != nullptr)
        LogException(exception, this);
}

MonoObject* MonoBehaviour::CallMethod(MonoMethod* method)
{
    if (!IsActive() || m_ScriptInstance == nullptr || method == nullptr)
        return nullptr;
    return InvokeLogged(method, nullptr);
}

MonoMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (m_ScriptInstance == nullptr || m_ScriptMethodMap == nullptr || name == nullptr)
        return nullptr;
    // A lookup in the script's name map, for methods that have no fixed slot.
    MonoMethodMap::const_iterator found = m_ScriptMethodMap->find(name);
    return found == m_ScriptMethodMap->end() ? nullptr : found->second;
}

bool MonoBehaviour::CallMethodIfAvailable(const char* methodName)
{
    if (m_ScriptInstance == nullptr || m_ScriptClass == nullptr)
        return false;
    // Looks in the class itself rather than in the slots and does not ask whether the behaviour is
    // active. True means that the method was found and called, even if it threw.
    MonoMethod* method = FindVoidMethod(m_ScriptClass, methodName);
    if (method == nullptr)
        return false;
    // The runtime keeps one thunk per method; asking again costs a look at the
    // method's header, which delayed calls can afford.
    if (MonoVoidThunk thunk = reinterpret_cast<MonoVoidThunk>(GetVoidInstanceMethodThunk(method)))
    {
        MonoException* exception = nullptr;
        thunk(m_ScriptInstance, &exception);
        if (exception != nullptr)
            LogException(exception, this);
        return true;
    }
    InvokeLogged(method, nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle

void MonoBehaviour::SetupAwake()
{
    // Reached from the delayed call, from Activate and from AddToManager; whichever comes first
    // runs Awake and the others return here.
    if (m_AwakeCalled || m_ScriptInstance == nullptr)
        return;
    // Returning before the flag is set keeps Awake owed, so a later activation can still run it.
    if (!IsActive())
        return;
    // Set before the call, so that an Awake that activates or enables things does not enter itself
    // again.
    m_AwakeCalled = true;
    if (MonoMethod* awake = GetMethod(kAwakeSlot))
        CallSlotMethod(kAwakeSlot, awake);
}

void MonoBehaviour::Start()
{
    if (m_StartCalled)
        return;
    // Set before the script runs, for the same reason as in SetupAwake. Every frame and render
    // callback calls Start first, so a script's Start comes before its first Update even when the
    // delayed call has not run yet.
    m_StartCalled = true;
    // The main slot runs before the start slot, and either of them may be a coroutine.
    if (MonoMethod* main = GetMethod(kMainSlot))
        InvokeMethodOrCoroutineChecked(main, nullptr);
    if (MonoMethod* start = GetMethod(kStartSlot))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::DelayedAwakeCall(Object* object, void* userData)
{
    // The cast holds because AwakeFromLoad schedules this callback with a MonoBehaviour as the
    // object; the user data is null.
    static_cast<MonoBehaviour*>(object)->SetupAwake();
}

void MonoBehaviour::DelayedStartCall(Object* object, void* userData)
{
    static_cast<MonoBehaviour*>(object)->Start();
}

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The messages a game object supports depend on its scripts, so the set it keeps has to be
    // worked out again.
    if (Torvu::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();

    if (!m_AwakeCalled)
    {
        const int type = GetScriptType();
        if (m_ScriptInstance != nullptr && IsActive())
        {
            // Queued instead of called, so that the other objects of the load are set up first. If
            // Activate or AddToManager runs Awake earlier, the queued call finds the flag set and
            // does nothing.
            CallDelayed(&DelayedAwakeCall, PPtr<Object>(this), kDelayedAwakeDelay, nullptr, 0.0f, nullptr,
                        kDelayedLifecycleMode);
        }
        else if (m_ScriptInstance != nullptr &&
                 (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScript))
        {
            // A script object has no game object to become active with.
            m_AwakeCalled = true;
            if (MonoMethod* awake = GetMethod(kAwakeSlot))
                InvokeLogged(awake, nullptr);
        }
    }

    // The validate callback is skipped for objects loaded from disk, and for a component script
    // that has no game object yet. Script objects get it without one.
    if ((mode & kDidLoadFromDisk) == 0 && m_ScriptInstance != nullptr)
    {
        MonoMethod* validate = GetMethod(kValidateSlot);
        if (validate != nullptr &&
            !(GetScriptType() == kScriptTypeMonoBehaviourDerived && GetGameObjectPtr() == nullptr))
            InvokeLogged(validate, nullptr);
    }
}

void MonoBehaviour::Reset()
{
    Super::Reset();
}

void MonoBehaviour::Activate()
{
    Super::Activate();
    // Covers scripts without OnEnable, for which AddToManager does not call SetupAwake. If Awake
    // has already run, this does nothing.
    SetupAwake();
}

void MonoBehaviour::Deactivate(Torvu::DeactivateOperation operation)
{
    // Objects parked while a level loads keep their coroutines.
    if (operation != Torvu::kDeactivateForLevelLoad)
        StopAllCoroutines();
    Super::Deactivate(operation);
}

// ---------------------------------------------------------------------------
// Managers

Torvu::Component* MonoBehaviour::FindCamera() const
{
    // Looks on the behaviour's own game object only; without a game object there is no camera.
    Torvu::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponentImplementation(ClassID(Camera)) : nullptr;
}

void MonoBehaviour::RegisterCameraRenderables(MonoMethod* renderObject)
{
    ScriptRenderRegistration& render = GetService<ScriptRenderRegistration>();
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* attributeClass = manager ? manager->GetCommonClasses().renderBeforeQueues : nullptr;
    MonoCustomAttrInfo* attributes = renderObject ? mono_custom_attrs_from_method(renderObject) : nullptr;
    MonoObject* attribute = nullptr;
    // A missing attribute class or an undecorated method leaves this null, which leads to the
    // default queue below.
    if (attributes != nullptr && attributeClass != nullptr && mono_custom_attrs_has_attr(attributes, attributeClass))
        attribute = mono_custom_attrs_get_attr(attributes, attributeClass);

    bool registered = false;
    if (attribute != nullptr)
    {
        void* iterator = nullptr;
        MonoClassField* queuesField = nullptr;
        while (MonoClassField* field = mono_class_get_fields(attributeClass, &iterator))
        {
            // The queue numbers are taken from the attribute's first instance field, which must be
            // an array of 32-bit integers; static fields are passed over.
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
            {
                queuesField = field;
                break;
            }
        }
        MonoArray* queues = nullptr;
        if (queuesField != nullptr)
            mono_field_get_value(attribute, queuesField, &queues);
        // One registration per listed queue: an attribute with 1000 and 3000 makes the script
        // render twice per camera, while a method without the attribute is registered once, at
        // 2501.
        const uintptr_t count = queues ? mono_array_length(queues) : 0;
        for (uintptr_t i = 0; i < count; i++)
            render.AddCameraRenderable(*this, mono_array_get(queues, int32_t, i));
        // Set even when the array is null or empty: an attribute that names no queue registers
        // nothing, and the default queue is not used in its place.
        registered = true;
    }
    if (!registered)
        render.AddCameraRenderable(*this, kDefaultRenderObjectQueue);
    // The attribute list belongs to the caller of mono_custom_attrs_from_method, so each path
    // through this function has to reach this line.
    if (attributes != nullptr)
        mono_custom_attrs_free(attributes);
}

void MonoBehaviour::AddToManager()
{
    if (m_ScriptInstance == nullptr)
        return;

    // Scheduled at every enabling, also after Start has run, since m_StartCalled turns the extra
    // call into a no-op.
    if (HasMethod(kStartSlot) || HasMethod(kMainSlot))
        CallDelayed(&DelayedStartCall, PPtr<Object>(this), kDelayedStartDelay, nullptr, 0.0f, nullptr,
                    kDelayedLifecycleMode);

    // Only scripts that have the callback join its manager, so the others cost nothing per frame.
    // The same goes for the two managers below.
    if (HasMethod(kUpdateSlot))
    {
        if (BehaviourManager* manager = GetBehaviourManager())
            manager->AddBehaviour(this);
    }
    if (HasMethod(kFixedUpdateSlot))
    {
        if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
            manager->AddBehaviour(this);
    }
    if (HasMethod(kLateUpdateSlot))
    {
        if (LateBehaviourManager* manager = GetLateBehaviourManager())
            manager->AddBehaviour(this);
    }

    // A script with just the pre-cull callback is registered as well, at the default queue.
    // RenderRenderable then finds no method in the render slot and returns.
    if (MonoMethod* renderObject = GetMethod(kRenderObjectSlot))
        RegisterCameraRenderables(renderObject);
    else if (HasMethod(kPreCullObjectSlot))
        GetService<ScriptRenderRegistration>().AddCameraRenderable(*this, kDefaultRenderObjectQueue);

    if (MonoMethod* onEnable = GetMethod(kEnableSlot))
    {
        // OnEnable must not run before Awake, and the delayed Awake may still be waiting, so it is
        // brought forward here.
        SetupAwake();
        // Awake switched the behaviour off (or deactivated its game object):
        // that already took it out of the managers again.
        if (!GetEnabled() || !IsAddedToManager())
            return;
        CallSlotMethod(kEnableSlot, onEnable);
    }

    if (HasMethod(kRenderImageSlot))
    {
        // An image filter works on the camera of the same game object; without one the callback is
        // not registered.
        if (Torvu::Component* camera = FindCamera())
            GetService<ScriptRenderRegistration>().AddImageFilter(*this, *camera);
    }
    if (HasMethod(kGUISlot))
        GetService<ScriptGUIRegistration>().AddGUIScript(*this);
}

void MonoBehaviour::RemoveFromManager()
{
    // Taken out of every manager without asking for slots, so this part also works once the
    // instance and its tables are gone.
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->RemoveBehaviour(this);
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(this);
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->RemoveBehaviour(this);
    ScriptRenderRegistration& render = GetService<ScriptRenderRegistration>();
    render.RemoveCameraRenderable(*this);
    GetService<ScriptGUIRegistration>().RemoveGUIScript(*this);

    if (m_ScriptInstance == nullptr)
        return;

    if (HasMethod(kRenderImageSlot))
    {
        if (Torvu::Component* camera = FindCamera())
            render.RemoveImageFilter(*this, *camera);
    }
    if (MonoMethod* onDisable = GetMethod(kDisableSlot))
    {
        // OnDisable is owed only to a script whose Awake has run. It goes through InvokeLogged
        // because CallSlotMethod would skip it on a game object that is already inactive.
        if (m_AwakeCalled)
            InvokeLogged(onDisable, nullptr);
    }
    if (HasMethod(kStartSlot) || HasMethod(kMainSlot))
    {
        // A Start still waiting must not run while the behaviour is out of the managers;
        // AddToManager schedules it again.
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(PPtr<Object>(this), &DelayedStartCall, nullptr, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Per-frame and rendering callbacks

void MonoBehaviour::Update()
{
    if (m_ScriptInstance == nullptr)
        return;
    // Start may release the instance or deactivate the game object. That is why the method is
    // looked up afterwards and CallSlotMethod tests the state once more.
    Start();
    if (MonoMethod* method = GetMethod(kUpdateSlot))
        CallSlotMethod(kUpdateSlot, method);
}

void MonoBehaviour::FixedUpdate()
{
    if (m_ScriptInstance == nullptr)
        return;
    // A fixed step can come before the first Update, so Start has to be ensured here too.
    Start();
    if (MonoMethod* method = GetMethod(kFixedUpdateSlot))
        CallSlotMethod(kFixedUpdateSlot, method);
}

void MonoBehaviour::LateUpdate()
{
    if (m_ScriptInstance == nullptr)
        return;
    Start();
    if (MonoMethod* method = GetMethod(kLateUpdateSlot))
        CallSlotMethod(kLateUpdateSlot, method);
}

void MonoBehaviour::PreCull()
{
    if (m_ScriptInstance == nullptr)
        return;
    Start();
    if (MonoMethod* method = GetMethod(kPreCullObjectSlot))
        CallSlotMethod(kPreCullObjectSlot, method);
}

void MonoBehaviour::PreRender(Shader* replacementShader, const std::string& replacementTag)
{
    if (m_ScriptInstance == nullptr)
        return;
    // Start is ensured for render callbacks as well, since a camera may draw before the script's
    // first Update. The replacement shader and tag are not handed to the script.
    Start();
    if (MonoMethod* method = GetMethod(kPreRenderSlot))
        CallSlotMethod(kPreRenderSlot, method);
}

void MonoBehaviour::PostRender(Shader* replacementShader, const std::string& replacementTag)
{
    if (m_ScriptInstance == nullptr)
        return;
    Start();
    if (MonoMethod* method = GetMethod(kPostRenderSlot))
        CallSlotMethod(kPostRenderSlot, method);
}

void MonoBehaviour::RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag)
{
    // Scripts do not draw when a camera renders with a replacement shader.
    if (replacementShader != nullptr || m_ScriptInstance == nullptr)
        return;
    Start();
    MonoMethod* method = GetMethod(kRenderObjectSlot);
    // InvokeLogged does not test the active state, so it is tested here, after Start has had its
    // chance to change it.
    if (method == nullptr || !IsActive())
        return;
    // mono_runtime_invoke takes a value-type argument by address, so the queue number needs a
    // 32-bit variable that lives until the call returns.
    int32_t queueArgument = queue;
    void* arguments[1] = {&queueArgument};
    InvokeLogged(method, arguments);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (m_ScriptInstance == nullptr)
        return;
    Start();
    MonoMethod* method = GetMethod(kRenderImageSlot);
    if (method == nullptr)
        return;
    // Reference arguments are passed as the managed objects themselves, not by address as the
    // queue number is in RenderRenderable.
    void* arguments[2] = {ObjectToMonoObjectImpl(source), ObjectToMonoObjectImpl(destination)};
    InvokeLogged(method, arguments);
}

int MonoBehaviour::GetImageFilterSortIndex()
{
    Torvu::GameObject* gameObject = GetGameObjectPtr();
    // Uses the component's position on its game object, so filters can be sorted in component
    // order; -1 without a game object.
    return gameObject ? gameObject->FindComponentIndex(this) : -1;
}

// ---------------------------------------------------------------------------
// Other overrides

const char* MonoBehaviour::GetName() const
{
    // A component script goes by its game object's name. m_Name counts only for script objects
    // that have no game object.
    if (Torvu::GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Torvu::GameObject* gameObject = GetGameObjectPtr())
    {
        // Renaming a component script renames the whole game object and leaves m_Name as it was.
        gameObject->SetName(name);
        return;
    }
    m_Name = name ? name : "";
    SetDirty();
}

bool MonoBehaviour::ShouldDisplayEnabled()
{
    // With no instance there are no slots to judge by, so the switch is shown.
    if (m_ScriptInstance == nullptr)
        return true;
    // Callbacks that stop coming when the behaviour is disabled. A script that has only Awake
    // matches none of them and gives false.
    static const int kSlotsWorthSwitching[] = {
        kUpdateSlot,        kLateUpdateSlot,  kFixedUpdateSlot, kRenderObjectSlot,
        kPreCullObjectSlot, kPreRenderSlot,   kPostRenderSlot,  kStartSlot,
        kMainSlot,          kRenderImageSlot, kGUISlot};
    for (int slot : kSlotsWorthSwitching)
    {
        if (HasMethod(slot))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Serialization of the engine fields, then the script's own fields.

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Read into a copy, because SetScript compares the new reference with m_Script. Reading
    // straight into the member would make both IDs equal, and the instance would not be rebuilt.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script", kScriptReferenceMetaFlags);
    transfer.Transfer(m_Name, "m_Name", kNameMetaFlags);
    // The name has a variable length, so the stream is aligned again before the script's own
    // fields.
    transfer.Align();
    // Must come before the script's fields are transferred: the instance created here is the one
    // they are read into.
    if (transfer.IsReadingPPtr())
        SetScript(script);
    // Without an instance the script's own fields are neither read nor written; the engine fields
    // above are still transferred.
    if (m_ScriptInstance != nullptr)
        TransferWithInstance(transfer);
}

IMPLEMENT_CLASS(MonoBehaviour, &MonoBehaviour::InitializeClass, &MonoBehaviour::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
