// Engine messages and GUI events delivered to the script methods of a
// behaviour.

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

// The type identity given here is what HandleNotifications compares with data.type, so a payload
// sent as Collision* goes through the contact converter instead of being read as a number or an
// object.
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", MessageIdentifier::kSendToScripts,
                                    GetTypeIdentity<Collision*>());
MessageIdentifier kOnCollisionExit("OnCollisionExit", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kOnCollisionStay("OnCollisionStay", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts);

// Payload type for messages whose data word is already a managed object pointer. It is compared by
// text, so a sender needs the same spelling rather than this very pointer.
const char* const kMonoObjectPtrType = "MonoObjectPtr";

// While this is null, a collision method that takes a parameter is still called, but with a null
// argument.
ContactMessageConverter* gContactMessageConverter = nullptr;

namespace
{
// The event type that marks an event as used by a script.
const int kUsedEventType = 12;

// Message methods sit behind the fixed slots of the method table, so message 3 is looked up at
// kFixedMethodSlotCount + 3. A negative ID counts as no method; without that test it would land on
// a fixed slot.
bool HasMessageMethod(const MonoBehaviour& behaviour, const MessageIdentifier& message)
{
    return message.messageID >= 0 && behaviour.GetMethod(kFixedMethodSlotCount + message.messageID) != nullptr;
}

// Compares the text, not the pointers, so equal names stored at different addresses match. A null
// on either side matches nothing, not even another null.
bool SameTypeIdentity(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// The class is checked before unboxing because the unboxed bytes mean a bool only for a boxed
// Boolean; null or a result of another class counts as false.
bool IsBoxedTrue(MonoObject* object)
{
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}
} // namespace

// Builds the mask from the methods the script really has. Enter and exit share one bit, so a
// script with only OnCollisionExit still sets kHasCollisionEnterExit. Without a managed instance
// the mask is 0.
int MonoBehaviour::CalculateSupportedMessages()
{
    if (m_ScriptInstance == nullptr)
        return 0;
    int mask = 0;
    if (HasMessageMethod(*this, kOnCollisionEnter) || HasMessageMethod(*this, kOnCollisionExit))
        mask |= Torvu::kHasCollisionEnterExit;
    if (HasMessageMethod(*this, kOnCollisionStay))
        mask |= Torvu::kHasCollisionStay;
    if (HasMessageMethod(*this, kOnWillRenderObject))
        mask |= Torvu::kHasOnWillRenderObject;
    return mask;
}

// Answers with the same two tests HandleNotifications makes before calling, and ignores the
// payload. The receiver is cast without a check, so it must be a MonoBehaviour.
bool MonoBehaviour::CanHandleNotifications(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    return behaviour.m_ScriptInstance != nullptr && behaviour.GetMethod(kFixedMethodSlotCount + messageID) != nullptr;
}

void MonoBehaviour::HandleNotifications(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    // The tests are repeated here, so a message sent without asking CanHandleNotifications first
    // is dropped quietly.
    if (behaviour.m_ScriptInstance == nullptr)
        return;
    MonoMethod* method = behaviour.GetMethod(kFixedMethodSlotCount + messageID);
    if (method == nullptr)
        return;

    MonoMethodSignature* signature = mono_method_signature(method);
    void* argumentStorage[1] = {nullptr};
    void** arguments = nullptr;
    // Whether the argument is an object reference, which the thunk takes as it is.
    bool argumentIsObject = false;
    // A method declared without parameters is called with a null argument list and the payload is
    // ignored, so a script may leave the Collision out of OnCollisionEnter.
    if (mono_signature_get_param_count(signature) != 0)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        const int typeCode = mono_type_get_type(parameterType);
        // The parameter's own type is looked at before the payload's. The range runs from bool
        // over char and the integers to float and double; mono_runtime_invoke wants the address of
        // such a value, not the value.
        if ((typeCode >= MONO_TYPE_BOOLEAN && typeCode <= MONO_TYPE_R8) ||
            SameTypeIdentity(data.type, GetTypeIdentity<int>()))
        {
            // The method reads its parameter straight from the payload word:
            // a bool from its first byte, a float from its bits.
            argumentStorage[0] = &data.data;
        }
        else if (SameTypeIdentity(data.type, GetTypeIdentity<Collision*>()))
        {
            Collision* collision = data.GetData<Collision*>();
            argumentStorage[0] = gContactMessageConverter ? gContactMessageConverter(collision) : nullptr;
            argumentIsObject = true;
        }
        else if (SameTypeIdentity(data.type, kMonoObjectPtrType))
        {
            MonoObject* object = reinterpret_cast<MonoObject*>(data.data);
            MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
            MonoClass* objectClass = object ? mono_object_get_class(object) : nullptr;
            // A null object suits any class and skips the check. Otherwise the object must be of
            // the parameter's class or derive from it; the final 0 leaves interfaces out, so a
            // parameter of interface type is refused here.
            if (object != nullptr && objectClass != parameterClass &&
                !mono_class_is_subclass_of(objectClass, parameterClass, 0))
            {
                DebugStringToFile(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                         mono_method_get_name(method), mono_class_get_name(objectClass),
                                         mono_class_get_name(parameterClass)),
                                  0, __FILE__, __LINE__, kError, &behaviour);
                return;
            }
            argumentStorage[0] = object;
            argumentIsObject = true;
        }
        else
        {
            // Whatever payload is left is taken to be a native Object pointer and is handed over
            // as its managed counterpart.
            argumentStorage[0] = ObjectToMonoObjectImpl(reinterpret_cast<Object*>(data.data));
            argumentIsObject = true;
        }
        arguments = argumentStorage;
    }

    // A handler that returns nothing goes through its compiled thunk.
    if (void* thunk = behaviour.GetMethodThunk(kFixedMethodSlotCount + messageID))
    {
        // The thunk expects an object reference where argumentStorage holds the address of a
        // number or bool, so a method with such a parameter falls through to mono_runtime_invoke
        // even when it has a thunk.
        if (arguments == nullptr || argumentIsObject)
        {
            // A thunk reports a managed exception through its last parameter, so this must start
            // as null to tell a clean return from a throw.
            MonoException* thrown = nullptr;
            if (arguments == nullptr)
                reinterpret_cast<MonoVoidThunk>(thunk)(behaviour.m_ScriptInstance, &thrown);
            else
                reinterpret_cast<MonoVoidObjectThunk>(thunk)(behaviour.m_ScriptInstance,
                                                             static_cast<MonoObject*>(argumentStorage[0]), &thrown);
            if (thrown != nullptr)
                LogException(thrown, &behaviour);
            return;
        }
    }

    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, behaviour.m_ScriptInstance, arguments, &exception);
    if (exception != nullptr)
    {
        LogException(exception, &behaviour);
        return;
    }
    // A void method gives null here; an object may be a coroutine to start, and
    // HandleCoroutineReturnValue decides that from the signature.
    if (result != nullptr)
        behaviour.HandleCoroutineReturnValue(signature, method, result);
}

// ---------------------------------------------------------------------------
// GUI events

bool MonoBehaviour::DoGUI(InputEvent& event, bool firstFlag, bool secondFlag, bool thirdFlag, int value)
{
    if (m_ScriptInstance == nullptr)
        return false;
    MonoMethod* onGUI = GetMethod(kGUISlot);
    if (onGUI == nullptr)
        return false;
    // Called on each GUI pass, just before the script's OnGUI runs. The slot is looked up first,
    // so a behaviour without OnGUI is not started from here.
    Start();
    return DoCallInputEventMethod(onGUI, event, value, nullptr, nullptr, firstFlag, secondFlag, thirdFlag);
}

// Runs one script GUI method between the managed begin and end calls and returns true when the
// event was marked as used. firstFlag goes to the begin call, secondFlag and thirdFlag to the end
// call. The caller's result is written only when the method returns without an exception.
bool MonoBehaviour::DoCallInputEventMethod(MonoMethod* method, InputEvent& event, int value, MonoObject** result,
                                           MonoArray* arguments, bool firstFlag, bool secondFlag, bool thirdFlag)
{
    // Invoking with a null argument list would leave declared parameters unfilled, so the mismatch
    // is reported before a pass is opened.
    if (arguments == nullptr && GetMethodParameterCount(method) != 0)
    {
        ErrorStringObject("Trying to call input method with no parameters but method requires parameters", this);
        return false;
    }

    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    // The pass's event is the manager's, reused from pass to pass.
    struct PassEvent
    {
        // Ties the end of the pass to scope, so the returns below, including those after an
        // exception, all give the event back. A return value read from the event is computed
        // before the destructor runs.
        MonoManager& manager;
        MonoObject* event;
        explicit PassEvent(MonoManager& owner)
            : manager(owner)
            , event(owner.BeginGUIPassEvent())
        {
        }
        ~PassEvent() { manager.EndGUIPassEvent(); }
    } pass(*manager);
    MonoObject* managedEvent = pass.event;
    if (managedEvent == nullptr)
        return false;
    // Must come before the begin call, which receives the event. The copy goes one way: what the
    // script does to the event stays in the managed object, which is why the result is read from
    // there.
    GetService<ScriptGUIRegistration>().CopyInputEventToManaged(managedEvent, event);

    const CommonMonoClasses& common = manager->GetCommonClasses();
    // Mono takes value arguments by address, so these locals have to live until the call returns;
    // the bool is widened to 0 or 1 first.
    int32_t beginValue = value;
    int32_t instanceID = GetInstanceID();
    int32_t beginFlag = firstFlag ? 1 : 0;
    void* beginArguments[4] = {managedEvent, &beginValue, &instanceID, &beginFlag};
    if (common.beginGUI != nullptr)
        CallStaticMonoMethod(common.beginGUI, beginArguments);

    MonoObject* exception = nullptr;
    MonoObject* returned = arguments != nullptr
                               ? mono_runtime_invoke_array(method, m_ScriptInstance, arguments, &exception)
                               : mono_runtime_invoke(method, m_ScriptInstance, nullptr, &exception);
    if (exception != nullptr)
    {
        void* exceptionArguments[1] = {exception};
        // Takes the place of the normal end call when the method threw. A boxed true means the GUI
        // layer has dealt with the exception, so it is not logged and the event's state still
        // counts; otherwise it is logged and the event is reported as unused.
        MonoObject* taken = CallStaticMonoMethod("GUIUtility", "EndGUIFromException", exceptionArguments);
        if (IsBoxedTrue(taken))
            return GetManagedInputEventType(managedEvent) == kUsedEventType;
        LogException(exception, this);
        return false;
    }
    if (result != nullptr)
        *result = returned;

    int32_t endFirst = secondFlag ? 1 : 0;
    int32_t endSecond = thirdFlag ? 1 : 0;
    void* endArguments[2] = {&endFirst, &endSecond};
    if (common.endGUI != nullptr)
        CallStaticMonoMethod(common.endGUI, endArguments);
    return GetManagedInputEventType(managedEvent) == kUsedEventType;
}
