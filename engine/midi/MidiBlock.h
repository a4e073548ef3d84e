#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/midi/MidiMessage.h"
#include "engine/midi/SlotStorage.h"

namespace Lumora {

// The MIDI of one engine cycle, in order, in storage taken once when the block is made: appending
// to a full block drops the message and counts it instead of growing, so the render thread never
// allocates or frees for it, however many messages a cycle brings. clear() keeps the storage,
// and only the slots messages were written to take memory (SlotStorage).
class MidiBlock {
public:
    // What one cycle can carry: the most a shell hands the engine in one call (the app's piece
    // holds 1024 messages and a reserve of 256 for note ends, an LV2 cycle 1024 events) with the
    // screens' messages on top, and what the key holder and the arpeggiator add to such a block.
    static constexpr std::size_t kCapacity = 2048;

    MidiBlock() : MidiBlock(kCapacity) {}
    explicit MidiBlock(std::size_t capacity) : slots_(capacity) {}
    // Room for the messages, and for a cycle's worth at least.
    MidiBlock(std::initializer_list<MidiMessage> messages);

    // Copies are made off the render thread (a test keeping a block); an assignment into a block
    // with room for the messages takes no storage.
    MidiBlock(const MidiBlock& other);
    MidiBlock& operator=(const MidiBlock& other);
    MidiBlock(MidiBlock&& other) noexcept;
    MidiBlock& operator=(MidiBlock&& other) noexcept;
    ~MidiBlock() = default;

    // False when the block is full: the message is dropped and counted.
    bool push_back(const MidiMessage& message) {
        if (size_ == slots_.capacity()) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_.put(size_++, message);
        return true;
    }
    template <class... Args>
    bool emplace_back(Args&&... args) {
        return push_back(MidiMessage(std::forward<Args>(args)...));
    }
    // Appends every message of a sequence, in order, as far as there is room.
    template <class Messages>
    void append(const Messages& messages) {
        for (const MidiMessage& m : messages) {
            push_back(m);
        }
    }
    template <class Messages>
    void assign(const Messages& messages) {
        clear();
        append(messages);
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return slots_.capacity(); }
    // Messages refused for want of room since the block was made. Any thread.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    const MidiMessage* begin() const { return slots_.data(); }
    const MidiMessage* end() const { return slots_.data() + size_; }
    const MidiMessage& operator[](std::size_t i) const { return slots_[i]; }
    const MidiMessage& front() const { return slots_[0]; }
    const MidiMessage& back() const { return slots_[size_ - 1]; }

    bool operator==(const MidiBlock& other) const;

private:
    SlotStorage<MidiMessage> slots_;
    std::size_t size_ = 0;
    std::atomic<std::uint64_t> dropped_{0};
};

} // namespace Lumora
