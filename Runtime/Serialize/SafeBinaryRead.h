#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead;
class dynamic_bitset;

// The persistent manager's conversion of a stored reference (BaseObject.h);
// only readers of references need it, so only they link the object model.
void FileIDToMemoryIDWrapper(int localFileIndex, int fileID, int& instanceID);

// Turns the stored value of the reader's current node into the requested type
// and stores it at data. The result is informational; the reader ignores it.
typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& transfer);

namespace SafeBinaryReadDetail
{
// A class's own tree for one set of transfer flags, generated on first use
// and kept for the process: a DECLARE_SERIALIZE class has one layout for all
// its values, as the serialized files assume of every class that does not
// ask for a tree per object.
struct ClassLayout
{
    int flags = 0;
    TypeTree tree;
    const ClassLayout* next = nullptr;
};

// Adds the layout to the list unless one for the same flags got there first;
// answers the one that is in the list.
const ClassLayout* PublishClassLayout(std::atomic<const ClassLayout*>& head, std::unique_ptr<ClassLayout> layout);

// Whether the stored node holds exactly what the streamed reader reads for
// the class's own tree: the same byte sizes, versions and array nodes, and
// below the root the same names, type names and alignment, node for node.
// The root's name, type name and alignment belong to the field, not the class.
// The answer is remembered in the stored node.
bool MatchesClassLayout(const TypeTree& stored, const ClassLayout& own);

template<class T>
struct ClassLayouts
{
    static std::atomic<const ClassLayout*> s_Head;
};
template<class T>
std::atomic<const ClassLayout*> ClassLayouts<T>::s_Head{nullptr};

// Classes declared with DECLARE_SERIALIZE (or its NO_PPTR form) and carried
// by their own Transfer member. Other values either have no layout of their
// own to compare (containers, references, scalars), may describe a layout
// that depends on the value, or may transfer only for some kinds.
template<class T, class = void>
struct IsClassRecord : std::false_type
{
};
template<class T>
struct IsClassRecord<
    T, std::void_t<decltype(SerializeTraits<T>::kTransfersClassMembers), decltype(T::kTransfersForEveryKind)>>
    : std::bool_constant<SerializeTraits<T>::kTransfersClassMembers && T::kTransfersForEveryKind>
{
};

template<class T, class = void>
struct AsksForPerObjectTypeTree : std::false_type
{
};
template<class T>
struct AsksForPerObjectTypeTree<T, std::void_t<decltype(std::declval<const T&>().GetNeedsPerObjectTypeTree())>>
    : std::true_type
{
};

template<class T>
bool HasClassLayout(const T& data)
{
    if constexpr (AsksForPerObjectTypeTree<T>::value)
        return !data.GetNeedsPerObjectTypeTree();
    else
        return true;
}

template<class T>
const ClassLayout& GetClassLayout(T& data, const char* typeName, int flags)
{
    for (const ClassLayout* layout = ClassLayouts<T>::s_Head.load(std::memory_order_acquire); layout != nullptr;
         layout = layout->next)
    {
        if (layout->flags == flags)
            return *layout;
    }
    std::unique_ptr<ClassLayout> layout(new ClassLayout());
    layout->flags = flags;
    GenerateTypeTreeForData(data, typeName, layout->tree, flags);
    return *PublishClassLayout(ClassLayouts<T>::s_Head, std::move(layout));
}
} // namespace SafeBinaryReadDetail

// Reads an object's data through the type tree stored with it, for data whose
// stored layout is not the running class's. Fields are matched by name among
// the stored children of the node being read, wherever they are stored; a
// field the class asks for and the data lacks keeps its value, a stored field
// the class no longer asks for is skipped without being read, and a field
// stored under another type is read only when a type rename allows it or a
// conversion function turns it into the requested type.
//
//     SafeBinaryRead reader;
//     CacheWrap& cache = reader.Init(storedTree, byteStart, byteSize, nullptr, options);
//     cache.InitRead(cacheBase, byteStart, byteSize);
//     reader.TransferWithTypeString(object, "Base", typeString);
//     cache.End();
//
// A class whose layout changed declares its current version at the start of
// its own fields and asks what it is reading:
//
//     transfer.SetVersion(3);
//     ...
//     if (transfer.IsOldVersion(1)) ...upgrade m_Speed from its old meaning...
//
// and registers renamed fields and types once at start-up:
//
//     SafeBinaryRead::RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
//     SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
//
// A value of a class whose stored node holds exactly the class's own layout
// (SafeBinaryReadDetail::MatchesClassLayout), and a vector of them, is read
// in one go by the streamed reader from where the node starts, with this
// reader's cursor and so its bounds and corruption checks. Everything else
// (a field added, removed, renamed or retyped anywhere below) goes field by
// field, while its unchanged parts again take the streamed path.
//
// The stored tree and the data are untrusted: every position comes from the
// tree and is read through the bounds-checked cursor, and stored counts are
// checked against what remains of the object's range before they size or
// walk anything. The first failure logs one corruption message and flags the
// cursor; from then on reads deliver zeros and counts read as 0.
class SafeBinaryRead
{
public:
    struct StackedInfo
    {
        const TypeTree* type;
        // The type name the code passed for this node; half of the key of
        // field renames.
        const char* currentTypeName;
        int bytePosition;
        int version;
        int cachedBytePosition;
        TypeTree::const_iterator cachedIterator;
    };

    struct ArrayPositionInfo
    {
        int arrayPosition;
        int cachedBytePosition;
        // INT_MAX while no element position is cached.
        int cachedArrayPosition;
    };

    // A stack whose entries never move, so pointers to them stay valid while
    // nested nodes come and go. The first entries live inside the reader:
    // one reader per object is made for every object read, and nesting
    // rarely goes deeper. Further entries take heap blocks that are kept
    // until the reader is destroyed.
    template<class T>
    class Stack
    {
    public:
        Stack()
            : m_Size(0)
        {
        }
        Stack(const Stack&) = delete;
        Stack& operator=(const Stack&) = delete;

        bool empty() const { return m_Size == 0; }
        int size() const { return m_Size; }
        T& back() { return At(m_Size - 1); }
        T& push_back(const T& value)
        {
            if (m_Size >= kInlineCount && (m_Size - kInlineCount) / kBlockCount >= static_cast<int>(m_Blocks.size()))
                m_Blocks.emplace_back(new T[kBlockCount]);
            T& slot = At(m_Size++);
            slot = value;
            return slot;
        }
        void pop_back() { m_Size--; }

    private:
        enum
        {
            kInlineCount = 16,
            kBlockCount = 32
        };

        T& At(int index)
        {
            if (index < kInlineCount)
                return m_Inline[index];
            const int overflow = index - kInlineCount;
            return m_Blocks[overflow / kBlockCount][overflow % kBlockCount];
        }

        T m_Inline[kInlineCount];
        std::vector<std::unique_ptr<T[]>> m_Blocks;
        int m_Size;
    };

    SafeBinaryRead();
    ~SafeBinaryRead();
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // The caller starts the returned cursor on the same range with InitRead
    // and ends it after the transfer. overrideSet, when given, names the
    // stored node indices that may be read.
    CacheWrap& Init(const TypeTree& oldBase, int byteStart, int byteSize, const dynamic_bitset* overrideSet, int flags);
    // A reader rooted at the parent's current node, over the rest of the
    // parent's range of the same cache; its cursor is started here.
    CacheWrap& Init(SafeBinaryRead& parent);

    CacheWrap& GetCache() { return m_Cache; }
    int GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    static bool IsReading() { return true; }
    static bool IsWriting() { return false; }
    static bool IsReadingPPtr() { return true; }
    static bool IsWritingPPtr() { return false; }
    static bool IsRemapPPtrTransfer() { return false; }

    // Nodes. BeginTransfer answers 0 (not stored; nothing begun), 1 (found,
    // the stored type is the requested one or allowed for it), 2 (as 1, and
    // the data is exactly byte-size bytes with nothing aligned in or after
    // it) or -1 (stored as another type; *converter, when asked for, holds
    // the registered conversion or null). Every non-zero result is ended with
    // EndTransfer.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter)
    {
        // Inlined into the value transfers, where the names are usually
        // literals whose lengths the compiler knows.
        return BeginTransfer(name, std::strlen(name), typeName, std::strlen(typeName), converter);
    }
    void EndTransfer()
    {
        if (m_StackInfo.empty())
            return;
        m_StackInfo.pop_back();
        m_CurrentStackInfo = m_StackInfo.empty() ? nullptr : &m_StackInfo.back();
    }
    // 1 with count set to the stored element count (0 when that count is
    // corrupt), or 0 with count unchanged; 1 is ended with EndArrayTransfer.
    int BeginArrayTransfer(const char* name, const char* typeName, int& count);
    void EndArrayTransfer();
    bool ShouldOverride(int index) const;

    // For array transfers built outside this class (script arrays): the top
    // node, and the index of the element the next request of an array's
    // element node reads (null outside arrays).
    StackedInfo* GetCurrentStackInfo() { return m_CurrentStackInfo; }
    const StackedInfo* GetCurrentStackInfo() const { return m_CurrentStackInfo; }
    int* GetCurrentArrayPosition() { return m_CurrentArrayPosition; }
    const TypeTree* GetActiveOldTypeTree() const
    {
        return m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->type : nullptr;
    }

    // Versions of the current node: the version the code declares (1 unless
    // it calls SetVersion) against the stored node's version.
    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool CompareVersion(int version) const { return IsOldVersion(version); }

    // Every position comes from the stored tree.
    void Align() {}
    void AddMetaFlag(int) {}

    // Both are small enough to be inlined where the names are literals, so
    // that their lengths are known at compile time.
    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        const char* typeName = SerializeTraits<T>::GetTypeString(&data);
        TransferValue(data, name, std::strlen(name), typeName, std::strlen(typeName));
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        TransferValue(data, name, std::strlen(name), typeName, std::strlen(typeName));
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        ReadAt(data, m_CurrentStackInfo->bytePosition);
        if (ConvertEndianess())
            SwapEndianBytes(data);
    }

    // Any non-zero byte is true; the byte is never copied into the bool.
    void TransferBasicData(bool& data)
    {
        std::uint8_t stored = 0;
        ReadAt(stored, m_CurrentStackInfo->bytePosition);
        data = stored != 0;
    }

    void TransferSTLStyleArray(std::string& data, int metaFlags = 0)
    {
        int count = static_cast<int>(data.size());
        if (BeginArrayTransfer("Array", "Array", count) == 0)
            return;
        data.resize(count);
        if (count > 0)
            ReadContiguousElements(&data[0], count);
        EndArrayTransfer();
    }

    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data, int metaFlags = 0)
    {
        int count = static_cast<int>(data.size());
        if (BeginArrayTransfer("Array", "Array", count) == 0)
            return;
        resize_trimmed(data, count);
        if (count > 0)
            ReadContiguousElements(data.data(), count);
        EndArrayTransfer();
    }

    // Other sequences (list, deque).
    template<class T>
    void TransferSTLStyleArray(T& data, int metaFlags = 0)
    {
        int count = static_cast<int>(data.size());
        if (BeginArrayTransfer("Array", "Array", count) == 0)
            return;
        data.resize(count);
        if (count > 0)
        {
            typedef typename T::value_type ElementType;
            const char* elementType = SerializeTraits<ElementType>::GetTypeString(&*data.begin());
            for (typename T::iterator i = data.begin(); i != data.end(); ++i)
                TransferWithTypeString(*i, "data", elementType);
        }
        EndArrayTransfer();
    }

    // Maps, multimaps and sets are cleared and refilled entry by entry. The
    // temporary is not reset between entries, so a part a stored entry lacks
    // keeps the previous entry's value.
    template<class T>
    void TransferSTLStyleMap(T& data, int metaFlags = 0)
    {
        typedef typename NonConstContainerValueType<T>::value_type ValueType;
        int count = static_cast<int>(data.size());
        if (BeginArrayTransfer("Array", "Array", count) == 0)
            return;
        data.clear();
        ValueType temp{};
        const char* elementType = SerializeTraits<ValueType>::GetTypeString(&temp);
        for (int i = 0; i < count; i++)
        {
            TransferWithTypeString(temp, "data", elementType);
            data.insert(data.end(), temp);
        }
        EndArrayTransfer();
    }

    // References: "m_FileID" and "m_PathID", converted to an instance ID
    // through the persistent manager's seam when the data comes from a file.
    template<class T>
    void TransferPPtr(T& reference)
    {
        std::int32_t fileID = 0;
        std::int32_t pathID = 0;
        TransferWithTypeString(fileID, "m_FileID", "SInt32", kHideInEditorMask);
        TransferWithTypeString(pathID, "m_PathID", "SInt32", kHideInEditorMask);
        if (NeedsInstanceIDRemapping())
        {
            int instanceID = 0;
            FileIDToMemoryIDWrapper(fileID, pathID, instanceID);
            reference.SetInstanceID(instanceID);
        }
        else
            reference.SetInstanceID(fileID);
    }

    // Large byte blocks in two steps, with the caller's allocation between
    // them: an absent block gives size 0 and position -6666.
    void TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags = 0);
    void TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags = 0);

    // Process-wide registries, filled at start-up and never emptied. They
    // keep the pointers: every string passed must live as long as the
    // process (string literals).
    static void RegisterConverter(const char* oldTypeName, const char* newTypeName, ConversionFunction converter);
    static void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
    static void RegisterAllowNameConversion(const char* typeName, const char* oldFieldName, const char* newFieldName);

private:
    template<class T>
    void TransferValue(T& data, const char* name, size_t nameLength, const char* typeName, size_t typeNameLength)
    {
        ConversionFunction converter;
        const int result = BeginTransfer(name, nameLength, typeName, typeNameLength, &converter);
        if (result == 0)
            return;
        if (result > 0)
        {
            if constexpr (SafeBinaryReadDetail::IsClassRecord<T>::value)
            {
                if (ReadMatchingRecords(&data, 1, typeName, typeNameLength))
                {
                    EndTransfer();
                    return;
                }
            }
            SerializeTraits<T>::Transfer(data, *this);
        }
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }

    // The streamed path for count values stored one after another from the
    // current node's position, when that node holds the class's own layout.
    template<class T>
    bool ReadMatchingRecords(T* records, int count, const char* typeName, size_t typeNameLength)
    {
        if (m_OverrideSet != nullptr || m_Cache.IsCorrupted())
            return false;
        const TypeTree& stored = *m_CurrentStackInfo->type;
        if (stored.m_TypeName.size() != typeNameLength ||
            std::memcmp(stored.m_TypeName.data(), typeName, typeNameLength) != 0)
            return false;
        if (!SafeBinaryReadDetail::HasClassLayout(records[0]))
            return false;
        const SafeBinaryReadDetail::ClassLayout& own =
            SafeBinaryReadDetail::GetClassLayout(records[0], typeName, m_Flags);
        if (!SafeBinaryReadDetail::MatchesClassLayout(stored, own))
            return false;
        if (ConvertEndianess())
            StreamRecords<true>(records, count, m_CurrentStackInfo->bytePosition);
        else
            StreamRecords<false>(records, count, m_CurrentStackInfo->bytePosition);
        return true;
    }

    template<bool kSwap, class T>
    void StreamRecords(T* records, int count, int position)
    {
        StreamedBinaryRead<kSwap> streamed;
        streamed.Init(m_Flags);
        CacheWrap& cursor = streamed.GetCache();
        cursor.Swap(m_Cache);
        if (cursor.GetPosition() != position)
            cursor.SetPosition(position);
        for (int i = 0; i < count; i++)
            SerializeTraits<T>::Transfer(records[i], streamed);
        cursor.Swap(m_Cache);
    }

    template<class T>
    void ReadAt(T& value, int position)
    {
        // Fields are usually asked for in stored order, so the cursor already
        // stands where the next one starts.
        if (m_Cache.GetPosition() != position)
            m_Cache.SetPosition(position);
        m_Cache.ReadValue(value);
    }

    // Elements of a vector or string, whose storage is contiguous. Elements
    // stored as a fixed-size node of the element type (result 2) are found
    // by multiplication, and scalars stored in native order are read as one
    // block; anything else is looked up element by element.
    template<class T>
    void ReadContiguousElements(T* elements, int count)
    {
        const char* elementType = SerializeTraits<T>::GetTypeString(elements);
        const int result = BeginTransfer("data", elementType, nullptr);
        if (m_CurrentArrayPosition != nullptr)
            *m_CurrentArrayPosition = 0;
        if constexpr (SafeBinaryReadDetail::IsClassRecord<T>::value)
        {
            if (result > 0 && ReadMatchingRecords(elements, count, elementType, std::strlen(elementType)))
            {
                EndTransfer();
                return;
            }
        }
        if (result == 2)
        {
            const int elementSize = m_CurrentStackInfo->type->m_ByteSize;
            const int base = m_CurrentStackInfo->bytePosition;
            // Only scalars: a record of the same type name and size could
            // still store its members in another order.
            if (std::is_arithmetic<T>::value && SerializeTraits<T>::AllowTransferOptimization() &&
                elementSize == static_cast<int>(sizeof(T)) && !ConvertEndianess())
            {
                ReadBlock(elements, base, static_cast<std::int64_t>(count) * elementSize);
            }
            else
            {
                StackedInfo& info = *m_CurrentStackInfo;
                const TypeTree::const_iterator firstChild = info.type->m_Children.begin();
                for (int i = 0; i < count; i++)
                {
                    const int position = ElementPosition(base, elementSize, i);
                    info.bytePosition = position;
                    info.cachedBytePosition = position;
                    info.cachedIterator = firstChild;
                    if (m_CurrentArrayPosition != nullptr)
                        (*m_CurrentArrayPosition)++;
                    SerializeTraits<T>::Transfer(elements[i], *this);
                }
            }
            EndTransfer();
        }
        else
        {
            if (result != 0)
                EndTransfer();
            for (int i = 0; i < count; i++)
                TransferWithTypeString(elements[i], "data", elementType);
        }
    }

    static int ElementPosition(int base, int elementSize, int index)
    {
        const std::int64_t position = static_cast<std::int64_t>(base) + static_cast<std::int64_t>(elementSize) * index;
        return position > INT_MAX ? INT_MAX : static_cast<int>(position);
    }

    void ReadBlock(void* buffer, int position, std::int64_t byteSize);
    int BeginTransfer(const char* name, size_t nameLength, const char* typeName, size_t typeNameLength,
                      ConversionFunction* converter);

    StackedInfo& PushStackInfo(const TypeTree& type, const char* typeName, int bytePosition)
    {
        StackedInfo info;
        info.type = &type;
        info.currentTypeName = typeName;
        info.bytePosition = bytePosition;
        info.version = 1;
        info.cachedBytePosition = bytePosition;
        info.cachedIterator = type.m_Children.begin();
        m_CurrentStackInfo = &m_StackInfo.push_back(info);
        return *m_CurrentStackInfo;
    }

    CacheWrap m_Cache;
    int m_BaseByteStart;
    int m_BaseByteSize;
    const TypeTree* m_OldBaseType;
    StackedInfo* m_CurrentStackInfo;
    int* m_CurrentArrayPosition;
    Stack<StackedInfo> m_StackInfo;
    Stack<ArrayPositionInfo> m_PositionInArray;
    int m_Flags;
    const dynamic_bitset* m_OverrideSet;
};

// Advances bytePosition over one stored node: fixed-size nodes by their byte
// size, arrays by their stored count (checked against what remains of the
// cursor's range before it multiplies or loops anything), other nodes member
// by member, then the alignment the node asks for. Stored counts are read
// through the cursor, byte-reversed when swap is set.
void Walk(const TypeTree& type, CacheWrap& cache, int* bytePosition, bool swap);
