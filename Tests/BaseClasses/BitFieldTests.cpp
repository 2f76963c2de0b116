/*
 * Pins down how BitField is stored and how old data is upgraded. A small record with one mask and
 * a list of masks is written, compared byte by byte and read back in both byte orders. Another
 * test gives the type tree an older version number, to check that the reader guided by the tree
 * converts the value while the plain reader leaves it alone.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryReadUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace bit_field_tests
{
namespace
{
struct Masks
{
    DECLARE_SERIALIZE_NO_PPTR(Masks)
    BitField m_CullingMask;
    std::vector<BitField> m_Layers;
};

template<class TransferFunction>
void Masks::Transfer(TransferFunction& transfer)
{
    // This order fixes the byte layout that the streaming test expects: the mask first, then the
    // list.
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Layers, "m_Layers");
}
} // namespace

TEST(BitField, TypeTreeIsAVersionTwoRecordOfOneUnsignedWord)
{
    BitField mask;
    TypeTree tree;
    GenerateTypeTreeForData(mask, tree);
    EXPECT_EQ("BitField Base // ByteSize{4}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x0}\n"
              "  UInt32 m_Bits // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x1}\n",
              tree.DebugString());
}

TEST(BitField, StreamsAsOneWordInEitherByteOrder)
{
    Masks masks;
    masks.m_CullingMask = BitField(0x80000101u);
    masks.m_Layers = {BitField(1), BitField(0xFFFFFFFFu)};
    std::vector<std::uint8_t> data;
    // 16 bytes: 4 for the mask, 4 for the list's element count and 4 for each of its two masks.
    EXPECT_EQ(16, WriteDataToVector(masks, data));
    const std::vector<std::uint8_t> expected = {0x01, 0x01, 0x00, 0x80, 2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(expected, data);

    Masks read;
    ReadDataFromBuffer(read, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(masks.m_CullingMask, read.m_CullingMask);
    EXPECT_EQ(masks.m_Layers, read.m_Layers);

    // The same four words with the bytes of each reversed. The template argument true makes the
    // reader swap them back.
    const std::vector<std::uint8_t> swapped = {0x80, 0x00, 0x01, 0x01, 0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    Masks readSwapped;
    ReadDataFromBuffer<true>(readSwapped, swapped.data(), static_cast<int>(swapped.size()));
    EXPECT_EQ(masks.m_CullingMask, readSwapped.m_CullingMask);
    EXPECT_EQ(masks.m_Layers, readSwapped.m_Layers);
}

TEST(BitField, VersionOneMasksWithBit5GainTheUpperLayers)
{
    struct Case
    {
        int storedVersion;
        std::uint32_t stored;
        std::uint32_t expected;
    };
    // Bit 5 is 0x20. Version 1 data with it set gains the upper 16 bits, so 0x20 becomes
    // 0xFFFF0020, while 0x1F lacks the bit and stays as it is. Version 2 data is never changed.
    const Case cases[] = {
        {1, 0x00000020u, 0xFFFF0020u}, {1, 0x000000FFu, 0xFFFF00FFu}, {1, 0x0000001Fu, 0x0000001Fu},
        {2, 0x00000020u, 0x00000020u}, {2, 0x0000FFFFu, 0x0000FFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        BitField stored(c.stored);
        TypeTree tree;
        GenerateTypeTreeForData(stored, tree);
        // The generated tree carries the current version, 2. Overwriting the number is enough to
        // pass the same bytes off as older data.
        tree.m_Version = c.storedVersion;
        std::vector<std::uint8_t> data;
        WriteDataToVector(stored, data);

        BitField read;
        SafeReadDataFromBuffer(read, tree, data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(c.expected, read.m_Bits);

        // The streamed readers only ever see data of the current layout.
        BitField streamed;
        ReadDataFromBuffer(streamed, data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(c.stored, streamed.m_Bits);
    }
}

} // namespace bit_field_tests
