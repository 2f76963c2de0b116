#include "Runtime/BaseClasses/Tags/TagManager.h"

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

IMPLEMENT_CLASS(TagManager, nullptr, nullptr)
