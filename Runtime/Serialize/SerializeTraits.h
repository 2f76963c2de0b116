#pragma once

#include <type_traits>

// The transfer contract
// ---------------------
// A serializable type describes its stored state once, in a templated
// Transfer that visits its fields in a fixed order:
//
//     template<class TransferFunction>
//     void MyStruct::Transfer(TransferFunction& transfer)
//     {
//         TRANSFER(m_Count);               // transfer.Transfer(m_Count, "m_Count")
//         TRANSFER(m_Enabled);
//         TRANSFER(m_Visible);
//         transfer.Align();                // after runs of bools, bytes and chars
//         TRANSFER(m_Name);                // strings align themselves
//     }
//
// The transfer object (the visitor) decides what a visit does: build a type
// tree, read, write, or remap references. Every kind offers:
//
//     Transfer(value, name, metaFlags = 0)
//     TransferWithTypeString(value, name, typeName, metaFlags = 0)
//     TransferBasicData(scalar)                     reached through SerializeTraits
//     TransferSTLStyleArray(container, metaFlags = 0)
//     TransferSTLStyleMap(container, metaFlags = 0)
//     TransferPPtr(reference)                       reached through SerializeTraits
//     TransferTypeless(&byteSize, &dataPosition, name, metaFlags = 0)
//     TransferTypelessData(dataPosition, offset, byteSize, buffer, metaFlags = 0)
//     Align(), SetVersion(version), AddMetaFlag(flags)
//     IsCurrentVersion(), IsOldVersion(version)     only the type-tree driven reader answers
//     IsReading(), IsWriting(), IsReadingPPtr(), IsWritingPPtr(), GetFlags()
//
// SerializeTraits<T> maps a value type onto these: its type string in type
// trees, and which primitive carries it. Classes and structs get the primary
// template, which calls their Transfer member and their static GetTypeString
// (DECLARE_SERIALIZE in SerializeUtility.h declares both).
template<class T>
struct SerializeTraitsBase
{
    typedef T value_type;

    // False lets the reference-remapping pass skip the value entirely.
    static bool MightContainPPtr() { return true; }
    // True when the value's memory is exactly its native-order encoding, so
    // arrays of it are read and written as one block.
    static bool AllowTransferOptimization() { return false; }
    // The fewest bytes one value can take in a stream; a reader accepts a
    // stored element count only when that many elements fit in what remains.
    static int MinimumByteSize() { return 1; }
};

namespace SerializeTraitsDetail
{
template<class T, class = void>
struct HasMightContainPPtr : std::false_type
{
};
template<class T>
struct HasMightContainPPtr<T, std::void_t<decltype(T::MightContainPPtr())>> : std::true_type
{
};

template<class T, class = void>
struct HasAllowTransferOptimization : std::false_type
{
};
template<class T>
struct HasAllowTransferOptimization<T, std::void_t<decltype(T::AllowTransferOptimization())>> : std::true_type
{
};
} // namespace SerializeTraitsDetail

template<class T>
struct SerializeTraits : SerializeTraitsBase<T>
{
    // Only this template visits a class's own Transfer, so only values it
    // carries have a layout that generating their type tree describes.
    static constexpr bool kTransfersClassMembers = true;

    static const char* GetTypeString(const void* data = nullptr) { return T::GetTypeString(); }

    static bool MightContainPPtr()
    {
        if constexpr (SerializeTraitsDetail::HasMightContainPPtr<T>::value)
            return T::MightContainPPtr();
        else
            return true;
    }

    static bool AllowTransferOptimization()
    {
        if constexpr (SerializeTraitsDetail::HasAllowTransferOptimization<T>::value)
            return T::AllowTransferOptimization();
        else
            return false;
    }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Scalars are carried by TransferBasicData at their natural width.
template<class T>
struct SerializeTraitsForBasicType : SerializeTraitsBase<T>
{
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    static int MinimumByteSize() { return sizeof(T); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define TORVU_BASIC_SERIALIZE_TRAITS(Type, TypeString)                                                                 \
    template<>                                                                                                         \
    struct SerializeTraits<Type> : SerializeTraitsForBasicType<Type>                                                   \
    {                                                                                                                  \
        static const char* GetTypeString(const void* = nullptr) { return TypeString; }                                 \
    };

TORVU_BASIC_SERIALIZE_TRAITS(char, "char")
TORVU_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
TORVU_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
TORVU_BASIC_SERIALIZE_TRAITS(short, "SInt16")
TORVU_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
TORVU_BASIC_SERIALIZE_TRAITS(int, "int")
TORVU_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
TORVU_BASIC_SERIALIZE_TRAITS(long, "SInt64")
TORVU_BASIC_SERIALIZE_TRAITS(unsigned long, "UInt64")
TORVU_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
TORVU_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
TORVU_BASIC_SERIALIZE_TRAITS(float, "float")
TORVU_BASIC_SERIALIZE_TRAITS(double, "double")

#undef TORVU_BASIC_SERIALIZE_TRAITS

// A bool is one byte, read as "any non-zero byte is true"; its memory may not
// be filled with arbitrary stored bytes, so arrays of it go element by element.
template<>
struct SerializeTraits<bool> : SerializeTraitsForBasicType<bool>
{
    static const char* GetTypeString(const void* = nullptr) { return "bool"; }
    static bool AllowTransferOptimization() { return false; }
};
