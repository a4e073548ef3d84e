#pragma once

#include <bit>
#include <cstdint>

#include "engine/parameter/Parameter.h"

namespace Lumora {

// Render thread: when a block last read a set of parameter values, for a sample rate. Every value
// stored moves Parameter::valueGeneration, so a block that finds the generation, the set and the
// sample rate (bit for bit) as they were at the last read knows with a few loads that every value,
// and so everything worked out from them, still stands. A short block would otherwise read and
// compare the same values again.
class ParameterReads {
public:
    // Whether the values must be read again. If so the generation is taken now, before they are
    // read: a value stored meanwhile moves it again, and the next block reads once more.
    // values: the set read (its address).
    bool due(const void* values, float sampleRate)
    {
        const std::uint64_t generation = Parameter::valueGeneration();
        const auto rate = std::bit_cast<std::uint32_t>(sampleRate);
        if (generation == generation_ && values == values_ && rate == sampleRate_)
            return false;
        generation_ = generation;
        values_ = values;
        sampleRate_ = rate;
        return true;
    }
    // The same for values whose reading does not depend on the sample rate.
    bool due(const void* values) { return due(values, 0.0f); }
    // The next block reads again, whatever it finds.
    void forget() { generation_ = kNoRead; }

private:
    // A generation the values never reach (at one store a nanosecond, after almost six centuries), so
    // that a set never read, or forgotten, needs no flag of its own: the check every short block
    // makes is then the three comparisons alone.
    static constexpr std::uint64_t kNoRead = ~std::uint64_t{0};

    std::uint64_t generation_ = kNoRead;
    const void* values_ = nullptr;
    std::uint32_t sampleRate_ = 0;
};

} // namespace Lumora
