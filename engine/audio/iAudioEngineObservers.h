#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

#include "engine/audio/iAudioEngine.h"
#include "engine/midi/SlotStorage.h"

namespace Lumora {

// What a render call could not queue because another thread held the queue's lock (a dispatch
// swapping it out): kept, in order, for the render thread's next push, which puts it in first. A
// render call never waits for the lock. Render thread only; storage fixed, and touched only as
// far as entries were held back.
template <typename Entry, std::size_t Capacity>
class HeldBack {
public:
    // False when full: the entry is dropped.
    bool add(const Entry& entry) {
        if (count_ == entries_.capacity()) {
            return false;
        }
        entries_.put(count_++, entry);
        return true;
    }
    bool empty() const { return count_ == 0; }
    template <typename Put>
    void moveInto(Put&& put) {
        for (std::size_t i = 0; i < count_; ++i) {
            put(entries_[i]);
        }
        count_ = 0;
    }

private:
    SlotStorage<Entry> entries_{Capacity};
    std::size_t count_ = 0;
};

// Receives the processed MIDI of every render cycle. The render thread only queues; the main
// thread's timer calls dispatch.
//
// The queue is storage of kMostPending slots taken when the observer is made (a SlotStorage: only
// slots that were written take memory): the first `pending` entries wait for dispatch, and the
// render thread's push writes the next slots. Where nothing
// dispatches for a while (a plug-in whose host runs no worker, a stalled main thread, a flood of
// thousands of messages a cycle), later messages are dropped and counted (dropped()) rather than
// grown into: the render thread never allocates for them.
class iAudioEngine::MidiObserver {
public:
    using Queue = SlotStorage<MidiMessage>;
    static constexpr std::size_t kMostPending = 4096;

    MidiObserver();
    virtual ~MidiObserver() = default;
    virtual void handleMidiMessage(const MidiMessage& message) = 0;

    // Appends every message, in order. Inside a render call it only tries the lock (HeldBack).
    void push(const MidiBlock& midi);
    // Render thread: whether messages wait for the next push.
    bool holdsBack() const { return !heldBack_.empty(); }
    // Hands every queued message to handleMidiMessage, then empties the queue. A handler that
    // throws leaves the queue filled.
    void dispatch();
    std::size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

protected:
    // Main thread: like dispatch, but the handlers run without the lock, so they never hold up
    // the render thread and the MIDI they cause waits for the next call. spare (sized here to
    // kMostPending slots the first time, off the render thread) takes the queue's place; a
    // handler that throws leaves nothing to be handed on twice.
    void dispatchWithoutLock(Queue& spare);

    Queue queue;
    std::size_t pending = 0;
    std::recursive_mutex mutex;
    std::atomic<std::size_t> dropped_{0};

private:
    HeldBack<MidiMessage, MidiBlock::kCapacity> heldBack_;
};

// Receives the engine's notifications (id and parameter), queued the same way.
class iAudioEngine::NotificationObserver {
public:
    using Queue = SlotStorage<std::pair<int32_t, int32_t>>;
    static constexpr std::size_t kMostPending = 4096; // as MidiObserver's

    NotificationObserver();
    virtual ~NotificationObserver() = default;
    virtual void handleNotification(int id, int param) = 0;
    virtual void push(int id, int param);
    // Render thread: whether notifications wait for the next push, and a push of them alone.
    bool holdsBack() const { return !heldBack_.empty(); }
    void pushHeldBack();
    void dispatch();
    std::size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

protected:
    // As MidiObserver::dispatchWithoutLock.
    void dispatchWithoutLock(Queue& spare);

    Queue queue;
    std::size_t pending = 0;
    std::recursive_mutex mutex;
    std::atomic<std::size_t> dropped_{0};

private:
    // A cycle's notifications are a handful.
    HeldBack<std::pair<int32_t, int32_t>, 256> heldBack_;
};

} // namespace Lumora
