/*
 * Creates script behaviours, reaches into their managed instances by field name through the Mono
 * embedding API, and sends them through the writers and readers being tested. Named access goes
 * through FindField, so a misspelt field becomes a test failure and a null result. The Append
 * functions build expected streams by hand, and tests compare them as hex text with what
 * WriteBehaviour returns.
 */
#include "Tests/Mono/ScriptFieldTestSupport.h"

#include <cstdio>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

// Failures are recorded with EXPECT because gtest's ASSERT macros need a void function, so the
// behaviour is returned even when its script or instance is null.
MonoBehaviour* NewScriptBehaviour(const char* className)
{
    MonoBehaviour* behaviour = NewEmptyBehaviour();
    MonoScript* script = GetTestScript(className);
    EXPECT_NE(script, nullptr) << className;
    behaviour->SetScript(PPtr<MonoScript>(script));
    EXPECT_NE(behaviour->GetInstance(), nullptr) << className;
    return behaviour;
}

MonoBehaviour* NewEmptyBehaviour()
{
    return static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
}

MonoObject* InstanceOf(MonoBehaviour& behaviour)
{
    return behaviour.GetInstance();
}

MonoClassField* FindField(MonoObject* object, const char* name)
{
    if (object == nullptr)
    {
        ADD_FAILURE() << "no object for field " << name;
        return nullptr;
    }
    // The search starts at the runtime class and moves up the parents, so the most derived field
    // of a name is found first.
    for (MonoClass* klass = mono_object_get_class(object); klass != nullptr; klass = mono_class_get_parent(klass))
    {
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            return field;
    }
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

void* GetFieldAddress(MonoObject* object, MonoClassField* field)
{
    // For an instance field the Mono offset counts from the start of the object, header included,
    // so it is added to the object pointer itself.
    return reinterpret_cast<char*>(object) + mono_field_get_offset(field);
}

MonoObject* GetObjectField(MonoObject* object, const char* name)
{
    // Stays null when FindField has reported a missing field.
    MonoObject* value = nullptr;
    if (MonoClassField* field = FindField(object, name))
        mono_field_get_value(object, field, &value);
    return value;
}

void SetObjectField(MonoObject* object, const char* name, MonoObject* value)
{
    // For a reference field Mono takes the object pointer itself, not the address of a variable
    // holding it.
    if (MonoClassField* field = FindField(object, name))
        mono_field_set_value(object, field, value);
}

std::string GetStringField(MonoObject* object, const char* name)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectField(object, name)));
}

void SetStringField(MonoObject* object, const char* name, const char* text)
{
    SetObjectField(object, name, text != nullptr ? reinterpret_cast<MonoObject*>(MonoStringNew(text)) : nullptr);
}

MonoArray* NewFieldArray(MonoObject* object, const char* name, int length)
{
    MonoClassField* field = FindField(object, name);
    if (field == nullptr)
        return nullptr;
    // The field's type is the array class, while mono_array_new wants the element class: an int[]
    // field needs int here.
    MonoClass* arrayClass = mono_class_from_mono_type(mono_field_get_type(field));
    MonoArray* array = mono_array_new(mono_domain_get(), mono_class_get_element_class(arrayClass), length);
    mono_field_set_value(object, field, array);
    return array;
}

int ArrayLength(MonoObject* array)
{
    return mono_array_length_safe(reinterpret_cast<MonoArray*>(array));
}

char* ElementAddress(MonoObject* array, int index)
{
    MonoArray* typed = reinterpret_cast<MonoArray*>(array);
    // The stride is the size of one stored element, 12 bytes for a Vector3f and one pointer for a
    // reference. The index is not checked here.
    const int stride = mono_array_element_size(mono_object_get_class(array));
    return mono_array_addr_with_size(typed, stride, index);
}

MonoObject* GetObjectElement(MonoObject* array, int index)
{
    return *reinterpret_cast<MonoObject**>(ElementAddress(array, index));
}

void SetObjectElement(MonoObject* array, int index, MonoObject* value)
{
    // References are stored through the write barrier so the garbage collector learns of them; the
    // plain memcpy in SetElement is for value types.
    mono_gc_wbarrier_set_arrayref(reinterpret_cast<MonoArray*>(array), ElementAddress(array, index), value);
}

MonoObject* WrapperOf(Object* object)
{
    return ObjectToMonoObjectImpl(object);
}

FieldBytes WriteBehaviour(MonoBehaviour& behaviour)
{
    return WriteNative(behaviour);
}

TypeTree TreeOf(MonoBehaviour& behaviour)
{
    TypeTree tree;
    GenerateTypeTree(behaviour, tree);
    return tree;
}

MonoBehaviour* ReadStreamed(const FieldBytes& data, int options)
{
    MonoBehaviour* behaviour = NewEmptyBehaviour();
    // The end position must equal the data size, so unread trailing bytes fail the test too.
    const int end = ReadObjectFromBuffer(*behaviour, data.data(), static_cast<int>(data.size()), options);
    EXPECT_EQ(static_cast<int>(data.size()), end);
    return behaviour;
}

MonoBehaviour* ReadMatching(const TypeTree& tree, const FieldBytes& data, MonoBehaviour* into, int options)
{
    MonoBehaviour* behaviour = into != nullptr ? into : NewEmptyBehaviour();
    SafeReadObjectFromBuffer(*behaviour, tree, data.data(), static_cast<int>(data.size()), options);
    return behaviour;
}

FieldBytes SwapBytes(const TypeTree& tree, const FieldBytes& native)
{
    return SwapStoredData(tree, native);
}

namespace
{
void AppendLines(const TypeTree& node, int depth, int maxDepth, std::string& out)
{
    // The node is written before the depth test, so a maxDepth of 0 still gives its own line.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_TypeName + " " + node.m_FieldName + "\n";
    if (depth >= maxDepth)
        return;
    for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
        AppendLines(*i, depth + 1, maxDepth, out);
}
} // namespace

std::string ScriptFieldLines(const TypeTree& tree, int maxDepth)
{
    std::string out;
    bool afterName = false;
    for (TypeTree::const_iterator i = tree.m_Children.begin(); i != tree.m_Children.end(); ++i)
    {
        // Depth counts from the field itself: maxDepth 1 passes 0 and lists fields alone, 4 also
        // shows three levels below them.
        if (afterName)
            AppendLines(*i, 0, maxDepth - 1, out);
        else if (i->m_FieldName == "m_Name")
            afterName = true;
    }
    return out;
}

void AppendInt(FieldBytes& bytes, std::int32_t value)
{
    // Shifting the unsigned value gives low byte first on any host: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

void AppendFloat(FieldBytes& bytes, float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendInt(bytes, bits);
}

void AppendString(FieldBytes& bytes, const std::string& text)
{
    AppendInt(bytes, static_cast<std::int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // Padding counts from the start of the buffer, so bytes must hold the stream from its
    // beginning. After an aligned start "abc" takes 4 + 3 + 1 bytes.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

std::string Hex(const FieldBytes& bytes)
{
    return PrintBytes(bytes);
}

Torvu::GameObject& ScriptFieldTest::NewPlacedObject(const char* name)
{
    Torvu::GameObject& gameObject = NewGameObject(name);
    std::string error;
    AddComponent(gameObject, ClassID(Transform), nullptr, &error);
    EXPECT_EQ("", error);
    return gameObject;
}

Transform& ScriptFieldTest::TransformOf(Torvu::GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}
