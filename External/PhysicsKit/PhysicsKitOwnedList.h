#pragma once

// A list of kit objects that owns them (actors of a scene, shapes of an
// actor, scenes of the SDK, controllers of a manager) and still hands out
// the plain pointer array the kit's interface returns (getActors, getShapes).
// An object leaves the list as an NxOwned pointer and goes when that does, so
// no kit source deletes one by hand.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// Kit objects are released through their owners, so their destructors are
// not public; each such class befriends this deleter.
struct NxOwnedDelete
{
    template<class T>
    void operator()(T* object) const
    {
        delete object;
    }
};

template<class T>
using NxOwned = std::unique_ptr<T, NxOwnedDelete>;

template<class T>
class NxOwnedList
{
public:
    typedef typename std::vector<T*>::const_iterator const_iterator;

    NxOwnedList() = default;
    NxOwnedList(const NxOwnedList&) = delete;
    NxOwnedList& operator=(const NxOwnedList&) = delete;
    // Whatever is still held goes in creation order.
    ~NxOwnedList() { clear(); }

    void add(NxOwned<T> item)
    {
        m_Items.reserve(m_Items.size() + 1);
        m_Items.push_back(item.release());
    }

    // The object taken out of the list; null when it is not in it.
    NxOwned<T> take(const T& item)
    {
        typename std::vector<T*>::iterator found = std::find(m_Items.begin(), m_Items.end(), &item);
        if (found == m_Items.end())
            return nullptr;
        NxOwned<T> owned(*found);
        m_Items.erase(found);
        return owned;
    }

    // The last object taken out of the list.
    NxOwned<T> takeBack()
    {
        NxOwned<T> owned(m_Items.back());
        m_Items.pop_back();
        return owned;
    }

    bool contains(const T& item) const { return std::find(m_Items.begin(), m_Items.end(), &item) != m_Items.end(); }

    // Destroys every object in creation order; the list holds them until the
    // last is gone, then it is empty.
    void clear()
    {
        for (T* item : m_Items)
            NxOwned<T> owned(item);
        m_Items.clear();
    }

    bool empty() const { return m_Items.empty(); }
    size_t size() const { return m_Items.size(); }
    T* back() const { return m_Items.back(); }
    T* operator[](size_t index) const { return m_Items[index]; }
    T* const* data() const { return m_Items.data(); }
    const_iterator begin() const { return m_Items.begin(); }
    const_iterator end() const { return m_Items.end(); }

private:
    std::vector<T*> m_Items;
};
