#pragma once

#include <map>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

// The assets the build placed in resource folders, by resource path. Paths
// are stored in lower case by the build; a lookup lower-cases its query, so a
// key stored with an upper-case letter is never found. One path may name
// several objects; they come back in stored order.
class ResourceManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    // Stored with the container (and pushed around it when references are
    // remapped).
    enum
    {
        kContainerMetaFlags = 0x20000
    };

    explicit ResourceManager(ObjectCreationMode mode);
    virtual ~ResourceManager();

    range GetPathRange(const std::string& path) const;
    const Container& GetAll() const { return m_Container; }

    // For the data builder and tests; the player only reads the container.
    Container& GetContainerInternal() { return m_Container; }

private:
    Container m_Container; // "m_Container"
};
