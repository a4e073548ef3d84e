#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "engine/parameter/ParameterObserver.h"

namespace Lumora {

// Parameter changes made inside render calls (a learned MIDI controller, a host's parameter event),
// waiting for the main thread to report them. The render thread may neither allocate nor wait on a
// lock, so they wait in a fixed open-addressed set of parameter ids: marking an id is a few atomic
// operations, and an id marked again before the main thread comes keeps its one place, with the
// latest token and event.
class RenderThreadChanges {
public:
    static constexpr std::size_t kSlots = 1024;

    // Render thread: remembers that the parameter changed. False only when every slot holds
    // another parameter, far more than any sound has.
    bool mark(int id, ParameterObserver::Token token, AutomationEventType event);

    // Main thread: hands each remembered change to each(id, token, event), forgetting it first.
    template <class Each>
    void take(Each&& each) {
        for (std::size_t slot = 0; slot < kSlots; ++slot) {
            if (ids_[slot].load(std::memory_order_acquire) == 0) {
                continue;
            }
            // Read before the id is freed: a later mark of the same id writes them again after
            // taking a slot, so at worst the change is reported once more.
            auto const token = static_cast<ParameterObserver::Token>(tokens_[slot].load(std::memory_order_acquire));
            auto const event = static_cast<AutomationEventType>(events_[slot].load(std::memory_order_acquire));
            int const key = ids_[slot].exchange(0, std::memory_order_acq_rel);
            if (key != 0) {
                each(key - 1, token, event);
            }
        }
    }

private:
    std::array<std::atomic<int>, kSlots> ids_{}; // id + 1; 0 is a free slot
    std::array<std::atomic<int>, kSlots> tokens_{};
    std::array<std::atomic<int>, kSlots> events_{};
};

} // namespace Lumora
