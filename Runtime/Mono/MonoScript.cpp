/*
 * Binds a script asset to its managed class and works out which of that class's methods the engine
 * may call. Loading fills in the class name and assembly identifier, then AwakeFromLoad has the
 * MonoManager find the class and passes it to Rebuild. Rebuild classifies the class by its base,
 * caches its instance methods by name, checks each callback's signature and stores the accepted
 * ones in a slot table with a parallel table of thunks. The slot table is sized from the message
 * handler's count, so messages have to be registered before a script is rebuilt.
 */
#include "Runtime/Mono/MonoScript.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

// The record that physics hands to collision messages; scripts receive it
// converted to a managed Collision.
struct Collision;

// Indexed by slot number, so the order has to match the slot constants. "Start" and "Main" each
// stand here twice: one slot takes the method even as a coroutine, the other only when it is not
// one. CheckFixedSlotMethod tells them apart.
const char* const kMethodNames[kFixedMethodSlotCount + 1] = {"Update",
                                                             "LateUpdate",
                                                             "FixedUpdate",
                                                             "Awake",
                                                             "Start",
                                                             "Main",
                                                             "OnRenderObject",
                                                             "OnPreCullObject",
                                                             "PreRender",
                                                             "PostRender",
                                                             "OnEnable",
                                                             "OnDisable",
                                                             "Start",
                                                             "Main",
                                                             "OnRenderImage",
                                                             "OnDrawGizmos",
                                                             "OnSceneGUI",
                                                             "OnGUI",
                                                             "OnValidate",
                                                             "OnSerializeNetworkView",
                                                             "OnNetworkInstantiate",
                                                             nullptr};

namespace
{
// Compared with the stored m_AssemblyIdentifier, so a changed spelling would no longer match data
// that was already written.
const char* const kEditorAssemblyIdentifier = "Torvu Editor Special";
const char* const kEngineAssemblyIdentifier = "Torvu Engine Special";
// Stored but not shown to users.
const int kClassNameMetaFlags = 0x10;

// A parameter accepts a class when it is declared as System.Object, or when
// the class is the parameter's type or derives from it (interfaces count).
bool ParameterAccepts(MonoType* parameterType, MonoClass* klass)
{
    // Tested before the null check below, so a System.Object parameter passes even when the
    // expected class was not found.
    if (mono_type_get_type(parameterType) == MONO_TYPE_OBJECT)
        return true;
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
    if (klass == nullptr || parameterClass == nullptr)
        return false;
    return klass == parameterClass || mono_class_is_subclass_of(klass, parameterClass, 1);
}

// Error texts are built with std::string, which must not be given a null pointer; an expected
// class may be null.
const char* ClassNameOrEmpty(MonoClass* klass)
{
    return klass ? mono_class_get_name(klass) : "";
}

// The declared parameters in order, without the implicit `this`. The runtime keeps its position in
// the iterator, which has to start as null; a method without parameters gives an empty vector.
std::vector<MonoType*> GetParameterTypes(MonoMethod* method)
{
    std::vector<MonoType*> types;
    void* iterator = nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

// Only the exact return type IEnumerator makes a method a coroutine; a class that merely
// implements the interface does not count.
bool ReturnsEnumerator(MonoMethod* method, const CommonMonoClasses& common)
{
    MonoType* returnType = mono_signature_get_return_type(mono_method_signature(method));
    return returnType != nullptr && common.iEnumerator != nullptr &&
           mono_class_from_mono_type(returnType) == common.iEnumerator;
}
} // namespace

// Walks from the class up through its parents and keeps the first method found for a name, so an
// override hides the base version and only one of several overloads is kept. The walk stops before
// MonoBehaviour's own methods; a class that does not derive from it is followed up to the root.
// Entries already in the map win too, so a map that held another class has to be cleared first.
void BuildMethodCache(MonoMethodMap& map, MonoClass* klass, bool isStatic, const CommonMonoClasses& common)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (current == common.monoBehaviour)
            break;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            if (IsStaticMethod(method) != isStatic)
                continue;
            const char* name = mono_method_get_name(method);
            if (map.find(name) != map.end())
                continue;
            // The map stores bare pointers and does not own its keys, so each copy made here has
            // to be released through ClearMethodCache.
            map.insert(std::make_pair(strdup(name), method));
        }
    }
}

void ClearMethodCache(MonoMethodMap& map)
{
    // The keys came from strdup, hence free. They dangle from here until clear(), so no lookup may
    // come in between.
    for (MonoMethodMap::iterator i = map.begin(); i != map.end(); ++i)
        std::free(const_cast<char*>(i->first));
    map.clear();
}

MonoScript::MonoScript(ObjectCreationMode mode)
    : TextAsset(mode)
    , m_Class(nullptr)
    , m_ScriptType(kScriptTypeNotInitialized)
    , m_IsEditorScript(false)
{
}

// Destroying the map would drop the key pointers without freeing them, so the cache is cleared by
// hand.
MonoScript::~MonoScript()
{
    ClearMethodCache(m_MethodMap);
    MonoBehaviour::ScriptDestroyed(GetInstanceID());
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text itself stays out of the player's data; only the binding is stored.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
    transfer.Transfer(m_ClassName, "m_ClassName", kClassNameMetaFlags);
    transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier", kClassNameMetaFlags);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager the script stays unbound: m_Class is still null after construction and
    // FindMethod gives null.
    if (manager == nullptr)
        return;
    // A null class is passed on as well, because Rebuild is what reports it and records the script
    // type.
    MonoClass* klass =
        manager->GetMonoClassWithAssemblyIdentifier(GetScriptClassName(), GetNameSpace(), m_AssemblyIdentifier);
    Rebuild(klass, mono_domain_get(), *manager);
}

// Only stores the source and the binding; the class and the slots stay as they were until the next
// Rebuild. With non-null text, textLength must not be negative or run past the buffer; with null
// text it is ignored.
void MonoScript::Init(const char* text, int textLength, const std::string& className,
                      const std::string& assemblyIdentifier, bool isEditorScript)
{
    m_Script.assign(text ? text : "", text ? textLength : 0);
    m_ClassName = className;
    m_AssemblyIdentifier = assemblyIdentifier;
    m_IsEditorScript = isEditorScript;
    SetDirty();
}

// Both comparisons are exact, so an identifier that differs even in case falls through to the last
// return.
const char* MonoScript::GetNameSpace() const
{
    if (m_AssemblyIdentifier == kEngineAssemblyIdentifier)
        return kEngineNameSpace;
    if (m_AssemblyIdentifier == kEditorAssemblyIdentifier)
        return kEditorNameSpace;
    return "";
}

// Finds instance methods, inherited ones included, by name alone. The result has not been through
// the slot checks, so its parameters and return type are still unknown to the caller.
MonoMethod* MonoScript::FindMethod(const char* name) const
{
    if (m_Class == nullptr)
        return nullptr;
    MonoMethodMap::const_iterator i = m_MethodMap.find(name);
    return i == m_MethodMap.end() ? nullptr : i->second;
}

// Reporting does not stop a rebuild: the check that calls this returns a refusal, and only that
// one slot stays empty.
void MonoScript::ReportScriptError(const std::string& message, MonoManager& manager)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptCompileError, this, manager.GetInstanceID());
}

bool MonoScript::Rebuild(MonoClass* klass, MonoDomain* domain, MonoManager& manager)
{
    // Emptied before anything can fail, so an early return leaves no slot or thunk of the previous
    // class behind.
    m_Class = nullptr;
    m_MethodSlots.clear();
    m_MethodThunks.clear();

    if (klass == nullptr)
    {
        // An assembly that is missing or was refused is no fault of the script.
        const int assemblyIndex = manager.GetAssemblyIndexFromIdentifier(GetAssemblyIdentifier());
        const std::string message =
            assemblyIndex >= 0 && manager.GetAssemblyImage(assemblyIndex) == nullptr
                ? "Couldn't load the script \"" + GetScriptClassName() + "\" because its assembly \"" +
                      manager.GetAssemblyPath(assemblyIndex) + "\" is missing or could not be loaded."
                : "Couldn't load the script \"" + GetScriptClassName() +
                      "\" because its file name doesn't match the class name.\n"
                      "Please make sure the file name of the script is the same as the class defined inside it.";
        DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptClassNotFound, this, manager.GetInstanceID());
        m_ScriptType = kScriptTypeClassNotFound;
        return false;
    }

    // Set before the base class is tested, so a script that ends up as kScriptTypeInvalid still
    // has its class, but no slots.
    m_Class = klass;
    const CommonMonoClasses& common = manager.GetCommonClasses();
    if (common.monoBehaviour != nullptr && mono_class_is_subclass_of(klass, common.monoBehaviour, 1))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (common.scriptableObject != nullptr && mono_class_is_subclass_of(klass, common.scriptableObject, 1))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeInvalid;
        return false;
    }

    // An editor script has to derive from ScriptableObject; a MonoBehaviour with this flag is
    // turned down.
    if (m_IsEditorScript)
    {
        if (m_ScriptType != kScriptTypeScriptableObjectDerived)
        {
            m_ScriptType = kScriptTypeInvalid;
            return false;
        }
        m_ScriptType = kScriptTypeEditorScript;
    }

    // BuildMethodCache keeps names it already finds, so without this an "Update" of the previous
    // class would win over the new one.
    ClearMethodCache(m_MethodMap);
    BuildMethodCache(m_MethodMap, klass, false, common);

    const MessageHandler& messages = Torvu::GameObject::GetMessageHandler();
    const int messageCount = messages.GetMessageCount();
    // Fixed callbacks come first, then one slot for each message ID. With the 21 names above,
    // message 3 sits at index 21 + 3 = 24.
    m_MethodSlots.assign(kFixedMethodSlotCount + messageCount, nullptr);

    for (int slot = 0; slot < kFixedMethodSlotCount; slot++)
    {
        MonoMethodMap::const_iterator found = m_MethodMap.find(kMethodNames[slot]);
        if (found != m_MethodMap.end())
            m_MethodSlots[slot] = CheckFixedSlotMethod(slot, found->second, manager);
    }

    for (int messageID = 0; messageID < messageCount; messageID++)
    {
        const MessageIdentifier identifier = messages.MessageIDToMessageIdentifier(messageID);
        // A skipped message keeps its null slot, so the later indices still line up with their
        // message IDs.
        if (!identifier.IsSentToScripts() || identifier.messageName == nullptr)
            continue;
        MonoMethodMap::const_iterator found = m_MethodMap.find(identifier.messageName);
        if (found != m_MethodMap.end())
            m_MethodSlots[kFixedMethodSlotCount + messageID] = CheckMessageMethod(messageID, found->second, manager);
    }

    // Compiled once per class here, so the calls every frame need no
    // mono_runtime_invoke.
    m_MethodThunks.assign(m_MethodSlots.size(), nullptr);
    for (size_t slot = 0; slot < m_MethodSlots.size(); slot++)
    {
        // A filled slot can have a null thunk: OnRenderImage, for instance, takes two parameters
        // and gets none here. Message slots get a thunk with or without a parameter, so callers
        // have to look at the thunk and not just at the slot.
        MonoMethod* method = m_MethodSlots[slot];
        // The fixed callbacks are called without arguments.
        if (method != nullptr && (slot >= kFixedMethodSlotCount || GetMethodParameterCount(method) == 0))
            m_MethodThunks[slot] = GetVoidInstanceMethodThunk(method);
    }
    return true;
}

// Returns the method to store, or null to leave the slot empty. The callbacks that may take
// parameters are settled in the first switch; the rest must take none and, apart from Start and
// Main, must not be coroutines.
MonoMethod* MonoScript::CheckFixedSlotMethod(int slot, MonoMethod* method, MonoManager& manager)
{
    const CommonMonoClasses& common = manager.GetCommonClasses();
    const std::string name = kMethodNames[slot];
    const int parameterCount = GetMethodParameterCount(method);

    switch (slot)
    {
    case kSerializeNetworkViewSlot:
        // One parameter means the stream alone. Any other count, even 0 or 3, goes to the
        // two-parameter check, whose error then asks for exactly 2.
        if (parameterCount == 1)
            return Check1MethodParameters(method, common.bitStream, manager) ? method : nullptr;
        return Check2MethodParameters(method, common.bitStream, common.networkMessageInfo, manager) ? method : nullptr;
    case kNetworkInstantiateSlot:
        return Check1MethodParameters(method, common.networkMessageInfo, manager) ? method : nullptr;
    case kRenderImageSlot:
        return Check2MethodParameters(method, common.renderTexture, common.renderTexture, manager) ? method : nullptr;
    case kRenderObjectSlot:
        if (parameterCount == 0)
            return method;
        if (parameterCount == 1)
            return Check1MethodParameters(method, common.int32, manager) ? method : nullptr;
        ReportScriptError("Script error: " + name + "() can not take parameters.", manager);
        return nullptr;
    default: break;
    }

    if (parameterCount != 0)
    {
        ReportScriptError("Script error: " + name + "() can not take parameters.", manager);
        return nullptr;
    }
    // A void Start() returns here for both of its slots. An IEnumerator Start() goes on to the
    // switch, which keeps it in kStartSlot and leaves kStartNoCoroutineSlot empty without an
    // error, while an IEnumerator Update() is reported and dropped.
    if (!ReturnsEnumerator(method, common))
        return method;
    switch (slot)
    {
    case kStartNoCoroutineSlot:
    case kMainNoCoroutineSlot: return nullptr;
    case kStartSlot:
    case kMainSlot: return method;
    default: ReportScriptError("Script error: " + name + "() can not be a coroutine.", manager); return nullptr;
    }
}

// A method without parameters fits every message. One with a single parameter is tried against
// each kind of value a message can carry, and the first match accepts it. Tests that fail may
// replace shownName, so the final error can show a name script authors know.
MonoMethod* MonoScript::CheckMessageMethod(int messageID, MonoMethod* method, MonoManager& manager)
{
    const MessageIdentifier identifier = Torvu::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    const std::string name = identifier.messageName;
    const int parameterCount = GetMethodParameterCount(method);
    if (parameterCount == 0)
        return method;
    if (parameterCount >= 2)
    {
        ReportScriptError("Script error: " + name +
                              "\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
                          manager);
        return nullptr;
    }
    if (identifier.parameterClassName == nullptr)
    {
        ReportScriptError("Script error: " + name +
                              "\nThe message may not have any parameters.\nThe message will be ignored.",
                          manager);
        return nullptr;
    }

    // The counts 0 and 2 or more have returned by now, so element 0 exists.
    MonoType* parameterType = GetParameterTypes(method)[0];
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
    const int typeCode = mono_type_get_type(parameterType);
    const std::string parameterTypeName = identifier.parameterClassName;
    std::string shownName = parameterTypeName;

    if (identifier.scriptParamClassName != nullptr)
    {
        MonoImage* engineImage = manager.GetAssemblyImage(MonoManager::kEngineAssembly);
        MonoClass* scriptClass =
            engineImage ? mono_class_from_name(engineImage, kEngineNameSpace, identifier.scriptParamClassName)
                        : nullptr;
        // Needs the very same class. A mismatch is not final: the tests below can still accept the
        // method.
        if (scriptClass != nullptr && scriptClass == parameterClass)
            return method;
        shownName = identifier.scriptParamClassName;
    }

    const int engineClassID = Object::TypeIDToClassID(identifier.parameterClassName);
    if (engineClassID != -1)
    {
        if (parameterClass == mono_get_object_class())
            return method;
        const int declaredClassID = GetClassIDFromMonoClass(parameterClass);
        // The message's class must derive from the declared one. A handler that asks for a more
        // derived class is refused, since the object sent need not be of that class.
        if (declaredClassID != -1 && Object::IsDerivedFromClassID(engineClassID, declaredClassID))
            return method;
        shownName = Object::ClassIDToString(engineClassID);
    }

    // Compares type names, and only the pointer type is named, so the forward declaration of
    // Collision is enough.
    if (parameterTypeName == GetTypeIdentity<Collision*>())
    {
        if (parameterClass == manager.GetCommonClasses().collision || parameterClass == mono_get_object_class())
            return method;
        shownName = "Collision";
    }

    // The message says only that it carries some managed object, so there is no class to compare
    // and any single parameter is accepted.
    if (parameterTypeName == kMonoObjectPtrType)
        return method;

    // The types have to match exactly, with no widening: a message that carries an int refuses a
    // handler that takes a float.
    if ((typeCode == MONO_TYPE_BOOLEAN && parameterTypeName == GetTypeIdentity<bool>()) ||
        (typeCode == MONO_TYPE_I4 && parameterTypeName == GetTypeIdentity<int>()) ||
        (typeCode == MONO_TYPE_R4 && parameterTypeName == GetTypeIdentity<float>()))
        return method;

    ReportScriptError("Script error: " + name + "\nThis message parameter has to be of type: " + shownName +
                          "\nThe message will be ignored.",
                      manager);
    return nullptr;
}

bool MonoScript::Check1MethodParameters(MonoMethod* method, MonoClass* required, MonoManager& manager)
{
    const std::vector<MonoType*> parameters = GetParameterTypes(method);
    const std::string header = std::string("Script error: ") + mono_method_get_name(method) + ".\n";
    // The count is checked first because the type test below reads element 0.
    if (parameters.size() != 1)
    {
        ReportScriptError(header + "The function must have exactly 1 parameter.\nThe function will be ignored.",
                          manager);
        return false;
    }
    if (!ParameterAccepts(parameters[0], required))
    {
        ReportScriptError(header + "The function parameter has to be of type: " + ClassNameOrEmpty(required) +
                              "\nThe function will be ignored.",
                          manager);
        return false;
    }
    return true;
}

bool MonoScript::Check2MethodParameters(MonoMethod* method, MonoClass* first, MonoClass* second, MonoManager& manager)
{
    const std::vector<MonoType*> parameters = GetParameterTypes(method);
    const std::string header = std::string("Script error: ") + mono_method_get_name(method) + ".\n";
    if (parameters.size() != 2)
    {
        ReportScriptError(header + "The function must have exactly 2 parameters.\nThe function will be ignored.",
                          manager);
        return false;
    }
    // Matched by position: the right two types in swapped order are refused.
    if (!ParameterAccepts(parameters[0], first) || !ParameterAccepts(parameters[1], second))
    {
        ReportScriptError(header + "The function parameters have to of type: " + ClassNameOrEmpty(first) + " and " +
                              ClassNameOrEmpty(second) + "\nThe function will be ignored.",
                          manager);
        return false;
    }
    return true;
}

IMPLEMENT_CLASS(MonoScript, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
