#include "platform/audio/CycleMidi.h"

namespace Platform {

void CycleMidi::allocate(std::size_t ordinary) {
    room_ = MidiRoom(ordinary);
    gathered_.resize(room_.capacity());
    merged_.resize(room_.capacity());
    beginCycle();
}

void CycleMidi::beginCycle() {
    count_ = 0;
    runs_ = 0;
}

void CycleMidi::beginRun() {
    if (runs_ == kMaximumRuns) return;
    runStarts_[runs_++] = count_;
}

bool CycleMidi::add(const MidiEvent& event) {
    if (!room_.admits(count_, event.status, event.data1, event.data2)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (runs_ == 0) beginRun();
    gathered_[count_++] = event;
    return true;
}

std::size_t CycleMidi::earliestRun(const std::array<std::size_t, kMaximumRuns>& heads) const {
    std::size_t earliest = runs_;
    for (std::size_t run = 0; run < runs_; ++run) {
        if (heads[run] == runEnd(run)) continue;
        // Strictly earlier only: at equal times the run found first keeps its place.
        if (earliest == runs_ || gathered_[heads[run]].sampleTime < gathered_[heads[earliest]].sampleTime) {
            earliest = run;
        }
    }
    return earliest;
}

// A k-way merge over the runs' heads: with a driver's few inputs, one pass of k comparisons per
// event, where an insertion sort would move each of an input's thousands of events past every
// later event of the inputs before it.
std::span<const MidiEvent> CycleMidi::merged() {
    if (runs_ <= 1) return {gathered_.data(), count_};
    std::array<std::size_t, kMaximumRuns> heads = runStarts_;
    for (std::size_t out = 0; out < count_; ++out) {
        const std::size_t run = earliestRun(heads);
        merged_[out] = gathered_[heads[run]++];
    }
    return {merged_.data(), count_};
}

} // namespace Platform
