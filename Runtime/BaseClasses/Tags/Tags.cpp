/*
 * Keeps two-way lookups between numbers and names, one pair for tags and one for layers, in a
 * single set of process-wide tables. Registration adds to both directions and the lookups only
 * read them. A reload must begin with RegisterDefaultTagsAndLayerMasks, because a later
 * registration does not replace an earlier one. Unknown names and numbers are not errors: they
 * give -1 or an empty string.
 */
#include "Runtime/BaseClasses/Tags/Tags.h"

#include <map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef std::map<uint32_t, std::string> TagToStringMap;
typedef std::map<std::string, uint32_t> StringToNumberMap;

// Never freed: game objects and scripts may still ask for names while the
// process shuts down.
struct TagTables
{
    TagToStringMap tagToString;
    StringToNumberMap stringToTag;
    std::string maskToString[kNumberOfLayers];
    StringToNumberMap stringToMask;
};

TagTables& GetTables()
{
    // Created by whichever call comes first, so other static initialisers may register or look up
    // names in any order.
    static TagTables* tables = new TagTables();
    return *tables;
}

// Built while static initialisers run, so the tables exist before anyone asks.
struct CreateTablesOnStartup
{
    CreateTablesOnStartup() { GetTables(); }
} gCreateTablesOnStartup;

const std::string& EmptyString()
{
    static const std::string* empty = new std::string();
    return *empty;
}

const Object* GetTagManagerContext()
{
    return GetManagerPtrFromContext(ManagerContext::kTagManager);
}
} // namespace

// The two directions are checked separately. Registering "Player" under 20000 warns and leaves the
// name pointing to 6, yet 20000 still gets "Player" as its name. Empty names may repeat without
// the duplicate-name warning, since the stored list can hold several.
void RegisterTag(uint32_t tag, const std::string& name)
{
    TagTables& tables = GetTables();
    if (!tables.stringToTag.insert(std::make_pair(name, tag)).second && !name.empty())
        DebugStringToFile("Default GameObject Tag: " + name + " already registered", 0, __FILE__, __LINE__, kWarning,
                          GetTagManagerContext());

    if (!tables.tagToString.insert(std::make_pair(tag, name)).second)
        DebugStringToFile("Default GameObject Tag for name: " + name + " already registered", 0, __FILE__, __LINE__,
                          kWarning, GetTagManagerContext());
}

void RegisterLayer(uint32_t layer, const std::string& name)
{
    TagTables& tables = GetTables();
    // Has to come before the tables are touched, as the number indexes a fixed array of 32 names.
    AssertIfReturn(layer >= kNumberOfLayers);

    if (!tables.stringToMask.insert(std::make_pair(name, layer)).second && !name.empty())
        DebugStringToFile("Default GameObject BitMask: " + name + " already registered", 0, __FILE__, __LINE__,
                          kWarning, GetTagManagerContext());

    if (tables.maskToString[layer].empty())
        tables.maskToString[layer] = name;
    else
        DebugStringToFile("Default GameObject BitMask for name: " + name + " already registered", 0, __FILE__, __LINE__,
                          kWarning, GetTagManagerContext());
}

void RegisterDefaultTagsAndLayerMasks()
{
    TagTables& tables = GetTables();
    tables.tagToString.clear();
    tables.stringToTag.clear();
    tables.stringToMask.clear();
    for (int i = 0; i < kNumberOfLayers; i++)
        tables.maskToString[i].clear();

    RegisterTag(kUntagged, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    RegisterLayer(kDefaultLayer, "Default");
    RegisterLayer(kTransparentFXLayer, "TransparentFX");
    RegisterLayer(kIgnoreRaycastLayer, "Ignore Raycast");
    RegisterLayer(kWaterLayer, "Water");
}

// The reference points into the map, so copy the string if it must outlast a
// RegisterDefaultTagsAndLayerMasks, which clears the map.
const std::string& TagToString(uint32_t tag)
{
    const TagToStringMap& map = GetTables().tagToString;
    TagToStringMap::const_iterator found = map.find(tag);
    return found != map.end() ? found->second : EmptyString();
}

int StringToTag(const std::string& name)
{
    const StringToNumberMap& map = GetTables().stringToTag;
    StringToNumberMap::const_iterator found = map.find(name);
    return found != map.end() ? static_cast<int>(found->second) : -1;
}

const std::string& LayerToString(uint32_t layer)
{
    if (layer >= kNumberOfLayers)
        return EmptyString();
    return GetTables().maskToString[layer];
}

int StringToLayer(const std::string& name)
{
    const StringToNumberMap& map = GetTables().stringToMask;
    StringToNumberMap::const_iterator found = map.find(name);
    return found != map.end() ? static_cast<int>(found->second) : -1;
}

void GetUserTagNames(std::vector<std::string>& names)
{
    names.clear();
    const TagToStringMap& map = GetTables().tagToString;
    // The map is ordered by number, which gives the ascending order. Unused numbers leave no gap
    // in the list.
    for (TagToStringMap::const_iterator i = map.lower_bound(kFirstUserTag);
         i != map.end() && i->first <= static_cast<uint32_t>(kLastUserTag); ++i)
        names.push_back(i->second);
}

// Halves the search range three times, then looks up the last four bits. For 0x5000 the value
// shrinks to 0x50 and then 5 while n reaches 12; the table gives 2 for 5, so the result is 14.
int HighestBit(uint32_t value)
{
    static const int kNibbleHighestBit[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int n = 0;
    if (value & 0xFFFF0000u)
    {
        value >>= 16;
        n += 16;
    }
    if (value & 0xFF00u)
    {
        value >>= 8;
        n += 8;
    }
    if (value & 0xF0u)
    {
        value >>= 4;
        n += 4;
    }
    return n + kNibbleHighestBit[value];
}
