#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/SafeBinaryRead.h"

// Registers the standard type renames, then the conversions that let a scalar
// field change its integer width or signedness, become or stop being a bool,
// or change between float and double without losing the values stored by
// older builds. Calling it again changes no result.
void InitializeStdConverters();

namespace SafeBinaryReadConversion
{
// Integers keep their two's-complement bit pattern: narrowing keeps the low
// bits, widening sign-extends signed and zero-extends unsigned sources, and
// nothing is clamped. Anything but 0 becomes true.
template<class To, class From>
To ConvertScalar(From value)
{
    if constexpr (std::is_same<To, bool>::value)
    {
        return value != 0;
    }
    else if constexpr (std::is_same<To, float>::value && std::is_same<From, double>::value)
    {
        // Beyond half an ulp above the largest float the nearest single is
        // infinity; the plain conversion of such a value is not defined.
        static_assert(std::numeric_limits<float>::is_iec559, "IEEE 754 single precision expected");
        const double kOverflow = 0x1.ffffffp127;
        if (value >= kOverflow)
            return std::numeric_limits<float>::infinity();
        if (value <= -kOverflow)
            return -std::numeric_limits<float>::infinity();
        return static_cast<float>(value);
    }
    else
    {
        return static_cast<To>(value);
    }
}
} // namespace SafeBinaryReadConversion

// One body for every (stored, requested) pair: the stored value is read with
// a sub-reader rooted at the reader's current node, then converted.
template<class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    From value = From();
    const SafeBinaryRead::StackedInfo* current = transfer.GetCurrentStackInfo();
    // Checked on the reader's own cursor, so that stored data outside the
    // object's range is reported once for the object and not once per value.
    if (current != nullptr &&
        !transfer.GetCache().OutOfBoundsError(current->bytePosition, static_cast<int>(sizeof(From))))
    {
        SafeBinaryRead reader;
        CacheWrap& cache = reader.Init(transfer);
        reader.TransferWithTypeString(value, current->type->m_FieldName.c_str(), SerializeTraits<From>::GetTypeString(),
                                      0);
        cache.End();
    }
    *static_cast<To*>(data) = SafeBinaryReadConversion::ConvertScalar<To>(value);
    return true;
}
