/*
 * Loads a bundle's catalogue, answers path lookups in it and lets go of the backing archive on
 * destruction. Transfer reads either the current layout or version 1, which it converts to the
 * current members, so lookups need not know which was stored. The archive pointer is not
 * transferred; it must be set separately.
 */
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

AssetBundle::AssetBundle(ObjectCreationMode mode)
    : NamedObject(mode)
    , m_Stream(nullptr)
{
}

AssetBundle::~AssetBundle()
{
    // The archive's files read straight from its memory: close them before
    // the last reference on the archive may free it, however the bundle goes.
    if (m_Stream == nullptr)
        return;
    BundleArchives& archives = GetService<BundleArchives>();
    PersistentManager* persistent = GetPersistentManager();
    std::vector<std::string> fileNames;
    // When the names cannot be had, unloading is skipped but the archive reference below is still
    // released.
    if (persistent != nullptr && archives.GetFileNames(m_Stream, fileNames))
    {
        for (size_t i = 0; i < fileNames.size(); i++)
            persistent->UnloadStream(fileNames[i]);
    }
    archives.ReleaseWebStream(m_Stream);
    m_Stream = nullptr;
}

AssetBundle::range AssetBundle::GetPathRange(const std::string& path) const
{
    // Only the query is lower-cased, so keys must already be lower-case in the container. An
    // unknown path gives an empty range; several assets may share one path.
    return m_Container.equal_range(ToLower(path));
}

template<class TransferFunction>
void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    // Index 4 with size 3 covers preload entries 4, 5 and 6.
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    if (transfer.IsOldVersion(1))
    {
        // Version 1 had no preload slices: each asset was a bare reference.
        std::multimap<std::string, PPtr<Object>> oldContainer;
        PPtr<Object> oldMainAsset;
        transfer.Transfer(oldContainer, "m_Container", kContainerMetaFlags);
        transfer.Transfer(oldMainAsset, "m_MainAsset", kContainerMetaFlags);

        // Drops earlier contents, so no stale entries mix with the converted ones.
        m_PreloadTable.clear();
        m_Container.clear();
        // The old map is already sorted, so hinting at the end makes each insertion cheap and
        // keeps equal paths in their order.
        for (std::multimap<std::string, PPtr<Object>>::const_iterator i = oldContainer.begin(); i != oldContainer.end();
             ++i)
            m_Container.insert(m_Container.end(), Container::value_type(i->first, AssetInfo(0, 0, i->second)));
        m_MainAsset = AssetInfo(0, 0, oldMainAsset);
        return;
    }

    transfer.Transfer(m_PreloadTable, "m_PreloadTable", kContainerMetaFlags);
    transfer.Transfer(m_Container, "m_Container", kContainerMetaFlags);
    transfer.Transfer(m_MainAsset, "m_MainAsset", kContainerMetaFlags);
}

IMPLEMENT_CLASS(AssetBundle, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
