/*
 * Keeps a fixed-size table of named four-float values. AddEntry appends a name and SetValue writes
 * to each entry carrying it, so a name may be added more than once.
 */
#include "External/facetlang/Library/ScaleOffsetShaderParams.h"

namespace Facetlang
{
bool ScaleOffsetShaderParams::AddEntry(FastPropertyName name)
{
    if (!name.IsValid() || m_Count >= kMaxEntries)
        return false;
    Entry& entry = m_Entries[m_Count++];
    entry.name = name;
    // Scale (1, 1) and offset (0, 0) leave coordinates unchanged until SetValue runs.
    entry.values[0] = 1.0F;
    entry.values[1] = 1.0F;
    entry.values[2] = 0.0F;
    entry.values[3] = 0.0F;
    return true;
}

void ScaleOffsetShaderParams::SetValue(FastPropertyName name, const float values[4])
{
    if (!name.IsValid())
        return;
    for (int i = 0; i < m_Count; i++)
    {
        if (m_Entries[i].name != name)
            continue;
        for (int c = 0; c < 4; c++)
            m_Entries[i].values[c] = values[c];
    }
}

ScaleOffsetShaderParams& GetScaleOffsetShaderParams()
{
    static ScaleOffsetShaderParams params;
    return params;
}
} // namespace Facetlang
