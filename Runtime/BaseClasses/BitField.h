#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// A 32-bit mask with one bit per layer (the culling masks of cameras and
// lights, the layers a raycast or collider tests).
struct BitField
{
    BitField()
        : m_Bits(0)
    {
    }
    explicit BitField(std::uint32_t bits)
        : m_Bits(bits)
    {
    }

    friend bool operator==(BitField a, BitField b) { return a.m_Bits == b.m_Bits; }
    friend bool operator!=(BitField a, BitField b) { return a.m_Bits != b.m_Bits; }

    std::uint32_t m_Bits;
};

// Stored as "BitField" (version 2) holding "m_Bits" ("UInt32", meta flag 1).
// Data stored at version 1 relies on a mask with bit 0x20 set also covering
// the upper 16 layers; only the name-matching reader sees such data.
template<>
struct SerializeTraits<BitField> : SerializeTraitsBase<BitField>
{
    static const char* GetTypeString(const void* = nullptr) { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return sizeof(BitField) == sizeof(std::uint32_t); }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(data.m_Bits, "m_Bits", "UInt32", kHideInEditorMask);
        if (transfer.IsOldVersion(1) && (data.m_Bits & 0x20) != 0)
            data.m_Bits |= 0xFFFF0000u;
    }
};
