#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DateTime.h"

// A DateTime is stored as "DateTime" with its three fields in declaration
// order: 2 + 2 + 4 bytes, no alignment of its own.
template<>
struct SerializeTraits<DateTime> : SerializeTraitsBase<DateTime>
{
    static const char* GetTypeString(const void* = nullptr) { return "DateTime"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 8; }

    template<class TransferFunction>
    static void Transfer(DateTime& data, TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(data.highSeconds, "highSeconds", "UInt16");
        transfer.TransferWithTypeString(data.fraction, "fraction", "UInt16");
        transfer.TransferWithTypeString(data.lowSeconds, "lowSeconds", "UInt32");
    }
};
