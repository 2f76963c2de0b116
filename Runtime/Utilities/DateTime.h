#pragma once

#include <cstdint>

// A plain time stamp; the field order is the stored order.
struct DateTime
{
    uint16_t highSeconds;
    uint16_t fraction;
    uint32_t lowSeconds;

    DateTime()
        : highSeconds(0)
        , fraction(0)
        , lowSeconds(0)
    {
    }
};
