/*
 * Pins down how the math value types are serialized, both as raw bytes and as type trees. Two
 * helpers turn a value into something easy to compare: one writes it and reinterprets the bytes as
 * floats, the other generates its type tree and flattens the top level to a string. The tests use
 * them for member order and names, then check node metadata, matrix element order, and reading
 * back in native and byte-swapped form. Each test builds its own values and buffers, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace serialize_math_tests
{
namespace
{
// Copies with memcpy because a byte buffer can't portably be read through a float pointer. The
// division drops a trailing partial word, so a size that isn't a multiple of four goes unnoticed
// here.
template<class T>
std::vector<float> StoredFloats(T& value)
{
    std::vector<std::uint8_t> bytes;
    WriteDataToVector(value, bytes);
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

// Covers direct children only, in tree order; deeper nodes are left out. A type with no children
// yields just its name and the colon.
template<class T>
std::string ChildNames(T& value)
{
    TypeTree tree;
    GenerateTypeTreeForData(value, tree);
    std::string names = tree.m_TypeName + ":";
    for (const TypeTree& child : tree.m_Children)
        names += " " + child.m_FieldName + "(" + child.m_TypeName + ")";
    return names;
}
} // namespace

TEST(SerializeMath, ValueTypesStoreTheirFloatsInDeclarationOrder)
{
    // Every component differs, so two members written in the wrong order change the result.
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(1, 2, 3, 4);
    ColorRGBAf c(1, 2, 3, 4);
    Rectf r(1, 2, 3, 4);
    EXPECT_EQ(std::vector<float>({1, 2}), StoredFloats(v2));
    EXPECT_EQ(std::vector<float>({1, 2, 3}), StoredFloats(v3));
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), StoredFloats(v4));
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), StoredFloats(q));
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), StoredFloats(c));
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), StoredFloats(r));

    EXPECT_EQ("Vector2f: x(float) y(float)", ChildNames(v2));
    EXPECT_EQ("Vector3f: x(float) y(float) z(float)", ChildNames(v3));
    EXPECT_EQ("Vector3f: x(float) y(float) z(float) w(float)", ChildNames(v4));
    EXPECT_EQ("Quaternionf: x(float) y(float) z(float) w(float)", ChildNames(q));
    EXPECT_EQ("ColorRGBA: r(float) g(float) b(float) a(float)", ChildNames(c));
    EXPECT_EQ("Rectf: x(float) y(float) width(float) height(float)", ChildNames(r));
}

TEST(SerializeMath, NodeFlagsAndVersions)
{
    struct Case
    {
        // Only labels a failure message, since the loop would otherwise not show which type
        // failed.
        const char* what;
        int flags;
        int version;
        int size;
    };
    Vector3f v3;
    Quaternionf q;
    ColorRGBAf c;
    ColorRGBA32 c32;
    Rectf r;
    Matrix4x4f m;
    // Filled in the same order as the rows of cases, which are matched by index; a new type needs
    // an entry in both, plus a new array size and loop bound.
    TypeTree trees[6];
    GenerateTypeTreeForData(v3, trees[0]);
    GenerateTypeTreeForData(q, trees[1]);
    GenerateTypeTreeForData(c, trees[2]);
    GenerateTypeTreeForData(c32, trees[3]);
    GenerateTypeTreeForData(r, trees[4]);
    GenerateTypeTreeForData(m, trees[5]);
    // Sizes are the stored bytes: three floats give 12, sixteen give 64, and ColorRGBA32 takes 4
    // as a single 32-bit word.
    const Case cases[] = {
        {"Vector3f", kValueTypeMask, 1, 12},
        {"Quaternionf", kValueTypeMask, 1, 16},
        {"ColorRGBAf", kValueTypeMask, 1, 16},
        {"ColorRGBA32", kValueTypeMask, 2, 4},
        {"Rectf", 0, 2, 16},
        {"Matrix4x4f", 0, 1, 64},
    };
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(cases[i].flags, trees[i].m_MetaFlags) << cases[i].what;
        EXPECT_EQ(cases[i].version, trees[i].m_Version) << cases[i].what;
        EXPECT_EQ(cases[i].size, trees[i].m_ByteSize) << cases[i].what;
    }
    EXPECT_EQ(kValueTypeMask | kHideInEditorMask, FindAttributeInTypeTree(trees[2], "g")->m_MetaFlags);
    const TypeTree* rgba = FindAttributeInTypeTree(trees[3], "rgba");
    // Asserts rather than expects, because the next lines dereference the pointer.
    ASSERT_NE(nullptr, rgba);
    EXPECT_EQ("UInt32", rgba->m_TypeName);
    EXPECT_EQ(kValueTypeMask | kHideInEditorMask, rgba->m_MetaFlags);
    // The second child being e01 matches the row-by-row order of the stored values.
    EXPECT_EQ("e01", std::next(trees[5].m_Children.begin())->m_FieldName);
}

TEST(SerializeMath, MatrixIsStoredRowByRow)
{
    Matrix4x4f m;
    // Each element holds its own index, so a stored value tells which m_Data slot it came from.
    for (int i = 0; i < 16; i++)
        m.m_Data[i] = static_cast<float>(i);
    const std::vector<float> stored = StoredFloats(m);
    ASSERT_EQ(16u, stored.size());
    EXPECT_EQ(0.0F, stored[0]);
    // The second stored float comes from m_Data[4] and the fifth from m_Data[1], so storage is
    // transposed relative to memory. Elements 0 and 15 lie on the diagonal and stay put.
    EXPECT_EQ(4.0F, stored[1]);
    EXPECT_EQ(1.0F, stored[4]);
    EXPECT_EQ(15.0F, stored[15]);

    std::vector<std::uint8_t> bytes;
    WriteDataToVector(m, bytes);
    // Reading must undo the transposition; if only one direction applied it, the off-diagonal
    // elements would differ.
    Matrix4x4f read;
    ReadDataFromBuffer(read, bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m.m_Data[i], read.m_Data[i]);
}

TEST(SerializeMath, PackedColourSwapsAsOneWord)
{
    ColorRGBA32 colour(10, 20, 30, 40);
    std::vector<std::uint8_t> bytes;
    WriteDataToVector(colour, bytes);
    EXPECT_EQ(std::vector<std::uint8_t>({10, 20, 30, 40}), bytes);

    // Swapping the whole word turns 40, 30, 20, 10 back into 10, 20, 30, 40. Four separate
    // one-byte channels would have nothing to swap and would come back reversed.
    const std::uint8_t swapped[4] = {40, 30, 20, 10};
    ColorRGBA32 read;
    ReadDataFromBuffer<true>(read, swapped, 4);
    EXPECT_EQ(colour, read);
}

TEST(SerializeMath, VectorsOfValueTypesRoundTripInBothOrders)
{
    std::vector<Vector3f> points = {Vector3f(1, 2, 3), Vector3f(-4, 5.5F, 6)};
    std::vector<std::uint8_t> bytes;
    // A 4-byte element count precedes two points of 12 bytes each.
    EXPECT_EQ(4 + 24, WriteDataToVector(points, bytes));
    std::vector<Vector3f> read;
    ReadDataFromBuffer(read, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(points, read);

    // The same data byte-swapped word by word.
    std::vector<std::uint8_t> swapped(bytes.size());
    // For i = 4 the inner loop reads bytes 7, 6, 5, 4. The count is reversed too, and the 28-byte
    // total being a multiple of four keeps the indices in range.
    for (size_t i = 0; i < bytes.size(); i += 4)
        for (int b = 0; b < 4; b++)
            swapped[i + b] = bytes[i + 3 - b];
    std::vector<Vector3f> readSwapped;
    ReadDataFromBuffer<true>(readSwapped, swapped.data(), static_cast<int>(swapped.size()));
    EXPECT_EQ(points, readSwapped);
}

} // namespace serialize_math_tests
