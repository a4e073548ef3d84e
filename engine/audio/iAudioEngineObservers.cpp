#include "engine/audio/iAudioEngineObservers.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

#include "platform/foundation/RenderThread.h"

namespace Lumora {

namespace {

// Writes into the next slot; a full queue drops the entry.
template <typename Queue, typename Entry>
void append(Queue& queue, std::size_t& pending, const Entry& entry, std::atomic<std::size_t>& dropped) {
    if (pending >= queue.capacity()) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queue.put(pending, entry);
    ++pending;
}

// The spare is the caller's alone until the swap: it is sized (once) before the lock is taken,
// so the render thread never waits on that.
template <typename Queue>
std::size_t swapIn(std::recursive_mutex& mutex, Queue& queue, std::size_t& pending, Queue& spare,
                   std::size_t slots) {
    if (spare.capacity() != slots) {
        spare = Queue(slots);
    }
    std::lock_guard lock(mutex);
    std::swap(queue, spare);
    const std::size_t taken = pending;
    pending = 0;
    return taken;
}

// Appends the entries in order. Off the render thread it takes the lock. Inside a render call it
// only tries the lock: when another thread holds it the entries are held back for the next push,
// and when it is taken what was held back goes in first. Only the render thread touches held.
template <typename Queue, typename Held, typename Entries>
void pushInOrder(std::recursive_mutex& mutex, Queue& queue, std::size_t& pending, Held& held, const Entries& entries,
                 std::atomic<std::size_t>& dropped) {
    const auto put = [&](const auto& entry) { append(queue, pending, entry, dropped); };
    if (!Platform::RenderThread::inside()) {
        std::lock_guard lock(mutex);
        std::for_each(std::begin(entries), std::end(entries), put);
        return;
    }
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        for (const auto& entry : entries) {
            if (!held.add(entry)) {
                dropped.fetch_add(1, std::memory_order_relaxed);
            }
        }
        return;
    }
    held.moveInto(put);
    std::for_each(std::begin(entries), std::end(entries), put);
}

} // namespace

iAudioEngine::MidiObserver::MidiObserver() : queue(kMostPending) {}

void iAudioEngine::MidiObserver::push(const MidiBlock& midi) {
    pushInOrder(mutex, queue, pending, heldBack_, midi, dropped_);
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
    const std::pair<int32_t, int32_t> entries[] = {{id, param}};
    pushInOrder(mutex, queue, pending, heldBack_, entries, dropped_);
}

void iAudioEngine::NotificationObserver::pushHeldBack() {
    pushInOrder(mutex, queue, pending, heldBack_, std::span<const std::pair<int32_t, int32_t>>(), dropped_);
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
