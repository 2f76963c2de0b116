#pragma once

// The one include for a class that serializes itself.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Visits a field under its own name: TRANSFER(m_Speed) stores "m_Speed".
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)

// For a struct or class that is transferred as a field of something else:
// declares its type string and its templated Transfer, defined by the class as
//
//     template<class TransferFunction>
//     void Name::Transfer(TransferFunction& transfer) { ... }
//
// for every transfer kind, with one layout for all its values: the
// type-tree driven reader then reads a stored value of exactly that layout
// on the streamed path.
#define DECLARE_SERIALIZE(Name)                                                                                        \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static bool MightContainPPtr()                                                                                     \
    {                                                                                                                  \
        return true;                                                                                                   \
    }                                                                                                                  \
    static constexpr bool kTransfersForEveryKind = true;                                                               \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);

// The same for types that hold no object references: the reference-remapping
// pass then skips them.
#define DECLARE_SERIALIZE_NO_PPTR(Name)                                                                                \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static bool MightContainPPtr()                                                                                     \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    static constexpr bool kTransfersForEveryKind = true;                                                               \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);
