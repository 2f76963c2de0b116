#pragma once

#include "Runtime/Serialize/TransferFlags.h"

// What every transfer kind answers the same way unless it says otherwise.
// Kinds derive from it without virtuals and hide what they do differently;
// classes call these through their templated Transfer.
class TransferBase
{
public:
    explicit TransferBase(int flags = 0)
        : m_Flags(flags)
    {
    }

    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    static bool IsReading() { return false; }
    static bool IsWriting() { return false; }
    static bool IsReadingPPtr() { return false; }
    static bool IsWritingPPtr() { return false; }
    static bool IsRemapPPtrTransfer() { return false; }

    // Layout versions matter only to the reader that reads through a stored
    // type tree; every other kind reads data of the current version.
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    bool CompareVersion(int) const { return false; }

    void AddMetaFlag(int) {}
    void Align() {}

protected:
    int m_Flags;
};
