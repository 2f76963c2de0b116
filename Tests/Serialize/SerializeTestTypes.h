/*
 * Defines two data types that describe their fields once, in a templated Transfer, so the same
 * code serves reading, writing and tree generation. The larger type nests the smaller one in a
 * vector and pairs a filled sample with an exact comparison, which is what a round-trip test
 * needs. The order of the transfers and the Align calls is the stored layout, so changing either
 * changes the bytes.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"

// Transferable test types shared by the stream, type-tree and benchmark code.

struct TestItem
{
    DECLARE_SERIALIZE_NO_PPTR(TestItem)

    int m_ID = 0;
    std::string m_Label;
    bool m_Flag = false;

    // Equality compares all three fields, but ordering looks at the ID alone, so two items with
    // the same ID can be unequal while neither is less than the other.
    bool operator==(const TestItem& o) const { return m_ID == o.m_ID && m_Label == o.m_Label && m_Flag == o.m_Flag; }
    bool operator<(const TestItem& o) const { return m_ID < o.m_ID; }
};

template<class TransferFunction>
void TestItem::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    TRANSFER(m_Label);
    TRANSFER(m_Flag);
    // The trailing one-byte bool would leave the next item of a vector off a four-byte boundary
    // without this.
    transfer.Align();
}

// Every field kind the streams encode.
struct AllKinds
{
    DECLARE_SERIALIZE_NO_PPTR(AllKinds)

    std::int8_t m_SInt8 = 0;
    std::uint8_t m_UInt8 = 0;
    char m_Char = 0;
    bool m_BoolA = false;
    bool m_BoolB = false;
    std::int16_t m_SInt16 = 0;
    std::uint16_t m_UInt16 = 0;
    int m_Int = 0;
    unsigned int m_UInt = 0;
    std::int64_t m_SInt64 = 0;
    std::uint64_t m_UInt64 = 0;
    float m_Float = 0.0F;
    double m_Double = 0.0;
    std::string m_String;
    // MakeSample leaves this one empty, so a zero-length string is stored between non-empty
    // fields.
    std::string m_EmptyString;
    std::vector<int> m_Ints;
    std::vector<std::string> m_Strings;
    std::vector<TestItem> m_Items;
    std::vector<std::uint8_t> m_Bytes;
    std::map<std::string, int> m_Map;
    std::multimap<int, std::string> m_MultiMap;
    std::set<int> m_Set;
    std::pair<short, float> m_Pair;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    std::vector<std::uint8_t> m_Typeless;
    // Sits right behind the raw block, so a wrong block size or wrong padding shows up as a wrong
    // value here.
    int m_AfterTypeless = 0;

    // Floating-point fields are compared exactly, since a round trip must return the same bits. A
    // field added to the type must be added here too, or its loss goes unnoticed.
    bool operator==(const AllKinds& o) const
    {
        return m_SInt8 == o.m_SInt8 && m_UInt8 == o.m_UInt8 && m_Char == o.m_Char && m_BoolA == o.m_BoolA &&
               m_BoolB == o.m_BoolB && m_SInt16 == o.m_SInt16 && m_UInt16 == o.m_UInt16 && m_Int == o.m_Int &&
               m_UInt == o.m_UInt && m_SInt64 == o.m_SInt64 && m_UInt64 == o.m_UInt64 && m_Float == o.m_Float &&
               m_Double == o.m_Double && m_String == o.m_String && m_EmptyString == o.m_EmptyString &&
               m_Ints == o.m_Ints && m_Strings == o.m_Strings && m_Items == o.m_Items && m_Bytes == o.m_Bytes &&
               m_Map == o.m_Map && m_MultiMap == o.m_MultiMap && m_Set == o.m_Set && m_Pair == o.m_Pair &&
               m_Position == o.m_Position && m_Rotation.x == o.m_Rotation.x && m_Rotation.y == o.m_Rotation.y &&
               m_Rotation.z == o.m_Rotation.z && m_Rotation.w == o.m_Rotation.w && m_Typeless == o.m_Typeless &&
               m_AfterTypeless == o.m_AfterTypeless;
    }

    // Picks values that expose a wrong width or sign: 54321 does not fit a signed 16-bit integer,
    // 4000000000 does not fit a signed 32-bit one, and 18000000000000000000 does not fit a signed
    // 64-bit one.
    static AllKinds MakeSample()
    {
        AllKinds a;
        a.m_SInt8 = -5;
        a.m_UInt8 = 250;
        a.m_Char = 'q';
        a.m_BoolA = true;
        a.m_BoolB = false;
        a.m_SInt16 = -12345;
        a.m_UInt16 = 54321;
        a.m_Int = -2000000000;
        a.m_UInt = 4000000000U;
        a.m_SInt64 = -9000000000000LL;
        a.m_UInt64 = 18000000000000000000ULL;
        a.m_Float = 3.25F;
        a.m_Double = -1.0 / 3.0;
        a.m_String = "hello";
        a.m_Ints = {1, -2, 3, 0x7fffffff};
        a.m_Strings = {"a", "", "three", "four"};
        a.m_Items = {{7, "seven", true}, {-8, "", false}};
        a.m_Bytes = {1, 2, 3};
        a.m_Map = {{"b", 2}, {"a", 1}};
        // Key 1 appears twice, and equal keys keep their insertion order, so "x" must still
        // precede "y" after a round trip.
        a.m_MultiMap = {{1, "x"}, {1, "y"}, {0, "z"}};
        a.m_Set = {9, 3, 5};
        a.m_Pair = {-3, 0.5F};
        a.m_Position = Vector3f(1.0F, 2.0F, 3.0F);
        a.m_Rotation = Quaternionf(0.0F, 0.5F, 0.0F, 0.5F);
        // Five bytes is not a multiple of four, which makes the padding behind the block matter.
        a.m_Typeless = {10, 20, 30, 40, 50};
        a.m_AfterTypeless = 77;
        return a;
    }
};

template<class TransferFunction>
void AllKinds::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_SInt8);
    TRANSFER(m_UInt8);
    TRANSFER(m_Char);
    TRANSFER(m_BoolA);
    TRANSFER(m_BoolB);
    // Five one-byte fields precede this point, so three padding bytes bring the position to 8.
    transfer.Align();
    TRANSFER(m_SInt16);
    TRANSFER(m_UInt16);
    TRANSFER(m_Int);
    TRANSFER(m_UInt);
    TRANSFER(m_SInt64);
    TRANSFER(m_UInt64);
    TRANSFER(m_Float);
    TRANSFER(m_Double);
    TRANSFER(m_String);
    TRANSFER(m_EmptyString);
    TRANSFER(m_Ints);
    TRANSFER(m_Strings);
    TRANSFER(m_Items);
    TRANSFER(m_Bytes);
    transfer.Align();
    TRANSFER(m_Map);
    TRANSFER(m_MultiMap);
    TRANSFER(m_Set);
    TRANSFER(m_Pair);
    TRANSFER(m_Position);
    TRANSFER(m_Rotation);

    // The byte block is sized first and its memory allocated before the
    // bytes are transferred, as texture data is.
    int byteSize = static_cast<int>(m_Typeless.size());
    // When writing, the size comes from the vector; when reading, it is replaced by the stored
    // one. The position filled in by the first call tells the second where the bytes are.
    int dataPosition = 0;
    transfer.TransferTypeless(&byteSize, &dataPosition, "m_Typeless");
    if (transfer.IsReading())
        m_Typeless.resize(byteSize);
    transfer.TransferTypelessData(dataPosition, 0, byteSize, m_Typeless.empty() ? nullptr : m_Typeless.data());
    TRANSFER(m_AfterTypeless);
}
