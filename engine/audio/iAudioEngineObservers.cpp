#include "engine/audio/iAudioEngineObservers.h"

#include "platform/foundation/RenderThread.h"

namespace Lumora {

namespace {

// Writes into the next slot; a full queue drops the entry.
template <typename Queue, typename Entry>
void append(Queue& queue, std::size_t& pending, const Entry& entry, std::atomic<std::size_t>& dropped) {
    if (pending >= queue.size()) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queue[pending] = entry;
    ++pending;
}

// The spare is the caller's alone until the swap: it is sized (once) before the lock is taken,
// so the render thread never waits on that.
template <typename Queue>
std::size_t swapIn(std::recursive_mutex& mutex, Queue& queue, std::size_t& pending, Queue& spare,
                   std::size_t slots) {
    if (spare.size() != slots) {
        spare.resize(slots);
    }
    std::lock_guard lock(mutex);
    queue.swap(spare);
    const std::size_t taken = pending;
    pending = 0;
    return taken;
}

// Takes the lock; inside a render call only tries it, and when another thread holds it keeps the
// entries for the next push (false). Only the render thread touches what is held back.
template <typename Held, typename Entries>
bool lockOrHoldBack(std::unique_lock<std::recursive_mutex>& lock, Held& held, const Entries& entries,
                    std::atomic<std::size_t>& dropped) {
    if (!Platform::RenderThread::inside()) {
        lock.lock();
        return true;
    }
    if (lock.try_lock()) {
        return true;
    }
    for (const auto& entry : entries) {
        if (!held.add(entry)) {
            dropped.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return false;
}

} // namespace

iAudioEngine::MidiObserver::MidiObserver() : queue(kMostPending) {}

void iAudioEngine::MidiObserver::push(const MidiBlock& midi) {
    std::unique_lock lock(mutex, std::defer_lock);
    if (!lockOrHoldBack(lock, heldBack_, midi, dropped_)) {
        return;
    }
    if (Platform::RenderThread::inside()) {
        heldBack_.moveInto([this](const MidiMessage& m) { append(queue, pending, m, dropped_); });
    }
    for (const MidiMessage& m : midi) {
        append(queue, pending, m, dropped_);
    }
}

void iAudioEngine::MidiObserver::dispatch() {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < pending; ++i) {
        handleMidiMessage(queue[i]);
    }
    pending = 0;
}

void iAudioEngine::MidiObserver::dispatchWithoutLock(Queue& spare) {
    const std::size_t taken = swapIn(mutex, queue, pending, spare, kMostPending);
    for (std::size_t i = 0; i < taken; ++i) {
        handleMidiMessage(spare[i]);
    }
}

iAudioEngine::NotificationObserver::NotificationObserver() : queue(kMostPending) {}

void iAudioEngine::NotificationObserver::push(int id, int param) {
    using Entry = std::pair<int32_t, int32_t>;
    const Entry entries[] = {{id, param}};
    std::unique_lock lock(mutex, std::defer_lock);
    if (!lockOrHoldBack(lock, heldBack_, entries, dropped_)) {
        return;
    }
    if (Platform::RenderThread::inside()) {
        heldBack_.moveInto([this](const Entry& e) { append(queue, pending, e, dropped_); });
    }
    append(queue, pending, entries[0], dropped_);
}

void iAudioEngine::NotificationObserver::pushHeldBack() {
    using Entry = std::pair<int32_t, int32_t>;
    std::unique_lock lock(mutex, std::try_to_lock);
    if (lock.owns_lock()) {
        heldBack_.moveInto([this](const Entry& e) { append(queue, pending, e, dropped_); });
    }
}

void iAudioEngine::NotificationObserver::dispatch() {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < pending; ++i) {
        handleNotification(queue[i].first, queue[i].second);
    }
    pending = 0;
}

void iAudioEngine::NotificationObserver::dispatchWithoutLock(Queue& spare) {
    const std::size_t taken = swapIn(mutex, queue, pending, spare, kMostPending);
    for (std::size_t i = 0; i < taken; ++i) {
        handleNotification(spare[i].first, spare[i].second);
    }
}

} // namespace Lumora
