#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"

// Object references (PPtr, ImmediatePtr) travel as two int32 words,
// "m_FileID" then "m_PathID", under the type name "PPtr<ClassName>".
//
// With kReadWriteFromSerializedFile the words are (local file index, file ID)
// and are converted through the persistent manager; otherwise they are the
// instance ID followed by 0 (ignored on reading).
//
// The streamed kinds are handled here, where the object model's conversions
// are known; every other kind implements TransferPPtr(reference) itself.

template<class Reference, class TransferFunction>
void TransferPPtrReference(Reference& reference, TransferFunction& transfer)
{
    transfer.TransferPPtr(reference);
}

template<class Reference, bool kSwap>
void TransferPPtrReference(Reference& reference, StreamedBinaryRead<kSwap>& transfer)
{
    std::int32_t fileID;
    std::int32_t pathID;
    transfer.TransferBasicData(fileID);
    transfer.TransferBasicData(pathID);
    if (transfer.NeedsInstanceIDRemapping())
    {
        int instanceID = 0;
        FileIDToMemoryIDWrapper(fileID, pathID, instanceID);
        reference.SetInstanceID(instanceID);
    }
    else
        reference.SetInstanceID(fileID);
}

template<class Reference, bool kSwap>
void TransferPPtrReference(Reference& reference, StreamedBinaryWrite<kSwap>& transfer)
{
    std::int32_t words[2] = {reference.GetInstanceID(), 0};
    if (transfer.NeedsInstanceIDRemapping())
    {
        int fileID = 0;
        int pathID = 0;
        MemoryIDToFileIDWrapper(words[0], fileID, pathID);
        words[0] = fileID;
        words[1] = pathID;
    }
    transfer.TransferBasicData(words[0]);
    transfer.TransferBasicData(words[1]);
}

template<class T>
struct SerializeTraits<PPtr<T>> : SerializeTraitsBase<PPtr<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return PPtr<T>::GetTypeString(); }
    static bool MightContainPPtr() { return true; }
    static int MinimumByteSize() { return 8; }

    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        TransferPPtrReference(data, transfer);
    }
};

template<class T>
struct SerializeTraits<ImmediatePtr<T>> : SerializeTraitsBase<ImmediatePtr<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return ImmediatePtr<T>::GetTypeString(); }
    static bool MightContainPPtr() { return true; }
    static int MinimumByteSize() { return 8; }

    template<class TransferFunction>
    static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer)
    {
        TransferPPtrReference(data, transfer);
    }
};
