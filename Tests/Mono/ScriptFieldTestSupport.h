#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"

class MonoBehaviour;
class Transform;
class Object;

typedef std::vector<std::uint8_t> FieldBytes;

// A script behaviour without a game object, bound to a class of
// ScriptFieldScripts.dll; destroyed by the fixture's tear-down.
MonoBehaviour* NewScriptBehaviour(const char* className);
// A behaviour with no script: reading stored data binds it.
MonoBehaviour* NewEmptyBehaviour();

MonoObject* InstanceOf(MonoBehaviour& behaviour);
MonoClassField* FindField(MonoObject* object, const char* name);
void* GetFieldAddress(MonoObject* object, MonoClassField* field);
char* ElementAddress(MonoObject* array, int index);

// Values of fields in place (value types and enums of the given width).
template<class T>
T GetValue(MonoObject* object, const char* name)
{
    T value{};
    MonoClassField* field = FindField(object, name);
    if (field != nullptr)
        std::memcpy(&value, GetFieldAddress(object, field), sizeof(T));
    return value;
}

template<class T>
void SetValue(MonoObject* object, const char* name, const T& value)
{
    MonoClassField* field = FindField(object, name);
    if (field != nullptr)
        std::memcpy(GetFieldAddress(object, field), &value, sizeof(T));
}

MonoObject* GetObjectField(MonoObject* object, const char* name);
void SetObjectField(MonoObject* object, const char* name, MonoObject* value);
std::string GetStringField(MonoObject* object, const char* name);
void SetStringField(MonoObject* object, const char* name, const char* text);

// Arrays: new arrays of a field's element type, and their elements.
MonoArray* NewFieldArray(MonoObject* object, const char* name, int length);
int ArrayLength(MonoObject* array);
template<class T>
T GetElement(MonoObject* array, int index)
{
    T value{};
    std::memcpy(&value, ElementAddress(array, index), sizeof(T));
    return value;
}
template<class T>
void SetElement(MonoObject* array, int index, const T& value)
{
    std::memcpy(ElementAddress(array, index), &value, sizeof(T));
}
MonoObject* GetObjectElement(MonoObject* array, int index);
void SetObjectElement(MonoObject* array, int index, MonoObject* value);

// The managed wrapper of an engine object.
MonoObject* WrapperOf(Object* object);

// Streams and trees of one behaviour.
FieldBytes WriteBehaviour(MonoBehaviour& behaviour);
TypeTree TreeOf(MonoBehaviour& behaviour);
// A fresh behaviour read from stored data by position (options: kSwapEndianess).
MonoBehaviour* ReadStreamed(const FieldBytes& data, int options = 0);
// A fresh behaviour, or the given one, read through a stored tree.
MonoBehaviour* ReadMatching(const TypeTree& tree, const FieldBytes& data, MonoBehaviour* into = nullptr,
                            int options = 0);
// Byte-swaps data stored with the tree.
FieldBytes SwapBytes(const TypeTree& tree, const FieldBytes& native);

// The names of the script-field nodes under "Base" (after m_Name), one line
// per node with its type, indented by depth.
std::string ScriptFieldLines(const TypeTree& tree, int maxDepth = 1);

// Little-endian pieces of expected streams.
void AppendInt(FieldBytes& bytes, std::int32_t value);
void AppendFloat(FieldBytes& bytes, float value);
void AppendString(FieldBytes& bytes, const std::string& text);
std::string Hex(const FieldBytes& bytes);

class ScriptFieldTest : public BehaviourTest
{
public:
    // A game object with a transform.
    Torvu::GameObject& NewPlacedObject(const char* name);
    Transform& TransformOf(Torvu::GameObject& gameObject);
};
