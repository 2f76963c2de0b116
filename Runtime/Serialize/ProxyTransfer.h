#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"
#include "Runtime/Serialize/TypeTree.h"

// The transfer kind that records instead of reading: each visited field
// becomes a TypeTree node with its type name, field name, byte size, flags and
// offset inside the object.
class ProxyTransfer : public TransferBase
{
public:
    // objectBase and objectSize let nodes record their byte offsets; fields
    // outside [objectBase, objectBase + objectSize) keep offset -1.
    ProxyTransfer(TypeTree& root, int options, void* objectBase, int objectSize);

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        m_Current->m_ByteSize = sizeof(T);
    }

    // Sequences declare one element, named "data", described from a temporary.
    template<class T>
    void TransferSTLStyleArray(T& data, int metaFlags = 0)
    {
        typename NonConstContainerValueType<T>::value_type element{};
        int size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template<class T>
    void TransferSTLStyleMap(T& data, int metaFlags = 0)
    {
        TransferSTLStyleArray(data, metaFlags);
    }

    template<class T>
    void TransferPPtr(T&)
    {
        std::int32_t fileID = 0;
        std::int32_t pathID = 0;
        TransferWithTypeString(fileID, "m_FileID", "SInt32", kHideInEditorMask);
        TransferWithTypeString(pathID, "m_PathID", "SInt32", kHideInEditorMask);
    }

    void TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags = 0);
    void TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags = 0) {}

    void BeginTransfer(const char* name, const char* typeName, char* data, int metaFlags);
    void EndTransfer();
    // Opens an array node and declares its count as "size" ("SInt32").
    void BeginArrayTransfer(const char* name, const char* typeName, int& size, int metaFlags);
    void EndArrayTransfer();

    // Records where the field just transferred really lives when it was
    // described from a copy (see TypeTree::m_DirectPtr).
    void SetLastFieldDirectPointer(void* address);

    void SetVersion(int version);
    // Marks the last field as followed by alignment.
    void Align();
    void AddMetaFlag(int metaFlags);

private:
    TypeTree& m_Root;
    TypeTree* m_Current;
    char* m_ObjectBase;
    int m_ObjectSize;
    int m_NextIndex;
};

// Builds the tree of any transferable value: the root is {typeName, "Base"}
// and its children are the value's fields. Engine objects build theirs through
// their own redirect, which does the same with the class name and the class's
// registered size.
template<class T>
void GenerateTypeTreeForData(T& data, const char* typeName, TypeTree& tree, int options = 0)
{
    tree = TypeTree();
    ProxyTransfer proxy(tree, options, &data, sizeof(T));
    proxy.TransferWithTypeString(data, "Base", typeName, 0);
}

template<class T>
void GenerateTypeTreeForData(T& data, TypeTree& tree, int options = 0)
{
    GenerateTypeTreeForData(data, SerializeTraits<T>::GetTypeString(&data), tree, options);
}
