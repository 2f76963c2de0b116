#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTypes.h"

class Coroutine;
struct InputEvent;
class Shader;
struct Collision;
struct MessageData;
typedef struct _MonoMethodSignature MonoMethodSignature;

// The messages this class sends to scripts itself; identifiers of the same
// name declared elsewhere denote the same messages.
extern MessageIdentifier kOnCollisionEnter;   // "OnCollisionEnter", Collision*
extern MessageIdentifier kOnCollisionExit;    // "OnCollisionExit", Collision*
extern MessageIdentifier kOnCollisionStay;    // "OnCollisionStay", Collision*
extern MessageIdentifier kOnWillRenderObject; // "OnWillRenderObject", no argument

// The parameter type of messages whose payload already is a managed object.
extern const char* const kMonoObjectPtrType; // "MonoObjectPtr"

// Turns a native collision record into a managed Collision. The physics
// bindings set it before main runs; collision messages to methods that take a
// parameter pass its result (null while nothing is installed).
typedef MonoObject* ContactMessageConverter(Collision* collision);
extern ContactMessageConverter* gContactMessageConverter;

// The component that carries a script: binds one script asset to one managed
// instance of its class and turns the engine's life-cycle events into calls of
// the script's methods. Also carries script objects that live without a game
// object (scripts deriving from the managed ScriptableObject).
//
// The render pipeline calls RenderRenderable, PreCull, PreRender, PostRender,
// RenderImageFilter and GetImageFilterSortIndex, the GUI manager DoGUI; the
// behaviour registers itself with them through the ScriptRenderRegistration and
// ScriptGUIRegistration services (MonoBehaviourRegistrationHooks.h).
class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<Coroutine*> Coroutines;

    explicit MonoBehaviour(ObjectCreationMode mode);
    // Releases the instance (its wrapper then compares equal to null), stops
    // the coroutines and withdraws every registration that still points here.
    // Neither calls OnDisable nor leaves the managers: Behaviour does that.
    virtual ~MonoBehaviour();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the script alone.
    virtual void Reset() override;
    virtual const char* GetName() const override;
    virtual void SetName(const char* name) override;
    virtual bool GetNeedsPerObjectTypeTree() const override { return true; }
    virtual int CalculateSupportedMessages() override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;
    virtual void Update() override;
    virtual void FixedUpdate() override;
    virtual void LateUpdate() override;
    virtual bool ShouldDisplayEnabled() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Render pipeline and GUI.
    // Scripts do not render in replacement passes: nothing happens when a
    // replacement shader is given.
    virtual void RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag);
    virtual void PreCull();
    // Runs OnGUI for one event; true when the script used the event (its type
    // is 12 afterwards), which stops the event from going further.
    virtual bool DoGUI(InputEvent& event, bool firstFlag, bool secondFlag, bool thirdFlag, int value);
    // Calls an input-event method of the script (OnGUI) framed by the managed
    // GUI layer's BeginGUI and EndGUI. `arguments` null calls it without
    // arguments; `result`, when given, receives what the method returned.
    bool DoCallInputEventMethod(MonoMethod* method, InputEvent& event, int value, MonoObject** result,
                                MonoArray* arguments, bool firstFlag, bool secondFlag, bool thirdFlag);
    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag);
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag);
    // Source and destination are render textures.
    virtual void RenderImageFilter(Object* source, Object* destination);
    // The position in the game object's component list; -1 when detached.
    virtual int GetImageFilterSortIndex();

    // Binding. `instance` is an existing managed object to adopt, or null to
    // create one. Binding the script that is bound already does nothing.
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void RebuildMonoInstance(MonoObject* instance);
    void ReleaseMonoInstance();
    void SetInstanceNULLAndCreateBackup();
    // A script asset is going away: every behaviour running it drops its
    // instance (SetInstanceNULLAndCreateBackup; nothing is backed up).
    static void ScriptDestroyed(int scriptInstanceID);

    MonoObject* GetInstance() const { return m_ScriptInstance; }
    MonoClass* GetClass() const { return m_ScriptClass; }
    // The script's method in a fixed slot or a message slot; null without an instance.
    MonoMethod* GetMethod(int slot) const;
    // The script's class name ("" without a script).
    std::string GetScriptClassName() const;

    // Life cycle.
    void SetupAwake();
    void Start();
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStartCalled() const { return m_StartCalled; }
    MonoObject* CallMethod(MonoMethod* method);
    MonoMethod* FindMethod(const char* name) const;
    bool CallMethodIfAvailable(const char* methodName);
    static void DelayedAwakeCall(Object* object, void* userData);
    static void DelayedStartCall(Object* object, void* userData);

    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

    // Script methods and coroutines.
    // Calls a method with at most one argument (converted when it can be) and
    // starts a coroutine when it returns an enumerator; the running coroutine
    // or null.
    Coroutine* InvokeMethodOrCoroutineChecked(MonoMethod* method, MonoObject* argument);
    Coroutine* HandleCoroutineReturnValue(MonoMethodSignature* signature, MonoMethod* method, MonoObject* returned);
    Coroutine* StartCoroutine(const char* name, MonoObject* argument);
    // The managed Coroutine of a running coroutine, else null.
    MonoObject* StartCoroutineManaged(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged2(MonoObject* enumerator);
    // Stops the coroutines started by that method name that wait for their
    // next step; coroutines started from an enumerator object stay.
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    const Coroutines& GetCoroutines() const { return m_Coroutines; }
    // The record list; only Coroutine adds and removes.
    void AddCoroutine(Coroutine* coroutine) { m_Coroutines.push_back(coroutine); }
    void RemoveCoroutine(Coroutine* coroutine);

    // Delayed invocation by method name (Invoke, InvokeRepeating). Validate
    // the repeat rate with IsValidInvokeRepeatRate first.
    void InvokeDelayed(const char* methodName, float time, float repeatRate);
    void CancelInvoke(const char* methodName);
    void CancelInvoke();
    bool IsInvoking(const char* methodName);
    bool IsInvoking();
    static bool IsValidInvokeRepeatRate(float repeatRate);
    static void ForwardInvokeDelayed(Object* object, void* name);
    static void ForwardInvokeDelayedCleanup(void* name);
    static bool ShouldCancelInvoke(void* callName, void* cancelName);

    // Engine messages to the script method of the same name (the general
    // message handler of this class).
    static bool CanHandleNotifications(Object* receiver, int messageID, MessageData& data);
    static void HandleNotifications(Object* receiver, int messageID, MessageData& data);

private:
    // The script's own fields, after the engine fields; nothing without an
    // instance (MonoBehaviourSerialization.cpp).
    template<class TransferFunction>
    void TransferWithInstance(TransferFunction& transfer);

    MonoScript* GetScriptAsset() const;
    int GetScriptType() const;
    bool HasMethod(int slot) const { return GetMethod(slot) != nullptr; }
    MonoObject* InvokeLogged(MonoMethod* method, void** arguments);
    // Calls the method of a slot without arguments, through its thunk when it has one.
    void CallSlotMethod(int slot, MonoMethod* method);
    // The thunk of a slot (MonoScript::GetMethodThunks), or null.
    void* GetMethodThunk(int slot) const;
    void RegisterCameraRenderables(MonoMethod* renderObject);
    Torvu::Component* FindCamera() const;
    PPtr<MonoScript> m_Script;    // "m_Script"
    MonoObject* m_ScriptInstance; // pinned by the object's wrapper handle
    std::string m_Name;           // "m_Name"; used only without a game object
    MonoClass* m_ScriptClass;
    const MonoScript::MethodSlots* m_ScriptMethods; // the script's, valid while it lives
    const MonoScript::MethodThunks* m_ScriptThunks; // the script's, valid while it lives
    const MonoMethodMap* m_ScriptMethodMap;         // the script's, valid while it lives
    Coroutines m_Coroutines;                        // holds no reference
    bool m_AwakeCalled;
    bool m_StartCalled;
    bool m_UseGUILayout;
};
