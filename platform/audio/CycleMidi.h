#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/MidiPhrase.h"
#include "platform/audio/MidiRoom.h"

namespace Platform {

// One render cycle's MIDI events, gathered input by input and handed on as one list in time
// order. Each input's events come in time order (a run); the runs are merged in one pass, a
// run's events before a later run's at equal times, so an earlier input leads at a shared frame.
//
// The store is sized by allocate on the controlling thread while nothing renders; a cycle then
// allocates nothing. Past the ordinary room a MidiRoom reserve takes only messages that end
// notes; every event that finds no room is counted, for a report off the render thread.
class CycleMidi {
public:
    // The inputs one cycle merges at most; a run begun beyond them joins the last one.
    static constexpr std::size_t kMaximumRuns = 4;

    // Controlling thread, while no cycle runs: room for ordinary events, plus the reserve.
    void allocate(std::size_t ordinary);
    std::size_t capacity() const { return room_.capacity(); }

    // Render thread: a new cycle, empty.
    void beginCycle();
    // Render thread: the events added from now on are the next input's, in time order.
    void beginRun();
    // Render thread: false when the event finds no room it may take; it is then counted.
    bool add(const MidiEvent& event);
    // Render thread: the cycle's events merged by time, valid until the next beginCycle.
    std::span<const MidiEvent> merged();

    // Any thread: the events dropped for want of room since the store was made.
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::size_t runEnd(std::size_t run) const { return run + 1 < runs_ ? runStarts_[run + 1] : count_; }
    // The run whose next event is earliest, the first such run on a tie.
    std::size_t earliestRun(const std::array<std::size_t, kMaximumRuns>& heads) const;

    MidiRoom room_;
    std::vector<MidiEvent> gathered_;
    std::vector<MidiEvent> merged_;
    std::size_t count_ = 0;
    std::array<std::size_t, kMaximumRuns> runStarts_{};
    std::size_t runs_ = 0;
    std::atomic<uint64_t> dropped_{0};
};

} // namespace Platform
