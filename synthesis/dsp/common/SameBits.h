#pragma once

#include <cstdint>
#include <cstring>

namespace Lumora::DSP {

// Whether two floats are the same bit pattern: unlike ==, -0 and 0 differ (a gain or weight keeps its
// sign) and a NaN equals itself. The fast paths that keep what they worked out compare with it.
inline bool sameBits(float a, float b)
{
    std::uint32_t x;
    std::uint32_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace Lumora::DSP
