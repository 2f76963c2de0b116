#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Object;
class TypeTree;

// Turns a reference written in a scene description ({"object": ...},
// {"asset": ...}, {"builtin": ...}) into the object it names.
class FieldReferenceResolver
{
public:
    virtual ~FieldReferenceResolver() {}
    // Null with `message` set when the value names nothing. `wantedClassID`
    // is the class the field refers to (-1: any); names that several objects
    // share (the built-in font, its material and its texture) pick by it.
    virtual Object* ResolveReference(const nlohmann::json& value, int wantedClassID, std::string& message) = 0;
    // Whether `target` may go into a reference field of the type `typeName`
    // ("PPtr<Mesh>", or "PPtr<$Texture>" for a script's field); false with
    // `message` set otherwise. The default checks the engine class the type
    // names.
    virtual bool AcceptsTarget(const std::string& typeName, Object& target, std::string& message);
};

// The engine class a reference type names ("PPtr<Camera>" and "PPtr<$Camera>"
// name Camera), -1 when it names none.
int ReferencedClassID(const std::string& typeName);

// Where setting a field went wrong: the field's path below the object
// ("m_LocalPosition.x", "m_Materials[0]") and what was wrong with it.
struct FieldError
{
    std::string field;
    std::string message;
};

// Sets the fields named in `fields` (a JSON object keyed by serialized field
// names) through the object's own serialization, so that any registered
// class works without code of its own: the class's type tree is generated,
// its current data written with the streamed writer, the named fields
// replaced as the tree lays them out, and the result read back with the
// streamed reader. A composite field takes a JSON object of some of its
// fields or a list of all of them in order; an array takes a list (its
// elements start from zeros); an 8-bit colour (stored as one packed word)
// also takes its four bytes [r, g, b, a]; a reference takes what the
// resolver accepts or null. Fields in `builderOwned` are refused, and so is a
// value outside an enumerated field's values (EnumeratedFields.h). False, with
// the object left as it was, on the first mistake.
bool SetObjectFields(Object& object, const nlohmann::json& fields, FieldReferenceResolver& resolver,
                     const std::set<std::string>& builderOwned, FieldError& error);

// Encodes `value` as the field `node` describes it, from zeros, onto the end
// of `data` in this machine's byte order with references as instance IDs, as
// SetObjectFields sets one field; `path` names the field in messages.
bool EncodeFieldValue(const TypeTree& node, const nlohmann::json& value, FieldReferenceResolver& resolver,
                      const std::string& path, std::vector<std::uint8_t>& data, FieldError& error);

// "a string", "a number", "a list" ... for messages.
std::string DescribeJsonType(const nlohmann::json& value);
