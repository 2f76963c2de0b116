/*
 * Adds components and scripts to game objects and removes them again, keeping what they declare as
 * required in place. A name is first resolved to an engine class ID or a script, then goes through
 * the AddComponent overload that takes a class ID. That overload calls itself for each missing
 * requirement before it produces the component itself, so requirements end up attached first. A
 * process-wide list of adds under way stops requirement cycles. Removal asks the remaining
 * components the same requirement questions in reverse. Errors go to the caller's optional string,
 * while failures of nested adds are logged.
 */
#include "Runtime/Mono/ComponentUtility.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The trailing dot is part of the prefix, so a longer namespace that merely starts with the same
// letters is not stripped.
const char kEngineNameSpacePrefix[] = "TorvuEngine.";

// Callers may pass null when they don't want the reason.
void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

// The adds under way, outermost first. Two scripts that require each other
// would otherwise add each other without end: each nested add finds the
// other one not there yet.
struct PendingAdd
{
    int gameObjectID;
    int classID;
    // 0 when the add carries no script, so engine components are told apart by class ID alone.
    int scriptID;
};

std::vector<PendingAdd>& GetPendingAdds()
{
    // Allocated on first use and not deleted, so the list stays valid even while static objects
    // are being destroyed.
    static std::vector<PendingAdd>* pending = new std::vector<PendingAdd>();
    return *pending;
}

// All three IDs must match: the same script being added to another game object is not a cycle.
bool IsAddPending(const PendingAdd& add)
{
    for (const PendingAdd& pending : GetPendingAdds())
    {
        if (pending.gameObjectID == add.gameObjectID && pending.classID == add.classID &&
            pending.scriptID == add.scriptID)
            return true;
    }
    return false;
}

// Keeps an add on the pending list for the length of a scope, so each early return of AddComponent
// takes it off again. Scopes nest like the calls do, which is why popping the last entry removes
// the scope's own.
class PendingAddScope
{
public:
    explicit PendingAddScope(const PendingAdd& add) { GetPendingAdds().push_back(add); }
    ~PendingAddScope() { GetPendingAdds().pop_back(); }
    // A copy would pop a second entry that it had not pushed.
    PendingAddScope(const PendingAddScope&) = delete;
    PendingAddScope& operator=(const PendingAddScope&) = delete;
};

MonoManager* GetManager()
{
    return GetMonoManagerPtr();
}

// The non-null component types a script class declares as required, in order.
std::vector<MonoClass*> GetRequiredScriptComponents(MonoClass* scriptClass)
{
    std::vector<MonoClass*> classes;
    MonoManager* manager = GetManager();
    MonoMethod* query = manager ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (query == nullptr || scriptClass == nullptr)
        return classes;

    // The managed method takes a System.Type, so the class is wrapped in its reflection object.
    // The method is static, hence the null instance in the invoke below.
    void* arguments[1] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(scriptClass))};
    MonoObject* exception = nullptr;
    MonoArray* types = reinterpret_cast<MonoArray*>(mono_runtime_invoke(query, nullptr, arguments, &exception));
    // A throwing query counts as no requirements: the exception is logged and the add or remove
    // goes on.
    if (exception != nullptr)
    {
        LogException(exception, nullptr);
        return classes;
    }
    // A null array from the managed side is treated as an empty one.
    const uintptr_t count = types ? mono_array_length(types) : 0;
    for (uintptr_t i = 0; i < count; i++)
    {
        MonoReflectionType* type = mono_array_get(types, MonoReflectionType*, i);
        if (type == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(type)))
            classes.push_back(klass);
    }
    return classes;
}

// Subclasses count too, so a requirement for a base class is met by a component of a derived one.
bool HasComponentOfMonoClass(Torvu::GameObject& gameObject, MonoClass* klass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (IsComponentSubclassOfMonoClass(gameObject.GetComponentAtIndex(i), klass))
            return true;
    }
    return false;
}

// True when the script can be attached; otherwise false, with the reason.
bool CheckScript(MonoScript* script, std::string* error)
{
    if (script == nullptr)
    {
        SetError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    MonoManager* manager = GetManager();
    const bool compileErrors = manager != nullptr && manager->GetHasCompileErrors();
    const char* name = script->GetName();
    const int type = script->GetScriptType();

    // With compile errors around, a missing class is most likely their result, so the message
    // points there instead of at the file name.
    if (type == kScriptTypeClassNotFound)
    {
        if (compileErrors)
            SetError(error,
                     Format("Can't add script behaviour %s. You need to fix all compile errors in all scripts first!",
                            name));
        else
            SetError(error,
                     Format("Can't add script behaviour %s. The scripts file name does not match the name of the "
                            "class defined in the script!",
                            name));
        return false;
    }
    if (type != kScriptTypeMonoBehaviourDerived)
    {
        // Of the reasons for a wrong script type, the editor script is tested first; deriving from
        // the wrong base is what remains when neither of the other two applies.
        if (script->IsEditorScript() || type == kScriptTypeEditorScript)
            SetError(error,
                     Format("Can't add script behaviour %s because it is an editor script. To attach a script it "
                            "needs to be outside the 'Editor' folder.",
                            name));
        else if (type == kScriptTypeNotInitialized)
            SetError(error, Format("Script %s has not finished compilation yet. Please wait until compilation of the "
                                   "script has finished and try again.",
                                   name));
        else
            SetError(error,
                     Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
        return false;
    }
    // The recorded script type can be right while no managed class is loaded for it, so the class
    // is checked separately. The code after CheckScript relies on it.
    if (script->GetClass() == nullptr)
    {
        if (compileErrors)
            SetError(error,
                     Format("Can't add script behaviour '%s'. All scripts need to successfully compile first!", name));
        else
            SetError(error,
                     Format("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name));
        return false;
    }
    if (IsAbstractScriptClassRefused(script->GetClass()))
    {
        SetError(error, Format("Can't add script behaviour '%s'. The script class can't be abstract!", name));
        return false;
    }
    return true;
}

// Adds what the script class requires and the game object lacks; failures
// are reported and the add goes on.
void AddRequiredScriptComponents(Torvu::GameObject& gameObject, MonoScript& script)
{
    const std::vector<MonoClass*> required = GetRequiredScriptComponents(script.GetClass());
    for (MonoClass* klass : required)
    {
        // Tested again for each class, because an earlier pass may have brought this one in as a
        // requirement of its own.
        if (HasComponentOfMonoClass(gameObject, klass))
            continue;

        std::string error;
        Torvu::Component* added = nullptr;
        const int classID = Object::StringToClassID(mono_class_get_name(klass));
        // The namespace is compared as well as the name, so a user's class that shares its name
        // with an engine class goes to the script lookup below. Case is ignored in the namespace.
        // A class that is neither an engine component nor a known script is skipped without a
        // message.
        if (strcasecmp(mono_class_get_namespace(klass), kEngineNameSpace) == 0 && classID != -1 &&
            Object::IsDerivedFromClassID(classID, ClassID(Component)))
            added = AddComponent(gameObject, classID, nullptr, &error);
        else if (MonoScript* requiredScript = GetManager() ? GetManager()->FindRuntimeScript(klass) : nullptr)
            added = AddComponent(gameObject, ClassID(MonoBehaviour), requiredScript, &error);
        else
            continue;
        if (added == nullptr)
            ErrorString(error);
    }
}

std::string CycleMessage(Torvu::GameObject& gameObject, int classID, MonoScript* script)
{
    if (script != nullptr)
        return Format("Can't add script behaviour %s because the components it requires require it in turn!",
                      script->GetName());
    return Format("Can't add component '%s' to %s because the components it requires require it in turn!",
                  Object::ClassIDToString(classID).c_str(), gameObject.GetName());
}
} // namespace

// Checks come first, then requirements, then the component itself; null means it was not added,
// with the reason in error.
Torvu::Component* AddComponent(Torvu::GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    const std::string& className = Object::ClassIDToString(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
        return nullptr;
    }
    // Components derived from classID count as well, so a subclass already present blocks a class
    // that allows only one.
    if (gameObject.CountDerivedComponents(classID) != 0 && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                        className.c_str(), gameObject.GetName()));
        return nullptr;
    }

    const bool isScript = classID == ClassID(MonoBehaviour);
    const PendingAdd add = {gameObject.GetInstanceID(), classID, isScript && script ? script->GetInstanceID() : 0};
    // Say script A requires B and B requires A. Adding A marks it pending and adds B; B finds A
    // missing and asks for it, which is refused here. That refusal is only logged, so B is
    // attached, and then A, and both requirements are met in the end.
    if (IsAddPending(add))
    {
        SetError(error, CycleMessage(gameObject, classID, isScript ? script : nullptr));
        return nullptr;
    }
    PendingAddScope pending(add);

    // A copy: adding a required component may build the requirement tables.
    const RequiredClassIDs required = FindRequiredComponentsForComponent(classID);
    for (RequiredClassIDs::const_iterator i = required.begin(); i != required.end(); ++i)
    {
        // A component of a derived class satisfies the requirement.
        if (gameObject.CountDerivedComponents(*i) != 0)
            continue;
        std::string requiredError;
        // A requirement that can't be added is reported but does not stop the component that asked
        // for it.
        if (AddComponent(gameObject, *i, nullptr, &requiredError) == nullptr)
            ErrorString(requiredError);
    }

    if (isScript)
    {
        // Must precede the next call, which dereferences the script and queries its class. A
        // refused script therefore pulls in none of its script-declared requirements.
        if (!CheckScript(script, error))
            return nullptr;
        AddRequiredScriptComponents(gameObject, *script);
    }

    Object* object = Object::Produce(classID);
    if (object == nullptr)
    {
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", className.c_str()));
        return nullptr;
    }
    Torvu::Component* component = static_cast<Torvu::Component*>(object);
    component->Reset();
    gameObject.AddComponent(component);

    if (component->IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        // The script is set before SetupAwake and the reset, both of which run with the behaviour
        // already attached to its game object and knowing its script.
        behaviour->SetScript(PPtr<MonoScript>(script));
        behaviour->SetupAwake();
        ResetObject(*behaviour);
    }
    else
        component->Reset();

    component->SetDirty();
    return component;
}

Torvu::Component* AddComponent(Torvu::GameObject& gameObject, const char* name, std::string* error)
{
    std::string className = name ? name : "";
    // "TorvuEngine." is 12 characters without the terminator, so "TorvuEngine.Camera" becomes
    // "Camera". A null or shorter name is left as it is.
    if (className.compare(0, sizeof(kEngineNameSpacePrefix) - 1, kEngineNameSpacePrefix) == 0)
        className.erase(0, sizeof(kEngineNameSpacePrefix) - 1);

    const int classID = Object::StringToClassID(className);
    // Engine components win over scripts of the same name. An engine class that is not a component
    // falls through, so a script by that name can still be found.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return AddComponent(gameObject, classID, nullptr, error);

    MonoManager* manager = GetManager();
    if (MonoScript* script = manager ? manager->FindRuntimeScript(className) : nullptr)
        return AddComponent(gameObject, ClassID(MonoBehaviour), script, error);

    // The class ID from the first lookup picks the message: an unknown name, or a known class that
    // can't be attached.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className.c_str()));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
    return nullptr;
}

bool RemoveComponent(Torvu::Component& component, std::string* error)
{
    Torvu::GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has nothing depending on it, so this succeeds without
    // doing anything.
    if (gameObject == nullptr)
        return true;

    const int classID = component.GetClassID();
    MonoClass* scriptClass =
        component.IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour&>(component).GetClass() : nullptr;
    // Counts components of exactly the same class, the one being removed included; for scripts the
    // managed class is compared, since they share one class ID.
    int same = 0;
    bool blocked = false;
    std::string dependents;
    const auto addDependent = [&](const std::string& name)
    {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
        blocked = true;
    };

    // Script code runs below (the requirement queries): the list is re-read at every step.
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (FindRequiredComponentsForComponent(otherClassID).count(classID) != 0)
            addDependent(Object::ClassIDToString(otherClassID));

        if (otherClassID == ClassID(MonoBehaviour))
        {
            MonoClass* otherScriptClass = static_cast<MonoBehaviour&>(gameObject->GetComponentAtIndex(i)).GetClass();
            // A behaviour without a managed class can neither declare requirements nor count as a
            // replacement.
            if (otherScriptClass == nullptr)
                continue;
            const std::vector<MonoClass*> required = GetRequiredScriptComponents(otherScriptClass);
            for (MonoClass* klass : required)
            {
                // Asks whether the component being removed is what the other script needs,
                // directly or through a base class.
                if (IsComponentSubclassOfMonoClass(component, klass))
                    addDependent(std::string(mono_class_get_name(otherScriptClass)) + " (Script)");
            }
            if (otherScriptClass == scriptClass)
                same++;
        }
        else if (otherClassID == classID)
            same++;
    }

    // Dependents block the removal only of the last component of its class. With two of them same
    // is 2, so one may go because the other still serves the dependents; with one left same is 1
    // and the removal is refused.
    if (!blocked || same > 1)
    {
        if (error != nullptr)
            error->clear();
        gameObject->RemoveComponent(&component);
        return true;
    }
    SetError(error, Format("Can't remove %s because %s depend on it!", GetComponentOrScriptName(component).c_str(),
                           dependents.c_str()));
    return false;
}

// The order matters: defaults are restored first, so that AwakeFromLoad works from them, and the
// object is marked dirty after both.
void ResetObject(Object& object)
{
    object.Reset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
    object.SetDirty();
}

// The names are const char* arguments ended by a null pointer, which the caller has to pass; a
// null first name gives a game object with no added components. A name that fails is logged and
// the rest are still added.
Torvu::GameObject& CreateGameObject(const std::string& name, const char* componentName, ...)
{
    Torvu::GameObject& gameObject = *static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject.Reset();
    gameObject.SetName(name.c_str());

    va_list names;
    va_start(names, componentName);
    for (const char* current = componentName; current != nullptr; current = va_arg(names, const char*))
    {
        std::string error;
        if (AddComponent(gameObject, current, &error) == nullptr)
            ErrorString(error);
    }
    va_end(names);
    return gameObject;
}

std::string GetComponentOrScriptName(Torvu::Component& component)
{
    if (component.IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        // A behaviour whose script can't be resolved falls back to the engine class name.
        if (MonoScript* script = static_cast<MonoBehaviour&>(component).GetScript())
            return std::string(script->GetName()) + " (Script)";
    }
    return component.GetClassName();
}

bool IsComponentSubclassOfMonoClass(Torvu::Component& component, MonoClass* klass)
{
    // Scripts are judged by their own managed class, engine components by the managed class
    // registered for their class ID. Without a manager the latter have none, and the answer is
    // false.
    MonoClass* own = nullptr;
    if (component.IsDerivedFrom(ClassID(MonoBehaviour)))
        own = static_cast<MonoBehaviour&>(component).GetClass();
    else if (MonoManager* manager = GetManager())
        own = manager->ClassIDToMonoClass(component.GetClassID());
    if (own == nullptr || klass == nullptr)
        return false;
    // The 0 leaves interfaces out, so only base classes count.
    return own == klass || mono_class_is_subclass_of(own, klass, 0);
}

Torvu::Component* GetComponentWithScript(Torvu::GameObject& gameObject, int classID, MonoScript* script)
{
    // For engine components the script argument is ignored.
    if (classID != ClassID(MonoBehaviour))
        return gameObject.QueryComponentImplementation(classID);
    MonoClass* scriptClass = script ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour)))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        MonoObject* instance = behaviour.GetInstance();
        // Matching goes by the live managed object, so a behaviour without an instance is passed
        // over.
        if (instance == nullptr)
            continue;
        MonoClass* instanceClass = mono_object_get_class(instance);
        // The first match in component order is returned, even when a later component has the
        // exact class and this one only derives from it.
        if (instanceClass == scriptClass || mono_class_is_subclass_of(instanceClass, scriptClass, 0))
            return &behaviour;
    }
    return nullptr;
}
