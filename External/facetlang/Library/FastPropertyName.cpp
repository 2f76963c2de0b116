#include "External/facetlang/Library/FastPropertyName.h"

#include <map>
#include <vector>

namespace Facetlang
{
namespace
{
struct NameTable
{
    std::map<std::string, int> indices;
    // Map nodes never move, so the keys' texts stay where GetName found them.
    std::vector<const std::string*> names;
};

// Heap-held and created on first use: static initialisers of other files name
// their properties before this file's statics are guaranteed to exist.
NameTable* s_Table = nullptr;

NameTable& GetTable()
{
    if (s_Table == nullptr)
        s_Table = new NameTable();
    return *s_Table;
}
} // namespace

void FastPropertyName::SetName(const char* name)
{
    NameTable& table = GetTable();
    const std::string text = name != nullptr ? name : "";
    std::map<std::string, int>::iterator found = table.indices.find(text);
    if (found != table.indices.end())
    {
        index = found->second;
        return;
    }
    index = static_cast<int>(table.names.size());
    found = table.indices.insert(std::make_pair(text, index)).first;
    table.names.push_back(&found->first);
}

const char* FastPropertyName::GetName() const
{
    if (s_Table == nullptr || index < 0 || index >= static_cast<int>(s_Table->names.size()))
        return "<noninit>";
    return s_Table->names[index]->c_str();
}

void CleanupFastPropertyNames()
{
    delete s_Table;
    s_Table = nullptr;
}
} // namespace Facetlang
