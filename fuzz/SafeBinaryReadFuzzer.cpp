// Reads arbitrary bytes as an object's stored type tree and data through the
// type-tree driven reader, as a serialized file reads an object whose stored
// layout differs from the running class's.
//
// Input layout:
//   byte 0        options: bit 0 big-endian (tree and data byte-swapped, as
//                 a file's metadata byte order says), bit 1 an override set
//                 follows, bit 2 the object's range stops 3 bytes short of
//                 the data's end, bit 3 references are file IDs (option 0x1);
//                 bits 4-7 the format version the tree is read with (0 means
//                 6, the current one)
//   [8 bytes]     with bit 1: a 64-bit mask of the stored node indices that
//                 may be read
//   type tree     one root node in the serialized-file node encoding, read
//                 with the file reader's ReadTypeTree (its depth and child
//                 limits included):
//                   type name, NUL | field name, NUL | int32 byte size |
//                   [int32 ignored, version 2] | [int32 index, not 3] |
//                   int32 is-array | int32 version | [int32 meta flags,
//                   not 3] | int32 child count | children
//   data          the rest: the object's bytes
//
// The target class mixes every kind of field the reader handles.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/dynamic_bitset.h"

namespace
{
struct FuzzPart
{
    static const char* GetTypeString() { return "FuzzPart"; }
    // As DECLARE_SERIALIZE declares: stored values of exactly this layout
    // take the streamed path.
    static constexpr bool kTransfersForEveryKind = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Label);
        TRANSFER(m_Flag);
        transfer.Align();
    }
    int m_ID = 0;
    std::string m_Label;
    bool m_Flag = false;
    bool operator<(const FuzzPart& o) const { return m_ID < o.m_ID; }
};

struct FuzzTarget
{
    static const char* GetTypeString() { return "FuzzTarget"; }
    static constexpr bool kTransfersForEveryKind = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Int);
        TRANSFER(m_Bool);
        TRANSFER(m_Char);
        TRANSFER(m_Byte);
        transfer.Align();
        TRANSFER(m_Short);
        TRANSFER(m_UInt);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Long);
        TRANSFER(m_Name);
        TRANSFER(m_Ints);
        TRANSFER(m_Parts);
        TRANSFER(m_Strings);
        TRANSFER(m_Map);
        TRANSFER(m_Set);
        TRANSFER(m_Nested);
        TRANSFER(m_Multi);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Point);
        TRANSFER(m_Color);
        TRANSFER(m_Part);
        int blobSize = static_cast<int>(m_Blob.size());
        int blobPosition = 0;
        transfer.TransferTypeless(&blobSize, &blobPosition, "m_Blob");
        if (transfer.IsReading())
            m_Blob.resize(blobSize);
        transfer.TransferTypelessData(blobPosition, 0, blobSize, m_Blob.empty() ? nullptr : m_Blob.data());
        TRANSFER(m_Bytes);
        TRANSFER(m_Target);
        TRANSFER(m_Cached);
        TRANSFER(m_Targets);
        TRANSFER(m_Last);
        if (transfer.IsOldVersion(1))
            m_Int = static_cast<int>(static_cast<unsigned int>(m_Int) * 2u); // stored values may be anything
    }
    int m_Int = 0;
    bool m_Bool = false;
    char m_Char = 0;
    std::uint8_t m_Byte = 0;
    short m_Short = 0;
    unsigned int m_UInt = 0;
    float m_Float = 0.0F;
    double m_Double = 0.0;
    std::int64_t m_Long = 0;
    std::string m_Name;
    std::vector<int> m_Ints;
    std::vector<FuzzPart> m_Parts;
    std::vector<std::string> m_Strings;
    std::map<std::string, int> m_Map;
    std::set<int> m_Set;
    std::vector<std::vector<short>> m_Nested;
    std::multimap<int, FuzzPart> m_Multi;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    Vector2f m_Point;
    ColorRGBA32 m_Color;
    FuzzPart m_Part;
    std::vector<std::uint8_t> m_Blob;
    std::vector<std::uint8_t> m_Bytes;
    PPtr<Object> m_Target;
    ImmediatePtr<Object> m_Cached;
    std::vector<PPtr<Object>> m_Targets;
    int m_Last = 0;
};

class InputReader
{
public:
    InputReader(const std::uint8_t* data, size_t size)
        : m_Cursor(data)
        , m_End(data + size)
    {
    }

    bool ReadBytes(void* out, size_t size)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < size)
            return false;
        std::memcpy(out, m_Cursor, size);
        m_Cursor += size;
        return true;
    }

    const std::uint8_t** Cursor() { return &m_Cursor; }
    const std::uint8_t* End() const { return m_End; }
    size_t Left() const { return m_End - m_Cursor; }

private:
    const std::uint8_t* m_Cursor;
    const std::uint8_t* m_End;
};

void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value, bool swap)
{
    if (swap)
        value = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), raw, raw + 4);
}
} // namespace

// The encoder of the current node format, for seeds.
void EncodeTypeTree(const TypeTree& node, std::vector<std::uint8_t>& out, bool swap)
{
    out.insert(out.end(), node.m_TypeName.begin(), node.m_TypeName.end());
    out.push_back(0);
    out.insert(out.end(), node.m_FieldName.begin(), node.m_FieldName.end());
    out.push_back(0);
    AppendInt32(out, node.m_ByteSize, swap);
    AppendInt32(out, node.m_Index, swap);
    AppendInt32(out, node.m_IsArray, swap);
    AppendInt32(out, node.m_Version, swap);
    AppendInt32(out, node.m_MetaFlags, swap);
    AppendInt32(out, static_cast<std::int32_t>(node.m_Children.size()), swap);
    for (const TypeTree& child : node.m_Children)
        EncodeTypeTree(child, out, swap);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeStdConverters();
    SafeBinaryRead::RegisterAllowNameConversion("FuzzTarget", "m_OldInt", "m_Int");
    SafeBinaryRead::RegisterAllowNameConversion("FuzzPart", "m_Identifier", "m_ID");
    SafeBinaryRead::RegisterAllowTypeNameConversion("FuzzPiece", "FuzzPart");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    InputReader input(data, size);
    std::uint8_t options = 0;
    input.ReadBytes(&options, 1);

    dynamic_bitset overrideSet;
    const bool useOverrideSet = (options & 2) != 0;
    if (useOverrideSet)
    {
        std::uint64_t mask = 0;
        if (!input.ReadBytes(&mask, 8))
            return 0;
        overrideSet.resize(64);
        for (int i = 0; i < 64; i++)
            overrideSet.set(i, ((mask >> i) & 1) != 0);
    }

    const bool swap = (options & 1) != 0;
    const int formatVersion = (options >> 4) == 0 ? 6 : (options >> 4);
    TypeTree tree;
    if (!ReadTypeTree(tree, input.Cursor(), input.End(), formatVersion, swap))
        return 0;

    const std::uint8_t* objectData = *input.Cursor();
    const int dataSize = static_cast<int>(input.Left());
    const int rangeSize = (options & 4) != 0 && dataSize >= 3 ? dataSize - 3 : dataSize;
    const int flags = (swap ? kSwapEndianess : 0) | ((options & 8) != 0 ? kReadWriteFromSerializedFile : 0);

    MemoryCacherRead cache(objectData, dataSize);
    SafeBinaryRead reader;
    CacheWrap& cursor = reader.Init(tree, 0, rangeSize, useOverrideSet ? &overrideSet : nullptr, flags);
    cursor.InitRead(cache, 0, rangeSize);
    FuzzTarget target;
    reader.TransferWithTypeString(target, "Base", FuzzTarget::GetTypeString());
    cursor.End();

    // Every node begun was ended.
    if (reader.GetCurrentStackInfo() != nullptr || reader.GetCurrentArrayPosition() != nullptr)
        __builtin_trap();
    // Nothing was sized beyond what the data could hold.
    const size_t limit = static_cast<size_t>(dataSize) + 1;
    if (target.m_Ints.size() > limit || target.m_Parts.size() > limit || target.m_Strings.size() > limit ||
        target.m_Name.size() > limit || target.m_Blob.size() > limit || target.m_Bytes.size() > limit ||
        target.m_Nested.size() > limit || target.m_Map.size() > limit || target.m_Multi.size() > limit ||
        target.m_Targets.size() > limit)
        __builtin_trap();
    return 0;
}
