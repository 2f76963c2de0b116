/*
 * Finds the assets of resource folders by path and loads and stores the map behind that lookup.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/Word.h"

ResourceManager::ResourceManager(ObjectCreationMode mode)
    : GlobalGameManager(mode)
{
}

ResourceManager::~ResourceManager()
{
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    // An unknown path gives two equal iterators, which need not be end(), so test for a miss by
    // comparing first with second.
    return m_Container.equal_range(ToLower(path));
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container", kContainerMetaFlags);
}

IMPLEMENT_CLASS(ResourceManager, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GetManagerFromContext(ManagerContext::kResourceManager));
}
