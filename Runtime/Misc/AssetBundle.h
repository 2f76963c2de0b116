#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

class TorvuWebStream;

// The catalogue of one downloaded bundle: its assets by lower-case path, each
// with its slice of the preload table, and the bundle's main asset. It keeps
// the streamed web archive it was read from alive while it exists.
//
// Data stored with version 1 (a plain path -> asset map and a main-asset
// reference) is upgraded on reading: every asset gets an empty slice and the
// preload table stays empty.
class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct AssetInfo
    {
        DECLARE_SERIALIZE(AssetInfo)

        AssetInfo()
            : preloadIndex(0)
            , preloadSize(0)
        {
        }
        AssetInfo(int index, int size, PPtr<Object> object)
            : preloadIndex(index)
            , preloadSize(size)
            , asset(object)
        {
        }

        int preloadIndex; // first entry of the asset's slice of m_PreloadTable
        int preloadSize;  // entries in that slice
        PPtr<Object> asset;
    };

    typedef std::vector<PPtr<Object>> PreloadTable;
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    // Stored with each of the three fields (and pushed around them when
    // references are remapped).
    enum
    {
        kContainerMetaFlags = 0x20000
    };

    explicit AssetBundle(ObjectCreationMode mode);
    // Lets go of the bundle's reference on its archive.
    virtual ~AssetBundle();

    range GetPathRange(const std::string& path) const;
    const Container& GetAll() const { return m_Container; }
    const AssetInfo& GetMainAsset() const { return m_MainAsset; }
    const PreloadTable& GetPreloadTable() const { return m_PreloadTable; }

    // The archive's reader hands the bundle the one reference it retained for
    // it; the bundle releases it when destroyed.
    void SetWebStream(TorvuWebStream* stream) { m_Stream = stream; }
    TorvuWebStream* GetWebStream() const { return m_Stream; }

    // For the data builder and tests; the player only reads these.
    Container& GetContainerInternal() { return m_Container; }
    PreloadTable& GetPreloadTableInternal() { return m_PreloadTable; }
    void SetMainAssetInternal(const AssetInfo& info) { m_MainAsset = info; }

private:
    PreloadTable m_PreloadTable; // "m_PreloadTable"
    Container m_Container;       // "m_Container"
    AssetInfo m_MainAsset;       // "m_MainAsset"
    TorvuWebStream* m_Stream;    // not stored
};

// TorvuWebStream belongs to the download code, a layer above this one, which
// installs this service (Runtime/Utilities/Service.h). Its own members are
// what happens without the download code, where no bundle has an archive:
// nothing is released and the files count as gone.
class BundleArchives
{
public:
    virtual ~BundleArchives() = default;
    // Gives back the reference a bundle holds on its archive.
    virtual void ReleaseWebStream(TorvuWebStream* /*stream*/) {}
    // The files the archive brought in; false when it no longer holds them.
    virtual bool GetFileNames(TorvuWebStream* /*stream*/, std::vector<std::string>& /*fileNames*/) { return false; }
};
