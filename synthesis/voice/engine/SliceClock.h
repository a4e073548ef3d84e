#pragma once

#include <cstdint>

#include "engine/clock/ClockAdapter.h"

namespace Lumora::Corvane {

// The clock of a block's later slice: the block's clock, its sample time moved on by the frames of
// the slices before. The instrument's modules read the sample time and the tempo only.
class SliceClock : public ClockAdapter {
public:
    SliceClock(const Clock& block, uint64_t offset) : ClockAdapter(&block), offset_(offset) {}

    uint64_t sampleTime() const override { return adaptedClock()->sampleTime() + offset_; }

private:
    uint64_t offset_;
};

} // namespace Lumora::Corvane
