#pragma once

#include <cstddef>

namespace Lumora::DSP {

// One populated mapping (populatedPages) cut into equal slots for objects of one size, each slot
// starting on a cache line: objects an owner makes together, as an instrument its voices, share
// pages instead of each rounding its own mapping up to whole pages, and go back to the system in
// one call. Slots are handed out in order and never taken back: the mapping is given back whole
// when the arena is destroyed, so an owner keeps it alive (e.g. shared) while any object lives in it.
// Not for the render thread.
class PopulatedArena {
public:
    static constexpr std::size_t kCacheLine = 64;

    // Room for `slots` objects of `objectBytes`, every slot aligned to `alignment` (a power of
    // two, at least a cache line). Throws std::bad_alloc when the system refuses the pages.
    PopulatedArena(std::size_t objectBytes, std::size_t slots, std::size_t alignment = kCacheLine);
    ~PopulatedArena();

    PopulatedArena(const PopulatedArena&) = delete;
    PopulatedArena& operator=(const PopulatedArena&) = delete;

    // The next free slot, zeros and resident, or nullptr once every slot was taken.
    void* take() noexcept;

    std::size_t slots() const { return slots_; }
    std::size_t taken() const { return taken_; }
    // The distance from one slot to the next: the object's size rounded up to the alignment.
    std::size_t stride() const { return stride_; }
    const void* begin() const { return base_; }
    std::size_t bytes() const { return stride_ * slots_; }
    bool holds(const void* p) const;

private:
    std::size_t stride_;
    std::size_t slots_;
    std::size_t taken_ = 0;
    unsigned char* base_;
};

} // namespace Lumora::DSP
