#include "synthesis/dsp/common/PopulatedArena.h"

#include <algorithm>
#include <functional>

#include "synthesis/dsp/common/PopulatedPages.h"

namespace Lumora::DSP {

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t alignment) {
    return (bytes + alignment - 1) & ~(alignment - 1);
}

} // namespace

// An empty arena maps nothing: the system refuses a mapping of no bytes.
PopulatedArena::PopulatedArena(std::size_t objectBytes, std::size_t slots, std::size_t alignment)
    : stride_(roundUp(std::max<std::size_t>(objectBytes, 1), std::max(alignment, kCacheLine))),
      slots_(slots),
      base_(slots == 0 ? nullptr : static_cast<unsigned char*>(populatedPages(stride_ * slots))) {}

PopulatedArena::~PopulatedArena() {
    releasePopulatedPages(base_, bytes());
}

void* PopulatedArena::take() noexcept {
    if (taken_ == slots_)
        return nullptr;
    return base_ + stride_ * taken_++;
}

// Compared as addresses of no array in particular, which std::less orders totally.
bool PopulatedArena::holds(const void* p) const {
    const auto* byte = static_cast<const unsigned char*>(p);
    return base_ != nullptr && !std::less<>()(byte, base_) && std::less<>()(byte, base_ + bytes());
}

} // namespace Lumora::DSP
