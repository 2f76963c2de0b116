/*
 * Checks the tree that describes a type's stored layout: how it is generated from Transfer,
 * searched by path, copied and compared. Running a value's Transfer through the generator yields
 * one node per field, with container internals as nested nodes. The tests compare the printed tree
 * or look up single nodes, then change copies to find which differences break binary
 * compatibility. The last test applies that comparison to the pair of trees held by a Type.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Type.h"
#include "Runtime/Serialize/TypeTree.h"

namespace type_tree_tests
{
namespace
{
// Fixed-size fields followed by an alignment, the smallest case in which a flag must reach both a
// field and its parent.
struct IntBoolBool
{
    DECLARE_SERIALIZE_NO_PPTR(IntBoolBool)
    int m_Int = 0;
    bool m_A = false;
    bool m_B = false;
};
template<class TransferFunction>
void IntBoolBool::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Int);
    TRANSFER(m_A);
    TRANSFER(m_B);
    transfer.Align();
}

struct Inner
{
    DECLARE_SERIALIZE_NO_PPTR(Inner)
    std::string m_Name;
    float m_Weight = 0.0F;
};
template<class TransferFunction>
void Inner::Transfer(TransferFunction& transfer)
{
    // The version belongs to the node being transferred, so only the Inner node gets 3 while its
    // fields keep 1.
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(m_Weight);
}

// Combines a nested type, containers, a value type, a flagged field and a raw block, so that one
// tree shows every node shape the tests look up.
struct Outer
{
    DECLARE_SERIALIZE_NO_PPTR(Outer)
    Inner m_Inner;
    std::vector<int> m_Ints;
    std::map<int, float> m_Map;
    Vector3f m_Pos;
    int m_Hidden = 0;
    std::vector<std::uint8_t> m_Blob;
};
template<class TransferFunction>
void Outer::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Inner);
    TRANSFER(m_Ints);
    TRANSFER(m_Map);
    TRANSFER(m_Pos);
    // The debug flag lets the same type produce different indices depending on the generation
    // options.
    TRANSFER_WITH_FLAGS(m_Hidden, kDebugPropertyMask);
    int size = static_cast<int>(m_Blob.size());
    int position = 0;
    transfer.TransferTypeless(&size, &position, "m_Blob");
    transfer.TransferTypelessData(position, 0, size, m_Blob.data());
}

// The flagged list comes before an ordinary field, so the index of that later field reveals
// whether the list's nodes were counted.
struct DebugHolder
{
    DECLARE_SERIALIZE_NO_PPTR(DebugHolder)
    std::vector<int> m_List;
    int m_After = 0;
};
template<class TransferFunction>
void DebugHolder::Transfer(TransferFunction& transfer)
{
    TRANSFER_WITH_FLAGS(m_List, kDebugPropertyMask);
    TRANSFER(m_After);
}

// Mixes plain fields, a nested value type and a container, whose nodes differ in whether they have
// an address inside the object.
struct Offsets
{
    DECLARE_SERIALIZE_NO_PPTR(Offsets)
    int a = 0;
    float b = 0.0F;
    Vector3f c;
    std::vector<short> d;
};
template<class TransferFunction>
void Offsets::Transfer(TransferFunction& transfer)
{
    TRANSFER(a);
    TRANSFER(b);
    TRANSFER(c);
    TRANSFER(d);
}

// Generation runs the non-const Transfer, so it needs a modifiable object. With the default
// options, debug fields are numbered like the rest.
TypeTree TreeOf(Outer& outer, int options = 0)
{
    TypeTree tree;
    GenerateTypeTreeForData(outer, tree, options);
    return tree;
}
} // namespace

// Align creates no node. It marks the field before it with 0x4000 and the enclosing node with
// 0x8000. The root's size is 4 + 1 + 1 = 6, so padding is not counted.
TEST(ProxyTransfer, BoolRunWithAlignFlagsTheLastBoolAndTheRoot)
{
    IntBoolBool value;
    TypeTree tree;
    GenerateTypeTreeForData(value, tree);
    EXPECT_EQ("IntBoolBool Base // ByteSize{6}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "  int m_Int // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_A // ByteSize{1}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_B // ByteSize{1}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x4000}\n",
              tree.DebugString());
}

// Indices run depth first from 0 to 24. A node of variable length has size -1, and so do its
// parents, while fixed sizes add up: the pair is 4 + 4 = 8 and the vector of three floats is 12. A
// string aligns its inner array, which marks the string, m_Inner and the root with 0x8000; the int
// vector aligns nothing and stays at 0. The raw block is itself the array node, with size and data
// directly beneath it.
TEST(ProxyTransfer, NestedContainersValuesAndTypelessData)
{
    Outer outer;
    EXPECT_EQ("Outer Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "  Inner m_Inner // ByteSize{-1}, Index{1}, IsArray{0}, Version{3}, MetaFlags{0x8000}\n"
              "    string m_Name // ByteSize{-1}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "      Array Array // ByteSize{-1}, Index{3}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
              "        SInt32 size // ByteSize{4}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "        char data // ByteSize{1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "    float m_Weight // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  vector m_Ints // ByteSize{-1}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "    Array Array // ByteSize{-1}, Index{8}, IsArray{1}, Version{1}, MetaFlags{0x0}\n"
              "      SInt32 size // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "      int data // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  map m_Map // ByteSize{-1}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "    Array Array // ByteSize{-1}, Index{12}, IsArray{1}, Version{1}, MetaFlags{0x0}\n"
              "      SInt32 size // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "      pair data // ByteSize{8}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "        int first // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "        float second // ByteSize{4}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  Vector3f m_Pos // ByteSize{12}, Index{17}, IsArray{0}, Version{1}, MetaFlags{0x2000}\n"
              "    float x // ByteSize{4}, Index{18}, IsArray{0}, Version{1}, MetaFlags{0x2000}\n"
              "    float y // ByteSize{4}, Index{19}, IsArray{0}, Version{1}, MetaFlags{0x2000}\n"
              "    float z // ByteSize{4}, Index{20}, IsArray{0}, Version{1}, MetaFlags{0x2000}\n"
              "  int m_Hidden // ByteSize{4}, Index{21}, IsArray{0}, Version{1}, MetaFlags{0x1000}\n"
              "  TypelessData m_Blob // ByteSize{-1}, Index{22}, IsArray{1}, Version{1}, MetaFlags{0x4000}\n"
              "    SInt32 size // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "    UInt8 data // ByteSize{1}, Index{24}, IsArray{0}, Version{1}, MetaFlags{0x0}\n",
              TreeOf(outer).DebugString());
}

// Builds the same type twice, so the indices with and without the option can be compared node by
// node.
TEST(ProxyTransfer, DebugPropertiesLoseTheirIndicesOnlyWhenAsked)
{
    DebugHolder holder;
    TypeTree plain;
    GenerateTypeTreeForData(holder, plain);
    TypeTree suppressed;
    GenerateTypeTreeForData(holder, suppressed, kIgnoreDebugPropertiesForIndex);

    const char* paths[] = {"m_List", "m_List.Array", "m_List.Array.size", "m_List.Array.data"};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(paths[i]);
        const TypeTree* node = FindAttributeInTypeTree(suppressed, paths[i]);
        // Stops the test on a missing node, because the next lines dereference the pointer.
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(-1, node->m_Index);
        EXPECT_EQ(kDebugPropertyMask, node->m_MetaFlags & kDebugPropertyMask) << "inherited from m_List";
        // The four list nodes take indices 1 to 4 in the plain tree, so the path at position i has
        // index i + 1.
        EXPECT_EQ(i + 1, FindAttributeInTypeTree(plain, paths[i])->m_Index);
    }
    // The skipped nodes use up no numbers, so this field moves from 5 to 1 and directly follows
    // the root.
    EXPECT_EQ(1, FindAttributeInTypeTree(suppressed, "m_After")->m_Index);
    EXPECT_EQ(5, FindAttributeInTypeTree(plain, "m_After")->m_Index);
    // The debug flag is passed down to children but must not carry over to the next sibling.
    EXPECT_EQ(0, FindAttributeInTypeTree(suppressed, "m_After")->m_MetaFlags);
}

// Offsets are measured from the start of the root object, also for nested fields: c.y lies four
// bytes behind the start of c, not at 4.
TEST(ProxyTransfer, FieldsRecordTheirOffsetsInsideTheObject)
{
    Offsets value;
    TypeTree tree;
    GenerateTypeTreeForData(value, tree);
    EXPECT_EQ(0, tree.m_ByteOffset);
    EXPECT_EQ(static_cast<int>(offsetof(Offsets, a)), FindAttributeInTypeTree(tree, "a")->m_ByteOffset);
    EXPECT_EQ(static_cast<int>(offsetof(Offsets, b)), FindAttributeInTypeTree(tree, "b")->m_ByteOffset);
    EXPECT_EQ(static_cast<int>(offsetof(Offsets, c)), FindAttributeInTypeTree(tree, "c")->m_ByteOffset);
    EXPECT_EQ(static_cast<int>(offsetof(Offsets, c) + 4), FindAttributeInTypeTree(tree, "c.y")->m_ByteOffset);
    EXPECT_EQ(static_cast<int>(offsetof(Offsets, d)), FindAttributeInTypeTree(tree, "d")->m_ByteOffset);
    // Array nodes have no address, and the element is described from a temporary.
    EXPECT_EQ(-1, FindAttributeInTypeTree(tree, "d.Array")->m_ByteOffset);
    EXPECT_EQ(-1, FindAttributeInTypeTree(tree, "d.Array.data")->m_ByteOffset);
    // The node points into the live object, so it is useful only while that object exists.
    EXPECT_EQ(&value.c.y, FindAttributeInTypeTree(tree, "c.y")->m_DataPointer);
}

// Paths start at the root's children, and container internals are addressed through their own node
// names, such as Array and data.
TEST(TypeTree, FindAttributeFollowsDottedPathsBelowTheRoot)
{
    Outer outer;
    TypeTree tree = TreeOf(outer);
    struct Case
    {
        const char* path;
        const char* type;
    };
    const Case found[] = {
        {"m_Inner", "Inner"},
        {"m_Inner.m_Weight", "float"},
        {"m_Inner.m_Name.Array.data", "char"},
        {"m_Map.Array.data.second", "float"},
        {"m_Pos.z", "float"},
    };
    for (const Case& c : found)
    {
        const TypeTree* node = FindAttributeInTypeTree(tree, c.path);
        ASSERT_NE(nullptr, node) << c.path;
        EXPECT_EQ(c.type, node->m_TypeName) << c.path;
    }
    // The root's own name is not part of a path, a prefix such as "m_In" does not match, a
    // trailing dot finds nothing, and a path cannot continue below a leaf such as m_Pos.x.
    const char* missing[] = {"Base", "Base.m_Inner", "m_Inner.m_Missing", "m_In", "m_Inner.", "m_Pos.x.y", ""};
    for (const char* path : missing)
        EXPECT_EQ(nullptr, FindAttributeInTypeTree(tree, path)) << path;
}

// Each row changes one property of one node in a new copy, so a result can be traced to that
// property alone. Properties that do not affect the stored bytes are ignored, even deep inside a
// container.
TEST(TypeTree, CompatibilityIgnoresIndexArrayFlagOffsetAndOtherFlags)
{
    Outer outer;
    const TypeTree original = TreeOf(outer);
    struct Case
    {
        const char* what;
        const char* path;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*mutate)(TypeTree&);
        bool compatible;
    };
    // The nodes are chosen so that each change takes effect: m_Weight starts without the align
    // flag, the string's array starts with it, m_Inner has version 3, and m_Pos.y has size 4. The
    // other flags are flipped with XOR, which changes them whatever they were.
    const Case cases[] = {
        {"index", "m_Map.Array.data.second", [](TypeTree& n) { n.m_Index = 99; }, true},
        {"is-array", "m_Map.Array.data.second", [](TypeTree& n) { n.m_IsArray = 1; }, true},
        {"byte offset", "m_Inner.m_Weight", [](TypeTree& n) { n.m_ByteOffset = 12; }, true},
        {"other meta flags", "m_Pos.x",
         [](TypeTree& n) { n.m_MetaFlags ^= kValueTypeMask | kHideInEditorMask | kAnyChildUsesAlignBytesFlag; }, true},
        {"field name", "m_Map.Array.data.second", [](TypeTree& n) { n.m_FieldName = "third"; }, false},
        {"type name", "m_Map.Array.data.second", [](TypeTree& n) { n.m_TypeName = "int"; }, false},
        {"version", "m_Inner", [](TypeTree& n) { n.m_Version = 2; }, false},
        {"byte size", "m_Pos.y", [](TypeTree& n) { n.m_ByteSize = 8; }, false},
        {"align flag set", "m_Inner.m_Weight", [](TypeTree& n) { n.m_MetaFlags |= kAlignBytesFlag; }, false},
        {"align flag cleared", "m_Inner.m_Name.Array", [](TypeTree& n) { n.m_MetaFlags &= ~kAlignBytesFlag; }, false},
        {"extra child", "m_Pos", [](TypeTree& n) { n.m_Children.push_back(TypeTree()); }, false},
    };
    for (const Case& c : cases)
    {
        // Starting again from the original keeps one row's change out of the next.
        TypeTree changed = original;
        TypeTree* node = FindAttributeInTypeTree(changed, c.path);
        ASSERT_NE(nullptr, node) << c.path;
        c.mutate(*node);
        EXPECT_EQ(c.compatible, IsStreamedBinaryCompatbile(original, changed)) << c.what;
        // Swapping the arguments checks that the answer does not depend on which tree is the old
        // one, which matters most for the extra child.
        EXPECT_EQ(c.compatible, IsStreamedBinaryCompatbile(changed, original)) << c.what;
    }
    EXPECT_TRUE(IsStreamedBinaryCompatbile(original, original));
}

// Children hold a pointer to their parent, so copying a tree must redirect those pointers into the
// copy. Otherwise they would refer to the source and dangle once it is gone.
TEST(TypeTree, NewNodeDefaultsAndCopiesKeepParentsConsistent)
{
    TypeTree fresh;
    EXPECT_EQ(-1, fresh.m_ByteSize);
    EXPECT_EQ(-1, fresh.m_Index);
    EXPECT_EQ(0, fresh.m_IsArray);
    EXPECT_EQ(1, fresh.m_Version);
    EXPECT_EQ(0, fresh.m_MetaFlags);
    EXPECT_EQ(-1, fresh.m_ByteOffset);
    EXPECT_EQ(nullptr, fresh.m_Parent);
    EXPECT_EQ(nullptr, fresh.m_DataPointer);

    Outer outer;
    TypeTree tree = TreeOf(outer);
    TypeTree copy(tree);
    EXPECT_EQ(tree.DebugString(), copy.DebugString());
    const TypeTree* weight = FindAttributeInTypeTree(copy, "m_Inner.m_Weight");
    // The printed text does not show parent links, so equal strings prove nothing about them.
    // These checks walk up from a leaf to the copy's own root.
    EXPECT_EQ(FindAttributeInTypeTree(copy, "m_Inner"), weight->m_Parent);
    EXPECT_EQ(&copy, weight->m_Parent->m_Parent);

    // Assignment keeps the target's parent, offset and data pointer.
    TypeTree holder;
    holder.m_Children.push_back(TypeTree());
    // This reference stays valid because nothing is added to or removed from the holder's children
    // afterwards.
    TypeTree& slot = holder.m_Children.back();
    slot.m_Parent = &holder;
    slot.m_ByteOffset = 40;
    slot = *FindAttributeInTypeTree(tree, "m_Map");
    EXPECT_EQ(&holder, slot.m_Parent);
    EXPECT_EQ(40, slot.m_ByteOffset);
    EXPECT_EQ("map", slot.m_TypeName);
    // The copied children must name the slot as their parent, although the slot itself keeps its
    // link to the holder.
    EXPECT_EQ(&slot, FindAttributeInTypeTree(slot, "Array")->m_Parent);

    // Assigning a node's own descendant to it is safe.
    slot = *FindAttributeInTypeTree(slot, "Array");
    // The source lives inside the children that the assignment replaces, so its contents must
    // outlast them. The result has the array's two children, size and data.
    EXPECT_EQ("Array", slot.m_TypeName);
    EXPECT_EQ(2u, slot.m_Children.size());
}

// Walks through the states in turn: no trees, only the old one, both matching, a changed old one,
// and none again on the old side. Having just one tree counts as incompatible.
TEST(Type, CompatibleOnlyWithBothTreesMatching)
{
    Outer outer;
    Type type;
    EXPECT_FALSE(type.IsCompatible());
    type.SetOldType(new TypeTree(TreeOf(outer)));
    EXPECT_FALSE(type.IsCompatible());
    // This tree is built with debug fields left out of the numbering, so its indices differ from
    // the old tree's. They still match because indices play no part in compatibility.
    type.SetNewType(new TypeTree(TreeOf(outer, kIgnoreDebugPropertiesForIndex)));
    EXPECT_TRUE(type.IsCompatible());

    TypeTree* changed = new TypeTree(TreeOf(outer));
    // The version goes from 3 to 4 before the tree is handed over, so the replacement alone has to
    // change the answer.
    FindAttributeInTypeTree(*changed, "m_Inner")->m_Version = 4;
    type.SetOldType(changed);
    EXPECT_FALSE(type.IsCompatible());
    EXPECT_EQ(changed, type.GetOldType());
    // Null is accepted and leaves the old side empty, so the answer must be false again even
    // though the new tree is still set.
    type.SetOldType(nullptr);
    EXPECT_FALSE(type.IsCompatible());
}

} // namespace type_tree_tests
