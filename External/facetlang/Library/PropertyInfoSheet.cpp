/*
 * Stores a shader's property declarations in order and turns them into a property sheet of
 * defaults. The Add methods go through Append and then fill in the value for their type,
 * MergeProperties brings in another sheet's missing declarations, and MakeSheet writes the
 * defaults into a new sheet. Each sheet owns its entries.
 */
#include "External/facetlang/Library/PropertyInfoSheet.h"

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace Facetlang
{
PropertyInfoSheet::PropertyInfoSheet(const PropertyInfoSheet& other)
{
    // Every entry is copied, because both destructors delete what their own list holds.
    m_Properties.reserve(other.m_Properties.size());
    for (const PropertyInfo* info : other.m_Properties)
        m_Properties.push_back(new PropertyInfo(*info));
}

PropertyInfoSheet::~PropertyInfoSheet()
{
    for (PropertyInfo* info : m_Properties)
        delete info;
}

// Does not look for an existing entry of the same name. The returned reference stays valid as the
// list grows, because the list holds pointers to separately allocated entries.
PropertyInfo& PropertyInfoSheet::Append(FastPropertyName name, const std::string& description, int type)
{
    PropertyInfo* info = new PropertyInfo();
    info->name = name;
    info->description = description;
    info->type = type;
    m_Properties.push_back(info);
    return *info;
}

void PropertyInfoSheet::AddColorProperty(FastPropertyName name, const std::string& description, const float value[4])
{
    PropertyInfo& info = Append(name, description, kColorPropertyInfo);
    for (int i = 0; i < 4; i++)
        info.value[i] = value[i];
}

void PropertyInfoSheet::AddVectorProperty(FastPropertyName name, const std::string& description, const float value[4])
{
    PropertyInfo& info = Append(name, description, kVectorPropertyInfo);
    for (int i = 0; i < 4; i++)
        info.value[i] = value[i];
}

void PropertyInfoSheet::AddFloatProperty(FastPropertyName name, const std::string& description, float value)
{
    Append(name, description, kFloatPropertyInfo).value[0] = value;
}

void PropertyInfoSheet::AddRangeProperty(FastPropertyName name, const std::string& description, float value,
                                         float minimum, float maximum)
{
    PropertyInfo& info = Append(name, description, kRangePropertyInfo);
    info.value[0] = value;
    info.minimum = minimum;
    info.maximum = maximum;
}

void PropertyInfoSheet::AddTexEnvProperty(FastPropertyName name, const std::string& description,
                                          const TexEnvProperty& texEnv)
{
    Append(name, description, kTexEnvPropertyInfo).texEnv = texEnv;
}

const PropertyInfo* PropertyInfoSheet::FindProperty(FastPropertyName name) const
{
    // A linear search in declaration order, so the first of several entries with one name wins.
    for (const PropertyInfo* info : m_Properties)
    {
        if (info->name == name)
            return info;
    }
    return nullptr;
}

void PropertyInfoSheet::MergeProperties(const PropertyInfoSheet& other)
{
    for (const PropertyInfo* theirs : other.m_Properties)
    {
        const PropertyInfo* ours = FindProperty(theirs->name);
        if (ours == nullptr)
        {
            // A copy, so the other sheet keeps its own entry. It is found by the next search, so a
            // name repeated in the other sheet is added once.
            m_Properties.push_back(new PropertyInfo(*theirs));
            continue;
        }
        // Our declaration and default stay whatever theirs says; a mismatch is only reported.
        // Float against colour prints the message, while colour against vector passes silently
        // because one side is a vector.
        if (ours->type != theirs->type && ours->type != kVectorPropertyInfo && theirs->type != kVectorPropertyInfo)
            printf_console("Global type mismatch on %s\n", theirs->name.GetName());
    }
}

PropertySheet* PropertyInfoSheet::MakeSheet() const
{
    PropertySheet* sheet = new PropertySheet();
    for (const PropertyInfo* info : m_Properties)
    {
        // Ranges become plain floats, so the limits stay in the declaration and are not applied
        // here. Colours and vectors are both stored as four-component vectors, and an unknown type
        // adds nothing.
        switch (info->type)
        {
        case kFloatPropertyInfo:
        case kRangePropertyInfo: sheet->SetFloat(info->name, info->value[0]); break;
        case kColorPropertyInfo:
        case kVectorPropertyInfo: sheet->SetVector(info->name, info->value); break;
        case kTexEnvPropertyInfo: sheet->AddTexEnv(info->name, info->texEnv); break;
        default: break;
        }
    }
    return sheet;
}
} // namespace Facetlang
