#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Names of objects of one class, kept in both directions. Only the object to
// name direction is stored ("m_ObjectToName", ordered by instance ID; a
// std::map allows one name per object, a std::multimap several); the name
// index is rebuilt from it after every read. Names compare byte by byte.
template<class T, class ObjectToNameMap>
class NameToObjectMap
{
public:
    typedef ObjectToNameMap ObjectToName;
    typedef std::multimap<std::string, PPtr<T>> NameToObject;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    static bool MightContainPPtr() { return true; }

    NameToObjectMap()
        : m_Owner(nullptr)
    {
    }

    // The object marked dirty when entries are removed.
    void SetOwner(Object* owner) { m_Owner = owner; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The remapping pass must see the keys, which the generic map transfer
        // leaves alone; it sees copies, so the map's order cannot change.
        if (transfer.IsRemapPPtrTransfer())
        {
            for (typename ObjectToName::const_iterator i = m_ObjectToName.begin(); i != m_ObjectToName.end(); ++i)
            {
                std::pair<PPtr<T>, std::string> element(i->first, i->second);
                transfer.Transfer(element, "data");
            }
            return;
        }
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if (transfer.IsReading())
            Rebuild();
    }

    // The last object of that name whose hide flags are not all of 13 (the
    // mark of hidden built-in objects); when every one is hidden, the first.
    // Objects are loaded on demand; those that cannot be are skipped.
    T* Find(const std::string& name) const
    {
        T* result = nullptr;
        std::pair<typename NameToObject::const_iterator, typename NameToObject::const_iterator> range =
            m_NameToObject.equal_range(name);
        for (typename NameToObject::const_iterator i = range.first; i != range.second; ++i)
        {
            T* object = i->second;
            if (object == nullptr)
                continue;
            if (result == nullptr || (object->GetHideFlags() & kHideAndDontSave) != kHideAndDontSave)
                result = object;
        }
        return result;
    }

    // Appends every name recorded for the object, in map order.
    void FindAll(const T* object, std::vector<std::string>& names) const
    {
        std::pair<typename ObjectToName::const_iterator, typename ObjectToName::const_iterator> range =
            m_ObjectToName.equal_range(PPtr<T>(object));
        for (typename ObjectToName::const_iterator i = range.first; i != range.second; ++i)
            names.push_back(i->second);
    }

    // Forgets every entry of the object and marks the owner dirty (also when
    // there was nothing to forget); true when the name index lost entries.
    bool Remove(const T* object)
    {
        const PPtr<T> reference(object);
        bool removed = false;
        for (typename NameToObject::iterator i = m_NameToObject.begin(); i != m_NameToObject.end();)
        {
            if (i->second == reference)
            {
                i = m_NameToObject.erase(i);
                removed = true;
            }
            else
                ++i;
        }
        m_ObjectToName.erase(reference);
        if (m_Owner != nullptr)
            m_Owner->SetDirty();
        return removed;
    }

    void Rebuild()
    {
        m_NameToObject.clear();
        for (typename ObjectToName::const_iterator i = m_ObjectToName.begin(); i != m_ObjectToName.end(); ++i)
            m_NameToObject.insert(std::make_pair(i->second, i->first));
    }

    // Records a name for the object. Only tools that build data call this:
    // the running engine learns names from its data alone.
    void Add(const T* object, const std::string& name)
    {
        m_ObjectToName.insert(std::make_pair(PPtr<T>(object), name));
        Rebuild();
    }

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
    Object* m_Owner;
};
