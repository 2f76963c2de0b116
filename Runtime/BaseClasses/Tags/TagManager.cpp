#include "Runtime/BaseClasses/Tags/TagManager.h"

#include <type_traits>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Meta flags of the stored fields.
enum
{
    kTagsMetaFlags = 0x800,
    kBuiltinLayerMetaFlags = 0x810,
    kUserLayerMetaFlags = 0x800
};

// "Builtin Layer 0" to "Builtin Layer 7", then "User Layer 8" to "User Layer 31".
struct LayerFieldNames
{
    LayerFieldNames()
    {
        for (int layer = 0; layer < kNumberOfLayers; layer++)
            names[layer] = Format(layer < kNumberOfBuiltinLayers ? "Builtin Layer %d" : "User Layer %d", layer);
    }
    std::string names[kNumberOfLayers];
};

const std::string* GetLayerFieldNames()
{
    static const LayerFieldNames fieldNames;
    return fieldNames.names;
}
} // namespace

TagManager::TagManager(ObjectCreationMode mode)
    : GlobalGameManager(mode)
{
}

TagManager::~TagManager()
{
}

void TagManager::GetTagsForWriting(std::vector<std::string>& tags)
{
    GetUserTagNames(tags);
    // A trailing empty name gives the project an empty row to type a new tag into.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
}

void TagManager::GetLayerNames(LayerNames& layers)
{
    for (int i = 0; i < kNumberOfLayers; i++)
        layers[i] = LayerToString(i);
}

void TagManager::RegisterReadTagsAndLayers(const std::vector<std::string>& tags, const LayerNames& layers)
{
    RegisterDefaultTagsAndLayerMasks();
    for (size_t i = 0; i < tags.size(); i++)
        RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);
    for (int layer = kFirstUserLayer; layer < kNumberOfLayers; layer++)
        RegisterLayer(layer, layers[layer]);
}

// The stored form is the contents of the process-wide tables: writing takes
// them, reading refills them (from the built-in set up).
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    std::vector<std::string> tags;
    LayerNames layers;
    if (transfer.IsWriting())
    {
        GetTagsForWriting(tags);
        GetLayerNames(layers);
    }
    else if (transfer.IsReading())
    {
        // Fields the stored layout lacks keep the current names; only the
        // name-matching reader can find a field missing.
        if (std::is_same<TransferFunction, SafeBinaryRead>::value)
            GetTagsForWriting(tags);
        GetLayerNames(layers);
    }

    transfer.Transfer(tags, "tags", kTagsMetaFlags);
    const std::string* fieldNames = GetLayerFieldNames();
    for (int layer = 0; layer < kNumberOfLayers; layer++)
    {
        const int metaFlags = layer < kNumberOfBuiltinLayers ? kBuiltinLayerMetaFlags : kUserLayerMetaFlags;
        transfer.Transfer(layers[layer], fieldNames[layer].c_str(), metaFlags);
    }

    if (transfer.IsReading())
        RegisterReadTagsAndLayers(tags, layers);
}

IMPLEMENT_CLASS(TagManager, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)
