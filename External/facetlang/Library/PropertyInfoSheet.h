#pragma once

#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/TexEnvProperty.h"

namespace Facetlang
{
class PropertySheet;

enum PropertyInfoType
{
    kColorPropertyInfo = 0,
    kVectorPropertyInfo = 1,
    kFloatPropertyInfo = 2,
    kRangePropertyInfo = 3,
    kTexEnvPropertyInfo = 4
};

// One declaration of a "Properties" block.
struct PropertyInfo
{
    FastPropertyName name;
    std::string description;
    int type = kFloatPropertyInfo;
    // Colours and vectors use all four; floats and ranges the first.
    float value[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    float minimum = 0.0F;
    float maximum = 0.0F;
    TexEnvProperty texEnv;
};

// The declarations of one shader, in text order; property sheets are made
// from them. Owns its entries.
class PropertyInfoSheet
{
public:
    PropertyInfoSheet() = default;
    PropertyInfoSheet(const PropertyInfoSheet& other);
    PropertyInfoSheet& operator=(const PropertyInfoSheet&) = delete;
    ~PropertyInfoSheet();

    void AddColorProperty(FastPropertyName name, const std::string& description, const float value[4]);
    void AddVectorProperty(FastPropertyName name, const std::string& description, const float value[4]);
    void AddFloatProperty(FastPropertyName name, const std::string& description, float value);
    void AddRangeProperty(FastPropertyName name, const std::string& description, float value, float minimum,
                          float maximum);
    void AddTexEnvProperty(FastPropertyName name, const std::string& description, const TexEnvProperty& texEnv);

    // Appends a copy of each declaration of `other` whose name is new here. A
    // name declared here with another type keeps this declaration; unless one
    // of the two is a vector (floats written as "(x, y, z, w)" are vectors),
    // the clash is printed.
    void MergeProperties(const PropertyInfoSheet& other);

    // A new sheet with every declared default: floats and ranges as floats,
    // colours and vectors as vectors, textures as environments. The caller
    // owns it.
    PropertySheet* MakeSheet() const;

    const std::vector<PropertyInfo*>& GetProperties() const { return m_Properties; }
    const PropertyInfo* FindProperty(FastPropertyName name) const;

private:
    PropertyInfo& Append(FastPropertyName name, const std::string& description, int type);

    std::vector<PropertyInfo*> m_Properties;
};
} // namespace Facetlang
