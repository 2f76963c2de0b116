/*
 * Generates a class's serialization entry points from its single Transfer template.
 * IMPLEMENT_OBJECT_SERIALIZE supplies the class's own name string to
 * IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING, which defines GetTypeString, one
 * VirtualRedirectTransfer overload for each of six transfer kinds and the matching explicit
 * instantiations of Transfer. The macros expand to definitions, so a class uses them in one source
 * file, at a point where the body of Transfer is visible.
 */
#pragma once

// Included by the source file of every class that uses DECLARE_OBJECT_SERIALIZE
// (BaseObject.h explains the pair). It brings in every transfer kind, the
// value-type and container transfers and object references, so that the
// class's Transfer can be instantiated for all of them.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// Transfer for every kind that has a redirect (the byte-swapping writer has
// none), so that subclasses in other files can call Super::Transfer.
#define INSTANTIATE_OBJECT_TRANSFER(Qualified)                                                                         \
    template void Qualified::Transfer<ProxyTransfer>(ProxyTransfer&);                                                  \
    template void Qualified::Transfer<SafeBinaryRead>(SafeBinaryRead&);                                                \
    template void Qualified::Transfer<StreamedBinaryWrite<false>>(StreamedBinaryWrite<false>&);                        \
    template void Qualified::Transfer<StreamedBinaryRead<true>>(StreamedBinaryRead<true>&);                            \
    template void Qualified::Transfer<StreamedBinaryRead<false>>(StreamedBinaryRead<false>&);                          \
    template void Qualified::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);

// Inside the member, *this has the static type Qualified, so a transfer that deduces its argument
// type sees this class and not a base; hence one expansion per class. Kind must not contain a
// top-level comma, which the preprocessor would take as an argument separator;
// StreamedBinaryWrite<false> is fine.
#define IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, Kind)                                                            \
    void Qualified::VirtualRedirectTransfer(Kind& transfer)                                                            \
    {                                                                                                                  \
        transfer.TransferWithTypeString(*this, "Base", GetTypeString());                                               \
    }

// For a class whose type string is not its class name. The pointer is handed out on each call, so
// the text has to stay alive, as a string literal does. Keep the kinds here in step with
// INSTANTIATE_OBJECT_TRANSFER: a kind missing there can leave a subclass in another file with an
// unresolved Super::Transfer.
#define IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(Qualified, typeString)                                             \
    const char* Qualified::GetTypeString()                                                                             \
    {                                                                                                                  \
        return typeString;                                                                                             \
    }                                                                                                                  \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, ProxyTransfer)                                                       \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, SafeBinaryRead)                                                      \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, StreamedBinaryWrite<false>)                                          \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, StreamedBinaryRead<true>)                                            \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, StreamedBinaryRead<false>)                                           \
    IMPLEMENT_OBJECT_REDIRECT_TRANSFER(Qualified, RemapPPtrTransfer)                                                   \
    INSTANTIATE_OBJECT_TRANSFER(Qualified)

// GetClassStringStatic ends up in the body of GetTypeString, so it runs at each call and not
// during static initialisation.
#define IMPLEMENT_OBJECT_SERIALIZE(Qualified)                                                                          \
    IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(Qualified, Qualified::GetClassStringStatic())
