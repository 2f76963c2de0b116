/*
 * Builds a TypeTree by nesting: BeginTransfer opens a node under m_Current and makes it current,
 * and EndTransfer closes it and folds its size and alignment into the parent. Meta flags flow down
 * when a node opens; sizes flow up when it closes. Begin and end calls must pair up, and Align or
 * SetLastFieldDirectPointer must follow the end of the field they mark.
 */
#include "Runtime/Serialize/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& root, int options, void* objectBase, int objectSize)
    : TransferBase(options)
    , m_Root(root)
    , m_Current(nullptr)
    , m_ObjectBase(static_cast<char*>(objectBase))
    , m_ObjectSize(objectSize)
    , m_NextIndex(0)
{
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, int metaFlags)
{
    TypeTree* node;
    if (m_Current == nullptr)
    {
        node = &m_Root;
        node->m_Parent = nullptr;
        node->m_MetaFlags = metaFlags;
    }
    else
    {
        m_Current->m_Children.push_back(TypeTree());
        node = &m_Current->m_Children.back();
        node->m_Parent = m_Current;
        // A child inherits its parent's flags, except the one that speaks of the parent's own
        // children.
        node->m_MetaFlags = (metaFlags | m_Current->m_MetaFlags) & ~kAnyChildUsesAlignBytesFlag;
    }
    node->m_TypeName = typeName;
    node->m_FieldName = name;
    node->m_ByteSize = 0;

    // Indices run in pre-order, so a parent is numbered before its children; an ignored node takes
    // -1 and uses up no number.
    if ((node->m_MetaFlags & kDebugPropertyMask) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;

    m_Current = node;

    if (m_ObjectBase != nullptr && data != nullptr)
    {
        const std::intptr_t offset =
            reinterpret_cast<std::intptr_t>(data) - reinterpret_cast<std::intptr_t>(m_ObjectBase);
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = static_cast<int>(offset);
    }
    node->m_DataPointer = data;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* closed = m_Current;
    m_Current = closed->m_Parent;
    if (closed == &m_Root || m_Current == nullptr)
    {
        m_Current = nullptr;
        return;
    }

    // Size -1 means variable and is contagious: two 4-byte children give 8, but one variable child
    // makes the parent -1.
    if (closed->m_ByteSize == -1 || m_Current->m_ByteSize == -1)
        m_Current->m_ByteSize = -1;
    else
        m_Current->m_ByteSize += closed->m_ByteSize;

    if ((closed->m_MetaFlags & kAnyChildUsesAlignBytesFlag) != 0)
        m_Current->m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, int& size, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    TransferWithTypeString(size, "size", "SInt32", 0);
}

void ProxyTransfer::EndArrayTransfer()
{
    // The sum of the count and one sample element is not the size of a real array, so -1 replaces
    // it and spreads to the enclosing nodes.
    m_Current->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::SetLastFieldDirectPointer(void* address)
{
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_DirectPtr = address;
}

void ProxyTransfer::SetVersion(int version)
{
    if (m_Current != nullptr)
        m_Current->m_Version = version;
}

void ProxyTransfer::Align()
{
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_MetaFlags |= kAlignBytesFlag;
    m_Current->m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::AddMetaFlag(int metaFlags)
{
    if (m_Current != nullptr)
        m_Current->m_MetaFlags |= metaFlags;
}

void ProxyTransfer::TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags)
{
    int size = 0;
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    std::uint8_t element = 0;
    TransferWithTypeString(element, "data", "UInt8", metaFlags);
    EndArrayTransfer();
    // Comes after the array has closed, so the mark lands on the array node and not on its UInt8
    // element.
    Align();
}
