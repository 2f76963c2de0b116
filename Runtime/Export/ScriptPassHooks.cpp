/*
 * Lets shader script passes create, fill, call and destroy script objects through the
 * Facetlang::ScriptPassScripts service. Script objects cross that interface as instance IDs, with
 * 0 for none, and each call looks its ID up again, so an object destroyed in between is noticed
 * instead of being reached through a stale pointer. A pass first creates an object, then uses the
 * returned ID to set its fields and invoke its methods, and finally destroys it.
 * InstallScriptPassHooks must run before a pass can find the service.
 */
#include "Runtime/Export/ScriptPassHooks.h"

#include <string>

#include "External/facetlang/Library/ScriptPass.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Service.h"

namespace
{
MonoBehaviour* FindScriptObject(int instanceID)
{
    // The cast also turns away an ID that belongs to an object of another kind.
    return instanceID != 0 ? dynamic_cast<MonoBehaviour*>(Object::IDToPointer(instanceID)) : nullptr;
}

int CreateScriptObject(const std::string& scriptName)
{
    MonoBehaviour* behaviour = CreateScriptableObject(scriptName);
    if (behaviour == nullptr)
        return 0;
    behaviour->SetHideFlags(kHideAndDontSave);
    return behaviour->GetInstanceID();
}

// Stores `value` only in an instance field of a reference type that can
// hold it: a script whose first fields are of other types keeps them intact
// instead of getting an object reference written over a number.
void SetReferenceField(MonoObject* instance, MonoClassField* field, MonoObject* value)
{
    MonoType* type = mono_field_get_type(field);
    const int typeCode = mono_type_get_type(type);
    // Strings, arrays and value types have type codes of their own, so fields of those types are
    // skipped.
    if (typeCode != MONO_TYPE_CLASS && typeCode != MONO_TYPE_OBJECT)
        return;
    // Null fits any reference field and a field of type object takes any instance, so only the
    // remaining case needs the class check. A field declared with a base class accepts an instance
    // of a derived one.
    if (value != nullptr && typeCode == MONO_TYPE_CLASS)
    {
        MonoClass* fieldClass = mono_class_from_mono_type(type);
        if (fieldClass == nullptr || !mono_class_is_assignable_from(fieldClass, mono_object_get_class(value)))
            return;
    }
    // For a reference field the runtime takes the object pointer itself, not the address of a
    // variable holding it.
    mono_field_set_value(instance, field, value);
}

// The first two instance fields the script's class declares.
int GetFirstInstanceFields(MonoClass* klass, MonoClassField* fields[2])
{
    int count = 0;
    void* iterator = nullptr;
    while (count < 2)
    {
        MonoClassField* field = mono_class_get_fields(klass, &iterator);
        if (field == nullptr)
            break;
        // Static fields are passed over without being counted: a class declaring a static field, a
        // material and a renderer yields the last two. Inherited fields are not listed by
        // mono_class_get_fields.
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        fields[count++] = field;
    }
    return count;
}

// Fields are chosen by position, not by name: the first is offered the current material, the
// second the current renderer. The result is false only when there is no script instance; a field
// of an unsuitable type is skipped and the result is still true.
bool SetupScriptFields(int scriptObject, bool withRenderer)
{
    MonoBehaviour* behaviour = FindScriptObject(scriptObject);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return false;

    MonoClassField* fields[2] = {nullptr, nullptr};
    const int count = GetFirstInstanceFields(mono_object_get_class(instance), fields);

    Torvu::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = 0, passIndex = 0;
    Torvu::Material::GetCurrentState(material, shader, subShaderIndex, passIndex);
    if (count > 0)
        SetReferenceField(instance, fields[0], ObjectToMonoObjectImpl(material));

    // Stays null when no renderer is wanted or the current one is not a component, and is stored
    // all the same, so a renderer left from an earlier setup is cleared.
    MonoObject* renderer = nullptr;
    if (withRenderer)
    {
        BaseRenderer* current = renderqueue::GetCurrentRenderer();
        if (current != nullptr && current->GetRendererType() == BaseRenderer::kComponentRenderer)
            renderer = ObjectToMonoObjectImpl(dynamic_cast<Object*>(current));
    }
    if (count > 1)
        SetReferenceField(instance, fields[1], renderer);
    return true;
}

// Three results: -1 when the object, its instance or the method is missing, 1 when the method
// returned true and 0 when it returned false. The method is called without arguments.
int InvokeScriptMethod(int scriptObject, const char* method)
{
    MonoBehaviour* behaviour = FindScriptObject(scriptObject);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return -1;
    MonoMethod* found = behaviour->FindMethod(method);
    if (found == nullptr)
        return -1;
    MonoObject* result = CallMethodChecked(mono_object_get_class(instance), instance, found, nullptr, behaviour);
    return MonoObjectToBool(result) ? 1 : 0;
}

void DestroyScriptObject(int scriptObject)
{
    // An ID whose object is already gone is ignored.
    if (Object* object = Object::IDToPointer(scriptObject))
        DestroyObject(object);
}

class ScriptPassBehaviours : public Facetlang::ScriptPassScripts
{
public:
    // The leading :: is needed in these overrides: without it the name would find the member
    // itself, which would call itself without end.
    int CreateScriptObject(const std::string& scriptName) override { return ::CreateScriptObject(scriptName); }
    bool SetupScriptFields(int scriptObject, bool withRenderer) override
    {
        return ::SetupScriptFields(scriptObject, withRenderer);
    }
    int InvokeScriptMethod(int scriptObject, const char* method) override
    {
        return ::InvokeScriptMethod(scriptObject, method);
    }
    void DestroyScriptObject(int scriptObject) override { ::DestroyScriptObject(scriptObject); }
};
} // namespace

void InstallScriptPassHooks()
{
    // Static because the service is given the object's address, which has to stay valid after this
    // function returns.
    static ScriptPassBehaviours behaviours;
    InstallService<Facetlang::ScriptPassScripts>(&behaviours);
}
