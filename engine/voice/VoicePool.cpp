/*
 * Ring-buffer operations for VoicePool. slot maps a position counted from the front to an index in
 * ring_, pushBack writes one place past the last voice, and popFront advances head_. removeAt
 * shifts the later voices forward so that arrival order holds. reserve lays the voices out again
 * in a larger ring and never shrinks it.
 */
#include "engine/voice/VoicePool.h"

namespace Lumora {

VoicePool::VoicePool(size_t capacity) : ring_(capacity, nullptr), capacity_(capacity) {}

void VoicePool::reserve(size_t capacity) {
    if (capacity <= ring_.size()) {
        return;
    }
    std::vector<iVoice*> ring(capacity, nullptr);
    for (size_t i = 0; i < size_; ++i) {
        ring[i] = at(i);
    }
    ring_.swap(ring);
    capacity_ = capacity;
    // The copy put the front voice at index 0, so head_ must follow it there, or at() would read
    // the wrong slots.
    head_ = 0;
}

bool VoicePool::pushBack(iVoice* voice) {
    if (size_ == capacity_) {
        return false;
    }
    ring_[slot(size_)] = voice;
    ++size_;
    return true;
}

iVoice* VoicePool::popFront() {
    if (size_ == 0) {
        return nullptr;
    }
    iVoice* voice = ring_[head_];
    head_ = slot(1);
    --size_;
    return voice;
}

iVoice* VoicePool::removeAt(size_t i) {
    if (i >= size_) {
        return nullptr;
    }
    iVoice* voice = at(i);
    // Close the gap by moving the later voices one place towards the front.
    for (size_t k = i; k + 1 < size_; ++k) {
        ring_[slot(k)] = at(k + 1);
    }
    --size_;
    return voice;
}

bool VoicePool::remove(const iVoice* voice) {
    for (size_t i = 0; i < size_; ++i) {
        if (at(i) == voice) {
            removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace Lumora
