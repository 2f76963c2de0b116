#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Reads an object's data in exactly the order of its Transfer calls: no
// names, no lookups. kSwap reads data whose byte order is the reverse of this
// processor's (every value wider than a byte is reversed).
//
//     StreamedBinaryRead<false> reader;
//     CacheWrap& cache = reader.Init(options);
//     cache.InitRead(cacheBase, byteStart, byteSize);
//     value.Transfer(reader);
//     int end = cache.End();
//
// Stored counts are checked against what remains of the range before they
// size anything; a bad one corrupts the cursor and reads as 0. Object
// references are read by Runtime/BaseClasses/SerializePPtr.h, which knows the
// persistent manager's conversions.
template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() {}

    CacheWrap& Init(int flags)
    {
        m_Flags = flags;
        return m_Cache;
    }
    CacheWrap& GetCache() { return m_Cache; }

    static bool IsReading() { return true; }
    static bool IsReadingPPtr() { return true; }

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
        m_Cache.ReadValue(data);
        if constexpr (kSwap)
            SwapEndianBytes(data);
    }

    void TransferBasicData(bool& data)
    {
        std::uint8_t stored;
        m_Cache.ReadValue(stored);
        data = stored != 0;
    }

    void TransferSTLStyleArray(std::string& data, int metaFlags = 0)
    {
        const int count = ReadCount(1);
        data.resize(count);
        if (count > 0)
            ReadDirect(&data[0], count);
    }

    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data, int metaFlags = 0)
    {
        const int count = ReadCount(SerializeTraits<T>::MinimumByteSize());
        resize_trimmed(data, count);
        if (count == 0)
            return;
        if constexpr (!kSwap)
        {
            const std::int64_t bytes = static_cast<std::int64_t>(count) * sizeof(T);
            if (SerializeTraits<T>::AllowTransferOptimization() && bytes <= INT_MAX)
            {
                ReadDirect(data.data(), static_cast<int>(bytes));
                return;
            }
        }
        for (typename std::vector<T, A>::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }

    // Other sequences (list, deque).
    template<class T>
    void TransferSTLStyleArray(T& data, int metaFlags = 0)
    {
        const int count = ReadCount(SerializeTraits<typename T::value_type>::MinimumByteSize());
        data.resize(count);
        for (typename T::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }

    // Maps, multimaps and sets: cleared, then every entry read into a
    // temporary and inserted (a multimap keeps duplicates in stored order).
    template<class T>
    void TransferSTLStyleMap(T& data, int metaFlags = 0)
    {
        typedef typename NonConstContainerValueType<T>::value_type ValueType;
        const int count = ReadCount(SerializeTraits<ValueType>::MinimumByteSize());
        data.clear();
        ValueType temp{};
        for (int i = 0; i < count; i++)
        {
            Transfer(temp, "data");
            data.insert(data.end(), temp);
        }
    }

    // Reads the byte count and where the bytes start, then skips them; the
    // class reads them (or part of them) later with TransferTypelessData.
    void TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags = 0);
    void TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags = 0);

    void Align() { m_Cache.Align4Read(); }
    void ReadDirect(void* buffer, int size) { m_Cache.Read(buffer, size); }

private:
    int ReadCount(int minimumElementSize)
    {
        std::int32_t count;
        TransferBasicData(count);
        if (!m_Cache.ValidateArrayCount(count, minimumElementSize))
            return 0;
        return count;
    }

    CacheWrap m_Cache;
};

extern template class StreamedBinaryRead<false>;
extern template class StreamedBinaryRead<true>;
