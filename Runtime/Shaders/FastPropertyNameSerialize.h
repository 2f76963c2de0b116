#pragma once

#include <string>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// A property name is stored as its text under a node of its own, so that a
// file never depends on the order in which a process interned its names.
// Reading interns the text.
template<>
struct SerializeTraits<Facetlang::FastPropertyName> : SerializeTraitsBase<Facetlang::FastPropertyName>
{
    static const char* GetTypeString(const void* = nullptr) { return "FastPropertyName"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(Facetlang::FastPropertyName& data, TransferFunction& transfer)
    {
        std::string name;
        if (transfer.IsWriting())
            name = data.GetName();
        transfer.Transfer(name, "name");
        if (transfer.IsReading())
            data.SetName(name);
    }
};
