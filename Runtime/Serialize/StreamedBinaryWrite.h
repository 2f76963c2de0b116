#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Writes an object's data in the order of its Transfer calls, the mirror of
// StreamedBinaryRead. The player writes only native order; kSwap exists for
// tools and tests that produce byte-swapped data. Object references are
// written by Runtime/BaseClasses/SerializePPtr.h.
//
//     StreamedBinaryWrite<false> writer;
//     CacheWrap& cache = writer.Init(options);
//     cache.InitWrite(cacheBase);
//     value.Transfer(writer);
//     int written = cache.End();
template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
public:
    StreamedBinaryWrite() {}

    CacheWrap& Init(int flags)
    {
        m_Flags = flags;
        return m_Cache;
    }
    CacheWrap& GetCache() { return m_Cache; }

    static bool IsWriting() { return true; }
    static bool IsWritingPPtr() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (kSwap)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.WriteValue(swapped);
        }
        else
            m_Cache.WriteValue(data);
    }

    void TransferBasicData(bool& data)
    {
        const std::uint8_t stored = data ? 1 : 0;
        m_Cache.WriteValue(stored);
    }

    void TransferSTLStyleArray(std::string& data, int metaFlags = 0)
    {
        WriteCount(data.size());
        m_Cache.Write(data.data(), static_cast<int>(data.size()));
    }

    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data, int metaFlags = 0)
    {
        WriteCount(data.size());
        if constexpr (!kSwap)
        {
            const std::uint64_t bytes = static_cast<std::uint64_t>(data.size()) * sizeof(T);
            if (SerializeTraits<T>::AllowTransferOptimization() && bytes <= INT_MAX)
            {
                m_Cache.Write(data.data(), static_cast<int>(bytes));
                return;
            }
        }
        for (typename std::vector<T, A>::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }

    template<class T>
    void TransferSTLStyleArray(T& data, int metaFlags = 0)
    {
        WriteCount(data.size());
        for (typename T::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }

    template<class T>
    void TransferSTLStyleMap(T& data, int metaFlags = 0)
    {
        WriteCount(data.size());
        for (typename T::iterator i = data.begin(); i != data.end(); ++i)
            WriteElement(*i);
    }

    // Writes the byte count and reports where the bytes go; the class then
    // writes them with TransferTypelessData, which also aligns after them.
    void TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags = 0);
    void TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags = 0);

    void Align() { m_Cache.Align4Write(); }

private:
    void WriteCount(size_t size)
    {
        std::int32_t count = static_cast<std::int32_t>(size);
        TransferBasicData(count);
    }

    // Container elements are const (set keys, map keys); writing only reads them.
    template<class K, class V>
    void WriteElement(std::pair<const K, V>& element)
    {
        Transfer(const_cast<K&>(element.first), "first");
        Transfer(element.second, "second");
    }

    template<class E>
    void WriteElement(const E& element)
    {
        Transfer(const_cast<E&>(element), "data");
    }

    CacheWrap m_Cache;
};

extern template class StreamedBinaryWrite<false>;
extern template class StreamedBinaryWrite<true>;
