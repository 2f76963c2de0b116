#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

class Object;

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
};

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
// resolver accepts or null. Fields in `builderOwned` are refused. False, with the object left as
// it was, on the first mistake.
bool SetObjectFields(Object& object, const nlohmann::json& fields, FieldReferenceResolver& resolver,
                     const std::set<std::string>& builderOwned, FieldError& error);

// "a string", "a number", "a list" ... for messages.
std::string DescribeJsonType(const nlohmann::json& value);
