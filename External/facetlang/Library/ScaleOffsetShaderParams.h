#pragma once

#include "External/facetlang/Library/FastPropertyName.h"

namespace Facetlang
{
// Program parameters that carry a texture's scale and offset ("_MainTex_ST"):
// each texture stage passes the placement it applied under its property name,
// and every entry for that name takes it.
class ScaleOffsetShaderParams
{
public:
    enum
    {
        kMaxEntries = 16
    };

    struct Entry
    {
        FastPropertyName name;
        float values[4];
    };

    ScaleOffsetShaderParams()
        : m_Count(0)
    {
    }

    // False (nothing added) when all entries are taken or the name is unset.
    bool AddEntry(FastPropertyName name);
    void Clear() { m_Count = 0; }
    // Ignored for an unset name.
    void SetValue(FastPropertyName name, const float values[4]);

    int GetCount() const { return m_Count; }
    const Entry& GetEntry(int i) const { return m_Entries[i]; }

private:
    Entry m_Entries[kMaxEntries];
    int m_Count;
};

// The device's set. The device has no program support and does not hold one,
// so the shader language keeps it.
ScaleOffsetShaderParams& GetScaleOffsetShaderParams();
} // namespace Facetlang
