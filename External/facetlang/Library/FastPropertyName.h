#pragma once

#include <string>

namespace Facetlang
{
// A shader property name interned into a small integer, so that property
// sheets compare integers rather than texts. Indices are handed out in the
// order names are first seen and never change while the table lives.
struct FastPropertyName
{
    int index;

    FastPropertyName()
        : index(-1)
    {
    }
    // Static initialisers name their constants with this before main runs;
    // the table is created on first use for that reason.
    explicit FastPropertyName(const char* name)
        : index(-1)
    {
        SetName(name);
    }

    void SetName(const char* name);
    void SetName(const std::string& name) { SetName(name.c_str()); }
    void Init(const char* name) { SetName(name); }

    // "<noninit>" for an unset name or an index the table does not hold.
    const char* GetName() const;
    bool IsValid() const { return index != -1; }

    bool operator<(const FastPropertyName& other) const { return index < other.index; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};

// Frees the table; names made afterwards start again from index 0, so every
// FastPropertyName kept across this call is stale.
void CleanupFastPropertyNames();
} // namespace Facetlang
