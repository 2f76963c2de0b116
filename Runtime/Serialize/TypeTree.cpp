/*
 * Builds, copies, prints, searches and compares the trees that describe serialized layouts. Nodes
 * hold their children by value and each child points back at its parent, so a copy has to repoint
 * the children it made. Path lookup descends one name at a time, and the comparison walks two
 * trees in step, stopping at the first difference.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Serialize/TransferFlags.h"

TypeTree::TypeTree()
    : m_Parent(nullptr)
    , m_ByteSize(-1)
    , m_Index(-1)
    , m_IsArray(0)
    , m_Version(1)
    , m_MetaFlags(0)
    , m_ByteOffset(-1)
    , m_DataPointer(nullptr)
    , m_DirectPtr(nullptr)
    , m_MatchingLayout(nullptr)
    , m_DifferingLayout(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Children(other.m_Children)
    , m_Parent(other.m_Parent)
    , m_TypeName(other.m_TypeName)
    , m_FieldName(other.m_FieldName)
    , m_ByteSize(other.m_ByteSize)
    , m_Index(other.m_Index)
    , m_IsArray(other.m_IsArray)
    , m_Version(other.m_Version)
    , m_MetaFlags(other.m_MetaFlags)
    , m_ByteOffset(other.m_ByteOffset)
    , m_DataPointer(other.m_DataPointer)
    , m_DirectPtr(other.m_DirectPtr)
    , m_MatchingLayout(nullptr)
    , m_DifferingLayout(nullptr)
{
    // The list copy ran this constructor for each child, which took over the old parent pointer.
    // Deeper levels are already right, because each child adopted its own children.
    AdoptChildren();
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // Copy first: other may be one of our own descendants.
    TypeTreeList children(other.m_Children);
    // The old children now sit in the local list and live until return, so other can still be read
    // below even when it is one of them or lies beneath them.
    m_Children.swap(children);
    m_TypeName = other.m_TypeName;
    m_FieldName = other.m_FieldName;
    m_MetaFlags = other.m_MetaFlags;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MatchingLayout.store(nullptr, std::memory_order_relaxed);
    m_DifferingLayout.store(nullptr, std::memory_order_relaxed);
    // A swap keeps list nodes at their addresses, so only the direct children need a new parent.
    AdoptChildren();
    return *this;
}

void TypeTree::AdoptChildren()
{
    for (iterator i = m_Children.begin(); i != m_Children.end(); ++i)
        i->m_Parent = this;
}

void TypeTree::DebugPrint(std::string& buffer, int level) const
{
    buffer.append(static_cast<size_t>(level) * 2, ' ');
    buffer += m_TypeName;
    buffer += ' ';
    buffer += m_FieldName;
    // Only five numbers and fixed text go in here; names are appended to the string directly, so
    // long ones are not cut off.
    char line[160];
    std::snprintf(line, sizeof(line), " // ByteSize{%d}, Index{%d}, IsArray{%d}, Version{%d}, MetaFlags{0x%x}\n",
                  m_ByteSize, m_Index, m_IsArray, m_Version, static_cast<unsigned>(m_MetaFlags));
    buffer += line;
    for (const_iterator i = m_Children.begin(); i != m_Children.end(); ++i)
        i->DebugPrint(buffer, level + 1);
}

std::string TypeTree::DebugString() const
{
    std::string buffer;
    DebugPrint(buffer, 0);
    return buffer;
}

const TypeTree* FindAttributeInTypeTree(const TypeTree& typeTree, const char* path)
{
    const TypeTree* node = &typeTree;
    const char* name = path;
    for (;;)
    {
        const char* dot = std::strchr(name, '.');
        // For "a.b" the first pass compares 1 char, and the second starts after the dot and runs
        // to the end of the path.
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);

        const TypeTree* found = nullptr;
        for (TypeTree::const_iterator i = node->m_Children.begin(); i != node->m_Children.end(); ++i)
        {
            // Comparing lengths first keeps "m_Cur" from matching "m_Curve"; among children of
            // equal name the first one wins.
            if (i->m_FieldName.size() == length && std::memcmp(i->m_FieldName.data(), name, length) == 0)
            {
                found = &*i;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        if (dot == nullptr)
            return found;
        node = found;
        name = dot + 1;
    }
}

TypeTree* FindAttributeInTypeTree(TypeTree& typeTree, const char* path)
{
    // Dropping const is sound because the caller's tree was passed as non-const.
    return const_cast<TypeTree*>(FindAttributeInTypeTree(static_cast<const TypeTree&>(typeTree), path));
}

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs)
{
    if (lhs.m_ByteSize != rhs.m_ByteSize)
        return false;
    if (lhs.m_FieldName != rhs.m_FieldName)
        return false;
    if (lhs.m_TypeName != rhs.m_TypeName)
        return false;
    if (lhs.m_Version != rhs.m_Version)
        return false;
    if ((lhs.m_MetaFlags & kAlignBytesFlag) != (rhs.m_MetaFlags & kAlignBytesFlag))
        return false;
    // Must come before the loop, which tests only l for its end: with fewer children in rhs, r
    // would run past its list.
    if (lhs.m_Children.size() != rhs.m_Children.size())
        return false;

    TypeTree::const_iterator l = lhs.m_Children.begin();
    TypeTree::const_iterator r = rhs.m_Children.begin();
    for (; l != lhs.m_Children.end(); ++l, ++r)
    {
        if (!IsStreamedBinaryCompatbile(*l, *r))
            return false;
    }
    return true;
}
