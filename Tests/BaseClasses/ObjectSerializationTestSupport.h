#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

typedef std::vector<std::uint8_t> Bytes;

// Byte-swaps data stored with `tree` by walking the tree the way the format
// lays data out: leaves of 2, 4 or 8 bytes are reversed, arrays are followed
// by their (native-order) counts, and fields flagged for alignment are
// followed by padding. Independent of the readers and writers under test, so
// that a mistake in both cannot hide.
inline void SwapStoredData(const TypeTree& node, Bytes& data, size_t& position)
{
    if (node.m_IsArray != 0)
    {
        ASSERT_LE(position + 4, data.size());
        std::int32_t count;
        std::memcpy(&count, &data[position], 4);
        std::reverse(data.begin() + position, data.begin() + position + 4);
        position += 4;
        for (std::int32_t i = 0; i < count; i++)
            SwapStoredData(node.m_Children.back(), data, position);
    }
    else if (node.m_Children.empty())
    {
        if (node.m_ByteSize > 0)
        {
            const size_t size = static_cast<size_t>(node.m_ByteSize);
            ASSERT_LE(position + size, data.size());
            if (size == 2 || size == 4 || size == 8)
                std::reverse(data.begin() + position, data.begin() + position + size);
            position += size;
        }
    }
    else
    {
        for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
            SwapStoredData(*i, data, position);
    }
    if ((node.m_MetaFlags & kAlignBytesFlag) != 0)
        position = (position + 3) & ~static_cast<size_t>(3);
}

inline Bytes SwapStoredData(const TypeTree& tree, const Bytes& native)
{
    Bytes swapped = native;
    size_t position = 0;
    if (!native.empty())
        SwapStoredData(tree, swapped, position);
    EXPECT_EQ(native.size(), position);
    return swapped;
}

inline Bytes WriteNative(Object& object, int options = 0)
{
    Bytes buffer;
    WriteObjectToVector(object, buffer, options);
    return buffer;
}

// Deletes through DestroyObject, so that game objects take their components along.
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Object, ObjectDeleter> ObjectHandle;

// One class in the round-trip table: how to make a populated instance, how to
// write it byte-swapped, how to compare a copy with it, and what must happen
// to a copy before it is destroyed.
struct SerializedClassCase
{
    std::string name;
    int classID;
    std::function<Object*()> make;
    // Fields that the bytes alone would not show (optional).
    std::function<void(Object& original, Object& copy)> expectSame;
    // Called before a copy is destroyed (optional): copies of game objects
    // share the original's components and must not destroy them.
    std::function<void(Object& copy)> releaseCopy;
    // Nothing of the class is stored: the data is empty.
    bool storesNothing = false;
};

inline std::string PrintBytes(const Bytes& bytes)
{
    std::string text;
    char hex[4];
    for (size_t i = 0; i < bytes.size(); i++)
    {
        std::snprintf(hex, sizeof(hex), "%02x ", bytes[i]);
        text += hex;
    }
    return text;
}

// Native, byte-swapped and name-matching reads of one class must each give
// an object that writes the very bytes of the original.
inline void ExpectRoundTrips(const SerializedClassCase& c)
{
    SCOPED_TRACE(c.name);
    ObjectHandle original(c.make());
    ASSERT_NE(nullptr, original.get());
    ASSERT_EQ(c.classID, original->GetClassID());

    const Bytes native = WriteNative(*original);
    EXPECT_EQ(c.storesNothing, native.empty()) << PrintBytes(native);

    TypeTree tree;
    GenerateTypeTree(*original, tree);

    auto readCopy = [&](const Bytes& data, int options, bool safe)
    {
        ObjectHandle copy(Object::Produce(c.classID));
        int end;
        if (safe)
            end = SafeReadObjectFromBuffer(*copy, tree, data.data(), static_cast<int>(data.size()), options);
        else
            end = ReadObjectFromBuffer(*copy, data.data(), static_cast<int>(data.size()), options);
        // The name-matching reader stops wherever its last field was.
        if (!safe)
        {
            EXPECT_EQ(static_cast<int>(data.size()), end);
        }
        EXPECT_EQ(PrintBytes(native), PrintBytes(WriteNative(*copy)));
        if (c.expectSame)
            c.expectSame(*original, *copy);
        if (c.releaseCopy)
            c.releaseCopy(*copy);
    };

    {
        SCOPED_TRACE("streamed, native order");
        readCopy(native, 0, false);
    }

    const Bytes swapped = SwapStoredData(tree, native);
    {
        SCOPED_TRACE("streamed, byte-swapped");
        readCopy(swapped, kSwapEndianess, false);
    }
    {
        SCOPED_TRACE("through its own type tree, native order");
        readCopy(native, 0, true);
    }
    {
        SCOPED_TRACE("through its own type tree, byte-swapped");
        readCopy(swapped, kSwapEndianess, true);
    }
}

// Records every reference the remapping pass visits and answers from a table
// (IDs not in it pass unchanged).
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        visits.push_back(std::make_pair(instanceID, metaFlags));
        for (size_t i = 0; i < map.size(); i++)
        {
            if (map[i].first == instanceID)
                return map[i].second;
        }
        return instanceID;
    }

    std::vector<std::pair<int, int>> map;
    std::vector<std::pair<int, int>> visits; // (instance ID, meta flags)
};
