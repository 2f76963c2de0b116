/*
 * Describes strings, standard containers and pairs to a transfer, so that they can be passed like
 * other fields. Sequences are handed to TransferSTLStyleArray and associative containers to
 * TransferSTLStyleMap, while a pair transfers its two halves directly. Whether a container might
 * hold object references is asked of its element types, so nested containers get their answer from
 * the innermost ones. The type names returned here take part in the tree comparison, so renaming
 * one makes stored trees incompatible with the streamed path.
 */
#pragma once

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// The element type a reader can fill and insert: maps store pair<const K, V>.
template<class T>
struct NonConstContainerValueType
{
    typedef typename T::value_type value_type;
};
template<class K, class V, class C, class A>
struct NonConstContainerValueType<std::map<K, V, C, A>>
{
    // The map's own value_type has a const key, which cannot be assigned after construction;
    // without the const a pair can be filled first and inserted afterwards.
    typedef std::pair<K, V> value_type;
};
template<class K, class V, class C, class A>
struct NonConstContainerValueType<std::multimap<K, V, C, A>>
{
    typedef std::pair<K, V> value_type;
};

// A string is an array of chars with meta flag kHideInEditorMask on its
// "Array", followed by alignment.
template<>
struct SerializeTraits<std::string> : SerializeTraitsBase<std::string>
{
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static bool MightContainPPtr() { return false; }
    // A lower bound must hold for an empty string too, so no chars are counted; the containers
    // below leave out their elements for the same reason.
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        // Has to come after the chars, whose number is arbitrary: data ending at offset 9 is
        // padded to 12, where the next field starts.
        transfer.Align();
    }
};

template<class T, class A>
struct SerializeTraits<std::vector<T, A>> : SerializeTraitsBase<std::vector<T, A>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::vector<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class T, class A>
struct SerializeTraits<std::list<T, A>> : SerializeTraitsBase<std::list<T, A>>
{
    static const char* GetTypeString(const void* = nullptr) { return "list"; }
    static bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::list<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class T, class A>
struct SerializeTraits<std::deque<T, A>> : SerializeTraitsBase<std::deque<T, A>>
{
    static const char* GetTypeString(const void* = nullptr) { return "deque"; }
    static bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::deque<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>> : SerializeTraitsBase<std::map<K, V, C, A>>
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static bool MightContainPPtr()
    {
        return SerializeTraits<K>::MightContainPPtr() || SerializeTraits<V>::MightContainPPtr();
    }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::map<K, V, C, A>& data, TransferFunction& transfer)
    {
        // Keys cannot be changed in place, so a reader has to insert finished pairs instead of
        // filling a resized container.
        transfer.TransferSTLStyleMap(data);
    }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>> : SerializeTraitsBase<std::multimap<K, V, C, A>>
{
    // Same name as std::map, so the type name does not tell the two apart, although only a
    // multimap can hold several entries with one key.
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static bool MightContainPPtr()
    {
        return SerializeTraits<K>::MightContainPPtr() || SerializeTraits<V>::MightContainPPtr();
    }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::multimap<K, V, C, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template<class K, class C, class A>
struct SerializeTraits<std::set<K, C, A>> : SerializeTraitsBase<std::set<K, C, A>>
{
    static const char* GetTypeString(const void* = nullptr) { return "set"; }
    static bool MightContainPPtr() { return SerializeTraits<K>::MightContainPPtr(); }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(std::set<K, C, A>& data, TransferFunction& transfer)
    {
        // Elements are const inside a set, so it takes the same route as maps although it has no
        // value part.
        transfer.TransferSTLStyleMap(data);
    }
};

template<class F, class S>
struct SerializeTraits<std::pair<F, S>> : SerializeTraitsBase<std::pair<F, S>>
{
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static bool MightContainPPtr()
    {
        return SerializeTraits<F>::MightContainPPtr() || SerializeTraits<S>::MightContainPPtr();
    }
    static int MinimumByteSize()
    {
        // Both halves are present, so their bounds add up: a pair of Vector3f and string needs at
        // least 12 + 4 = 16 bytes.
        return SerializeTraits<F>::MinimumByteSize() + SerializeTraits<S>::MinimumByteSize();
    }

    template<class TransferFunction>
    static void Transfer(std::pair<F, S>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Resizes to exactly size elements with no spare capacity, keeping the
// elements below both sizes and value-initialising new ones.
template<class T, class A>
void resize_trimmed(std::vector<T, A>& v, size_t size)
{
    if (size > v.size())
    {
        // The existing block already has the right capacity, so growing in place neither
        // reallocates nor leaves slack.
        if (size == v.capacity())
        {
            v.resize(size);
            return;
        }
        // Growing v directly could let the library pick a larger capacity. With 3 elements and a
        // target of 10, temp reserves 10, takes the 3 by move and adds 7 value-initialised ones.
        std::vector<T, A> temp;
        temp.reserve(size);
        temp.assign(std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
        temp.resize(size);
        v.swap(temp);
    }
    else if (size < v.size() || v.capacity() != size)
    {
        // Also reached when size equals v.size() but the capacity differs. With 8 elements and a
        // size of 2, the first 2 are moved out and the old block goes away with temp, so pointers
        // and iterators into v become invalid.
        std::vector<T, A> temp(std::make_move_iterator(v.begin()), std::make_move_iterator(v.begin() + size));
        v.swap(temp);
    }
}
