#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine fields that hold one of a few values (a light's type, a text's
// anchor) rather than any number, as a scene description sets them: the
// builder refuses a value outside them, naming the values, and
// `torvu-databuilder --list-reference` lists them.
struct EnumeratedFieldValue
{
    // The values from `low` to `high`; most name a single one.
    std::int64_t low;
    std::int64_t high;
    const char* name;
};

struct EnumeratedField
{
    // The class whose objects (those of derived classes too) store the field.
    const char* className;
    // The field's path below the object, as messages name it
    // ("m_Shadows.m_Type").
    const char* path;
    std::vector<EnumeratedFieldValue> values;
};

// Every enumerated field, in the order the reference lists them.
const std::vector<EnumeratedField>& GetEnumeratedFields();

// The enumerated field at `path` (element indices are ignored:
// "m_Elements[2].mode" is "m_Elements.mode") of an object of `classID`; null
// when that field is no enumerated one.
const EnumeratedField* FindEnumeratedField(int classID, const std::string& path);

bool IsEnumeratedFieldValue(const EnumeratedField& field, std::int64_t value);

// "0 Spot, 1 Directional, 2 Point"; a range reads "0 to 31" or "2 and up".
std::string DescribeEnumeratedFieldValues(const EnumeratedField& field);
