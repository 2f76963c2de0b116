#pragma once

#include <atomic>
#include <list>
#include <string>

// The serialized layout of a class: one node per field, in transfer order,
// nested like the data. Serialized files store the tree of every class they
// hold; the running class's own tree is generated with ProxyTransfer, and
// comparing the two decides whether an object can be read on the streamed
// fast path.
class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;
    typedef TypeTreeList::iterator iterator;
    typedef TypeTreeList::const_iterator const_iterator;

    TypeTree();
    // Copies every member; the copied children point at the new node.
    TypeTree(const TypeTree& other);
    // Copies the subtree, names, meta flags, byte size, index, is-array and
    // version; keeps this node's parent, byte offset, data and direct pointers.
    TypeTree& operator=(const TypeTree& other);

    // One line per node, children indented by two spaces:
    //   "<type> <name> // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x4000}"
    void DebugPrint(std::string& buffer, int level = 0) const;
    std::string DebugString() const;

    TypeTreeList m_Children;
    TypeTree* m_Parent;
    std::string m_TypeName;
    std::string m_FieldName;
    // Encoded size, -1 when variable (arrays and anything holding one).
    int m_ByteSize;
    // Running number in visiting order; -1 when suppressed.
    int m_Index;
    int m_IsArray;
    int m_Version;
    int m_MetaFlags;
    // Offset from the start of the object in memory; -1 when unknown.
    int m_ByteOffset;
    // The field's address during generation.
    void* m_DataPointer;
    // Where a field described from a copy really lives, when the generator
    // knows it (a script's field inside its managed instance); null otherwise.
    // Valid only while that instance is alive and does not move.
    void* m_DirectPtr;

    // What the type-tree driven reader last found out about this node (the
    // running class layout it holds exactly, and one it does not), so that
    // it compares each stored node with a class only once. Copies and
    // assignments start without; a tree is not changed in place once data
    // has been read with it.
    mutable std::atomic<const void*> m_MatchingLayout;
    mutable std::atomic<const void*> m_DifferingLayout;

private:
    void AdoptChildren();
};

// Follows field names joined by '.', starting below the root; null when a
// name is missing.
const TypeTree* FindAttributeInTypeTree(const TypeTree& typeTree, const char* path);
TypeTree* FindAttributeInTypeTree(TypeTree& typeTree, const char* path);

// Whether data written with one tree reads correctly on the streamed path
// with the other: equal byte sizes, names, type names, versions and align
// flags, node for node. Index, is-array, other meta flags and offsets are
// free to differ.
bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs);
