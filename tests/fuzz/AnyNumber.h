#pragma once

// What the fuzz targets hand over where a float goes: the ends of the float range, infinities,
// NaN, the smallest denormal, zeros of both signs, a number in the range the value is meant for,
// or any float at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <limits>

inline float anyNumber(FuzzedDataProvider& in, float low, float high)
{
    constexpr float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::denorm_min(),
                                  -0.0f,
                                  0.0f,
                                  1.0f};
    const unsigned pick = in.ConsumeIntegralInRange<unsigned>(0, 2 * std::size(kSpecial));
    if (pick < std::size(kSpecial))
        return kSpecial[pick];
    return pick % 2 == 0 ? in.ConsumeFloatingPointInRange(low, high) : in.ConsumeFloatingPoint<float>();
}
