#include "engine/parameter/RenderThreadChanges.h"

namespace Lumora {

namespace {

std::size_t firstSlot(int id) {
    // Fibonacci hashing spreads neighbouring ids over the table.
    return (static_cast<std::size_t>(static_cast<unsigned>(id)) * 2654435769u) % RenderThreadChanges::kSlots;
}

} // namespace

bool RenderThreadChanges::mark(int id, ParameterObserver::Token token, AutomationEventType event) {
    int const key = id + 1;
    std::size_t slot = firstSlot(id);
    for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
        int held = ids_[slot].load(std::memory_order_acquire);
        if (held == 0 && ids_[slot].compare_exchange_strong(held, key, std::memory_order_acq_rel)) {
            held = key;
        }
        if (held == key) {
            // Taken after the id: the main thread may read an older token or event for this change,
            // but it reads the parameter's value when it reports, so no stale value goes out.
            tokens_[slot].store(static_cast<int>(token), std::memory_order_release);
            events_[slot].store(static_cast<int>(event), std::memory_order_release);
            return true;
        }
    }
    return false;
}

} // namespace Lumora
