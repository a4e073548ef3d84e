#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Lumora {

// Room for a fixed number of entries, taken once, whose memory is written only where an entry is
// put. Queues sized for the busiest cycle (thousands of messages) so keep the pages that ordinary
// traffic never reaches untouched: an instance costs resident memory only as far as its MIDI has
// filled them. Entries are constructed by put and never destroyed, so T's destructor must do
// nothing; reading a slot that was never put is not allowed.
template <typename T>
class SlotStorage {
public:
    SlotStorage() = default;
    explicit SlotStorage(std::size_t capacity)
        : slots_(capacity == 0 ? nullptr : static_cast<T*>(::operator new(capacity * sizeof(T), kAlignment))),
          capacity_(capacity) {}

    SlotStorage(SlotStorage&& other) noexcept
        : slots_(std::move(other.slots_)), capacity_(std::exchange(other.capacity_, 0)) {}
    SlotStorage& operator=(SlotStorage&& other) noexcept {
        slots_ = std::move(other.slots_);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    void put(std::size_t i, const T& entry) { ::new (static_cast<void*>(slots_.get() + i)) T(entry); }
    std::size_t capacity() const { return capacity_; }
    T* data() { return slots_.get(); }
    const T* data() const { return slots_.get(); }
    T& operator[](std::size_t i) { return slots_[i]; }
    const T& operator[](std::size_t i) const { return slots_[i]; }

private:
    static constexpr std::align_val_t kAlignment{alignof(T)};
    struct Release {
        void operator()(T* slots) const { ::operator delete(slots, kAlignment); }
    };
    std::unique_ptr<T[], Release> slots_;
    std::size_t capacity_ = 0;
};

} // namespace Lumora
