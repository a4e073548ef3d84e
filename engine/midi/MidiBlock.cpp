/*
 * Copying and moving for the fixed-capacity block. Copies keep or reuse storage, moves hand it
 * over, and equality compares only the messages, in order.
 */
#include "engine/midi/MidiBlock.h"

#include <algorithm>

namespace Lumora {

MidiBlock::MidiBlock(std::initializer_list<MidiMessage> messages)
    : slots_(std::max(kCapacity, messages.size())) {
    append(messages);
}

MidiBlock::MidiBlock(const MidiBlock& other) : slots_(other.capacity()), dropped_(other.dropped()) {
    append(other);
}

MidiBlock& MidiBlock::operator=(const MidiBlock& other) {
    if (this == &other) {
        return *this;
    }
    // Storage is replaced only when the messages don't fit, and then sized to exactly their count.
    if (other.size_ > slots_.capacity()) {
        slots_ = SlotStorage<MidiMessage>(other.size_);
    }
    for (std::size_t i = 0; i < other.size_; ++i) {
        slots_.put(i, other[i]);
    }
    size_ = other.size_;
    dropped_.store(other.dropped(), std::memory_order_relaxed);
    return *this;
}

MidiBlock::MidiBlock(MidiBlock&& other) noexcept
    : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)), dropped_(other.dropped()) {}

MidiBlock& MidiBlock::operator=(MidiBlock&& other) noexcept {
    // The source is left with no storage and size 0, so a later push_back on it drops the message
    // and counts it.
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    dropped_.store(other.dropped(), std::memory_order_relaxed);
    return *this;
}

bool MidiBlock::operator==(const MidiBlock& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

} // namespace Lumora
