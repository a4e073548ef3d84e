#include "engine/midi/MidiBlock.h"

#include <algorithm>

namespace Lumora {

MidiBlock::MidiBlock(std::initializer_list<MidiMessage> messages)
    : slots_(std::max(kCapacity, messages.size())) {
    append(messages);
}

MidiBlock::MidiBlock(const MidiBlock& other)
    : slots_(other.slots_), size_(other.size_), dropped_(other.dropped()) {}

MidiBlock& MidiBlock::operator=(const MidiBlock& other) {
    if (this == &other) {
        return *this;
    }
    if (other.size_ > slots_.size()) {
        slots_.resize(other.size_);
    }
    std::copy(other.begin(), other.end(), slots_.begin());
    size_ = other.size_;
    dropped_.store(other.dropped(), std::memory_order_relaxed);
    return *this;
}

MidiBlock::MidiBlock(MidiBlock&& other) noexcept
    : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)), dropped_(other.dropped()) {}

MidiBlock& MidiBlock::operator=(MidiBlock&& other) noexcept {
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    dropped_.store(other.dropped(), std::memory_order_relaxed);
    return *this;
}

bool MidiBlock::operator==(const MidiBlock& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

} // namespace Lumora
